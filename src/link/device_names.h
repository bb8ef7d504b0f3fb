// Names the interface and the receiver share, each said once: the page numbers of the screens and dialogs,
// the numbers of the main-screen reports and the types of the page reports. The link's records, the report
// handling, the dialogs and the simulated receiver all use these.
#pragma once

#include <cstdint>

namespace kv {

// Page numbers: the screen or dialog a record, a report or a page item belongs to.
enum class Page : uint8_t {
    Main = 0,
    Setup = 1,
    System = 2,
    Undo = 3,
    Microphone = 4,
    Memory = 5,
    WiFi = 10,
    Recorder = 13,
    Dab = 15,
    LoopAntenna = 16,  // the loop antenna's selection report and the relayed direction
};

// The same numbers as int, for the tables indexed by page and the switches over page bytes.
namespace page {
inline constexpr int Main = int(Page::Main), Setup = int(Page::Setup), System = int(Page::System),
                     Undo = int(Page::Undo), Microphone = int(Page::Microphone), Memory = int(Page::Memory),
                     WiFi = int(Page::WiFi), Recorder = int(Page::Recorder), DAB = int(Page::Dab),
                     LoopAntenna = int(Page::LoopAntenna);
}  // namespace page

// Page-open and page-close items carry the page in 4 bits: pages 0..15.
inline constexpr int kPageSlots = 16;
static_assert(page::DAB < kPageSlots && page::LoopAntenna >= kPageSlots,
              "every dialog page fits a page item; the loop antenna is no dialog page");

// Main-screen parameter reports (item kind 0xF5, page 0): the report number in bits 8-15 of the item word. A
// main-screen parameter record the interface sends carries the number of the report that echoes it. The
// numbers 29, 30, 31, 37, 38 and 60 to 255 name no report.
namespace report {
enum Main : uint8_t {
    Frequency = 0,  // frequency, span start and end
    Demodulator = 1,
    Bandwidth = 2,
    Shift = 3,
    NotchWidth = 4,
    NotchPosition = 5,  // or the automatic notch's value
    AgcLimit = 6,
    RfThreshold = 7,
    DnrLevel = 8,
    Resolution = 9,
    TopLevel = 10,
    DbPerDivision = 11,
    RefreshCode = 12,
    WaterfallSpeed = 13,
    InsideOpacity = 14,
    OutsideOpacity = 15,
    GridOpacity = 16,
    NoiseBlankerLevel = 17,
    NoiseBlankerDuration = 18,
    ModulationLevel = 19,
    HeadphoneVolume = 20,
    LoudspeakerVolume = 21,
    AgcHold = 22,
    AgcAttack = 23,
    TxFrequency = 24,
    AgcAuto = 25,  // the automatic bit and the automatic notch's index
    AttGain = 26,
    StepDigit = 27,
    Brightness = 28,
    TuningStep = 32,
    Passband = 33,  // passband and notch columns, the spectrum filter
    TxControlWord = 34,
    WaterfallHigh = 35,
    WaterfallLow = 36,
    FmBandwidthSet = 39,
    Levels = 40,  // level, meter and AGC level
    LevelMarker = 41,
    TxFrequencyColour = 42,
    OptionFlags = 43,
    Arrow = 44,
    Overload = 45,
    UndoLevel = 46,
    ProgrammeType = 47,
    ProgrammeIdentification = 48,
    RadioText = 49,
    SampleClock = 50,
    Position = 51,  // time, latitude, longitude
    Altitude = 52,
    NoiseBlankerLamp = 53,
    OptionsResult = 54,   // the message box after the options were set
    AntennaStatus = 55,   // the loop antenna's current and direction
    AntennaVersion = 56,  // the loop antenna's version
    AntennaMissing = 57,
    PictureHeader = 58,  // DAB slide picture: size and number
    PictureData = 59,    // DAB slide picture: a part of its bytes
};
}  // namespace report

// Page parameter reports (item kind 0xF5, pages 1 to 15): the report type in bits 8-15 of the item word. On a
// settings page the type is the Tag of the row the report fills; a memory report's type is its row.
namespace report::setup {
enum Type : uint8_t {
    WheelThreshold = 0,
    LevelUnits = 1,
    GainControl = 2,
    Deemphasis = 3,
    AudioLowpass = 4,
    AudioHighpass = 5,
    Impedance = 6,
    AudioResolution = 7,
    RfFilter = 8,
    Loudspeaker = 9,  // the audio output, which also decides what the main screen's bar shows
    FrequencyAuto = 10,
    DisplayRate = 11,
    SpectrumPriority = 12,
    TouchAction = 13,
};
}  // namespace report::setup

namespace report::system {
enum Type : uint8_t {
    OscillatorCalibration = 0,
    CalibrationLevel = 1,
    AfLevel = 2,
    FmDeviation = 3,
    FrequencyLeft = 4,
    FrequencyRight = 5,
    RxDelay = 6,
    Pep = 7,
    RfOutputDelay = 8,
    RfRiseTime = 9,
    SsbShift = 10,
    MikeRing = 11,
    KeyTip = 12,
    KeyRing = 13,
    Baudrate = 14,
    Limiter = 15,
    Gps = 16,
    Vnq6Serial = 17,
};
}  // namespace report::system

namespace report::undo {
enum Type : uint8_t { Level = 0 };
}

namespace report::mike {
enum Type : uint8_t {
    Bias = 1,
    Volume = 2,
    AlcEffect = 3,
    Monitoring = 4,
    Squelch = 5,
    VoxHold = 6,
    VoxLevel = 7,
    Bandwidth = 8,
    Highpass = 9,
    Equaliser = 10,  // 10 to 15: the equaliser's bands from the top, TB1 to TB6
};
inline constexpr int kEqualiserBands = 6;
}  // namespace report::mike

namespace report::wifi {
enum Type : uint8_t { Channel = 1, Ssid = 2, Passkey = 3 };
}

namespace report::recorder {
enum Type : uint8_t { Scroll = 0 };  // the file list scrolls: 0 towards the end, else towards the start
}

namespace report::dab {
enum Type : uint8_t {
    Scroll = 0,  // the programme list scrolls: 0 down, else up
    Channel = 1,
    ProgrammeName = 2,
    SampleRate = 3,
    BitRate = 4,
    Quality = 5,
    Text = 6,
    Services = 7,
};
}  // namespace report::dab

// Codes of button records (0x01, code low, code high): the Tag of the key that sends them.
namespace button {
enum Code : uint16_t {
    B_Zero = 0,
    B_Tune = 12,
    B_Filter = 21,
    B_Stereo = 23,
    B_Lock = 34,
    ENotchPDoubleTap = 35,
    B_Setup = 2829,
    B_System = 3085,
    EUndo = 3341,
    B_Mike = 3597,
    B_WiFi = 4365,
    B_Memory = 4621,
    B_Recorder = 4877,
    RecorderExit = 10,
    SetupExit = 266,
    SystemOk = 523,
    UndoOk = 778,
    UndoButton1 = 779,
    MikeExit = 1034,
    MemoryOk = 1290,
    MemoryEscape = 5387,
    MemoryKhzOk = 9482,
    MemoryMhzOk = 13578,
    MemoryDiscoverDab = 17674,
    WiFiClose = 2570,
    MemoryFieldTouch = 138,  // besides 10, 24 + 256 x Tag and 25 + 256 x Tag (see memoryTouchButton)
};
}  // namespace button

// Tags of the main-screen fields: a selection record and a selection report name a field by its Tag.
namespace tag {
inline constexpr int EFreq1 = 0, EDemod = 1, EBW = 2, EShift = 3, ENotchW = 4, ENotchP = 5, EAGCL = 6,
                     EThresh = 7, EDNR = 8, EReso = 9, ELTop = 10, ESpan = 11, ERefresh = 12, ETime = 13,
                     ESigB = 14, ESpecB = 15, EGridB = 16, ENBP = 17, ENBD = 18, EHold = 22, EAttack = 23,
                     EFreq2 = 24, EResoD = 30, ELBot = 31, EStepsRX = 32, Panel4 = 33, Panel5 = 34,
                     Panel6 = 35, Panel7 = 36, S_Pitch = 37;
inline constexpr int Tune = 19;    // the tune selection: the frequency field with the tune key pressed
inline constexpr int E_File = 38;  // the recording file field, an edit outside the refreshed fields
}  // namespace tag

}  // namespace kv
