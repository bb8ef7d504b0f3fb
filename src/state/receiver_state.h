// The record of the receiver's settings and measurements as the device last reported them.
// One instance for the whole program, written only by report handling in the UI thread.
#pragma once

#include <array>
#include <cstdint>

#include "link/device_names.h"

namespace kv {

struct TReceiverState {
    // Main-screen parameter reports.
    int32_t Frequency = 0;  // 0.1 Hz
    int32_t SpanStart = 0;  // 0.1 Hz at column 0
    int32_t SpanEnd = 0;    // 0.1 Hz at the right edge
    uint8_t Demodulator = 0;
    uint16_t Bandwidth = 0;
    int16_t Shift = 0;
    uint16_t NotchWidth = 0;
    int16_t NotchPosition = 0;
    std::array<uint8_t, 5> AutoNotchValues{};
    uint16_t AgcLimit = 0;
    uint16_t RfThreshold = 0;
    uint8_t DnrLevel = 0;
    float Resolution = 0.0f;  // Hz per column
    int32_t TopLevel = 0;     // raw 0..255
    uint8_t DbPerDivision = 0;
    uint16_t RefreshCode = 0;
    uint8_t WaterfallSpeed = 16;
    uint8_t InsideOpacity = 0;
    uint8_t OutsideOpacity = 0;
    uint8_t GridOpacity = 0;
    uint8_t NoiseBlankerLevel = 0;
    uint8_t NoiseBlankerDuration = 0;
    uint8_t ModulationLevel = 0;
    uint8_t HeadphoneVolume = 0;
    uint8_t LoudspeakerVolume = 0;
    uint16_t AgcHold = 0;
    uint16_t AgcAttack = 0;
    int32_t TxFrequency = 0;
    uint8_t AgcAutoBit = 0;      // readers use the low 5 bits only
    uint8_t AutoNotchIndex = 0;  // 0..4 select an element of AutoNotchValues
    uint8_t AttGain = 0;
    int32_t StepDigit = 0;
    uint8_t Brightness = 0;
    int32_t TuningStep = 0;  // 0.1 Hz
    uint16_t PassbandLeft = 0;
    uint16_t PassbandRight = 0;
    int32_t NotchLeft = 0;
    int32_t NotchRight = 0;
    uint8_t SpectrumFilterMode = 0;
    uint32_t TxControlWord = 0;
    bool FmBandwidthSet = false;
    int32_t LevelMarker = 0;  // 0.1 dB
    uint8_t OptionFlags = 0;
    uint8_t UndoLevel = 0;

    // Set by the spectrum frames, the selection reports and the grid computation.
    int32_t AgcLine = 0;
    bool KroSelected = false;
    int SelectedField = tag::EFreq1;  // Tag of the selected main-screen field (index into ControlByTag)
    float GridOrigin = 0.0f;
    int32_t ThresholdLine = 0;

    // Kept by the dialogs' report routines.
    uint8_t WheelThreshold = 0;
    int32_t AudioLowPass = 0;
    uint8_t AudioHighPass = 0;
    uint8_t ImpedanceCode = 0;
    uint8_t AudioResolution = 0;
    uint8_t RfFilterBand = 0;
    uint8_t AudioOutput = 0;
    uint8_t TouchAction = 0;
    uint32_t SettingsWord = 0;
    int16_t CalibrationLevel = 0;
    uint8_t AfLevel = 0;
    uint8_t FmNarrowDeviation = 0;
    uint8_t FmWideDeviation = 0;
    uint32_t LeftRightWord = 0;
    uint16_t PepValue = 0;
    uint8_t RfOutputDelay = 0;
    uint8_t RfRiseTime = 0;
    uint8_t SsbShift = 0;
    uint16_t GpsWord = 0;
    uint16_t Vnq6Serial = 0;
    uint32_t MicrophoneWord = 0;
    uint8_t MicrophoneVolume = 0;
    uint8_t AlcEffect = 0;
    int8_t Squelch = 0;

    // Bit fields that other parts of the program name.
    bool levelsInDbuV() const { return (OptionFlags >> 4) & 1u; }
    bool stereo() const { return (OptionFlags >> 5) & 1u; }
    bool agcAutomatic() const { return (OptionFlags >> (AgcAutoBit & 31u)) & 1u; }
    bool autoNotchOn() const { return (SettingsWord >> 28) & 1u; }
    int SpectrumDisplayRate() const { return static_cast<int>((SettingsWord >> 29) & 3u); }
    bool SpectrumPriorityHigh() const { return (SettingsWord >> 31) & 1u; }
    bool transmitLock() const { return (TxControlWord >> 29) & 1u; }
    int refreshInterval() const { return RefreshCode & 0x1FF; }
    int averagingLog2() const { return (RefreshCode >> 9) & 0x1F; }
    // 0 Off, 1 Average, 2 Max Hold, 3 Min Hold
    int spectrumFilter() const { return (SpectrumFilterMode - 1) & 3; }
};

}  // namespace kv
