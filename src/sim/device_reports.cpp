// Report items built from the receiver's state, the whole-state dump and the periodic reports.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sim/device_model.h"

namespace kv::sim {

namespace {
// Reinterprets a signed value as an unsigned report word, so negatives keep their two's-complement
// bits: -1270 becomes 0xFFFFFB0A.
uint32_t u(int32_t v) { return uint32_t(v); }
// Rounds a dB value to whole tenths: -73.26 dB gives -733.
int tenths(double db) { return int(std::lround(db * 10.0)); }
}  // namespace

// Only the first word of the item changes, and only for the six listed fields, which get bit 24
// set. Every other field comes back exactly as mainReportValues built it.
ReportItem DeviceModel::mainReport(int n) const {
    // The receiver asks for the fine form of the fields that have one: frequencies and the step in
    // hertz with a decimal, the noise blanker in milliseconds, hold and attack in seconds.
    ReportItem item = mainReportValues(n);
    if (n == report::Frequency || n == report::NoiseBlankerDuration || n == report::AgcHold ||
        n == report::AgcAttack || n == report::TxFrequency || n == report::TuningStep)
        item[0] |= 1u << 24;
    return item;
}

// Maps one main-screen report number to its item. Values come from s_ and from the last levels,
// modulation and clock second that tick recorded. Every case uses page::Main, and any number not
// listed falls to the default with a single zero.
ReportItem DeviceModel::mainReportValues(int n) const {
    const uint8_t num = uint8_t(n);
    switch (n) {
        case report::Frequency: {
            // Span start and end go in 0.1 Hz. With the defaults (71,500,000 and resolution index
            // 6, so 160 Hz per column), start is 7,150,000 - 512 x 160 = 7,068,080 Hz, sent as
            // 70,680,800. End adds 1024 x 160 x 10 = 1,638,400, giving 72,319,200.
            int64_t start = std::llround(spanStartHz(s_) * 10.0);
            int64_t end = start + std::llround(1024.0 * resolutionHz(s_) * 10.0);
            return parameterItem(num, page::Main,
                                 {u(s_.frequency), uint32_t(int32_t(start)), uint32_t(int32_t(end))});
        }
        case report::Demodulator:
            return parameterItem(num, page::Main, {s_.demod});
        case report::Bandwidth:
            return parameterItem(num, page::Main, {u(bandwidthReportValue(s_.demod, s_.bandwidthCode))});
        case report::Shift:
            // Keeping the low 16 bits sends a negative shift as a 16-bit two's complement: -100
            // goes as 0xFF9C.
            return parameterItem(num, page::Main, {u(s_.shift) & 0xFFFF});
        case report::NotchWidth:
            return parameterItem(num, page::Main, {u(s_.notchWidth)});
        case report::NotchPosition:
            // With bit 28 (automatic notch) set, this report carries a quarter of the notch width
            // capped at 255 instead of the position. A width of 1200 gives 300, which is sent as
            // 255.
            if (s_.settingsWord & (1u << 28))
                return parameterItem(num, page::Main, {u(std::min(255, s_.notchWidth / 4))});
            return parameterItem(num, page::Main, {u(s_.notchPosition) & 0xFFFF});
        case report::AgcLimit:
            return parameterItem(num, page::Main, {u(s_.agcLimit)});
        case report::RfThreshold:
            return parameterItem(num, page::Main, {u(s_.rfThreshold)});
        case report::DnrLevel:
            return parameterItem(num, page::Main, {u(s_.dnr)});
        case report::Resolution:
            // The report carries the resolution code, not Hz. The index is used unchecked, so
            // resolutionIndex must stay within 0..10.
            return parameterItem(num, page::Main, {kResolutionCodes[size_t(s_.resolutionIndex)]});
        case report::TopLevel:
            return parameterItem(num, page::Main, {u(s_.topLevel)});
        case report::DbPerDivision:
            return parameterItem(num, page::Main, {u(s_.dbPerDivision)});
        case report::RefreshCode:
            return parameterItem(num, page::Main, {u(s_.refreshCode)});
        case report::WaterfallSpeed:
            return parameterItem(num, page::Main, {u(s_.waterfallSpeed)});
        case report::InsideOpacity:
            return parameterItem(num, page::Main, {u(s_.insideOpacity)});
        case report::OutsideOpacity:
            return parameterItem(num, page::Main, {u(s_.outsideOpacity)});
        case report::GridOpacity:
            return parameterItem(num, page::Main, {u(s_.gridOpacity)});
        case report::NoiseBlankerLevel:
            return parameterItem(num, page::Main, {u(s_.nbLevel)});
        case report::NoiseBlankerDuration:
            return parameterItem(num, page::Main, {u(s_.nbDuration)});
        case report::ModulationLevel:
            // A negative lastModulation_ (before any measurement) reports as 0.
            return parameterItem(num, page::Main, {u(std::max(0, lastModulation_))});
        case report::HeadphoneVolume:
            return parameterItem(num, page::Main, {s_.headphoneVolume});
        case report::LoudspeakerVolume:
            return parameterItem(num, page::Main, {s_.loudspeakerVolume});
        case report::AgcHold:
            return parameterItem(num, page::Main, {u(s_.agcHold)});
        case report::AgcAttack:
            return parameterItem(num, page::Main, {u(s_.agcAttack)});
        case report::TxFrequency:
            return parameterItem(num, page::Main, {u(s_.txFrequency)});
        case report::AgcAuto:
            // Auto bit in the low byte, auto-notch index in the next byte.
            return parameterItem(num, page::Main,
                                 {uint32_t(s_.agcAutoBit) | uint32_t(s_.autoNotchIndex) << 8});
        case report::AttGain:
            return parameterItem(num, page::Main, {s_.attGain});
        case report::StepDigit:
            return parameterItem(num, page::Main, {u(s_.stepDigit)});
        case report::Brightness:
            return parameterItem(num, page::Main, {s_.brightness});
        case report::TuningStep:
            return parameterItem(num, page::Main, {u(s_.tuningStep)});
        case report::Passband: {
            // Passband and notch as spectrum columns (the interface adds one to each edge).
            double res = resolutionHz(s_);
            // This is the tuned frequency's offset from span start, which is always 512 columns:
            // 81,920 Hz at 160 Hz per column.
            double centre = s_.frequency / 10.0 - spanStartHz(s_);
            auto column = [&](double offsetHz) {
                // Floors the offset to a column, clamps it to 1..1024 and subtracts one, giving
                // 0..1023. Default LSB (3000 Hz wide, shift 0): the low edge is floor((81920 -
                // 3000) / 160) = 493, sent as 492. The high edge is 512, sent as 511.
                double c = std::floor((centre + offsetHz) / res);
                return uint32_t(std::clamp(c, 1.0, 1024.0)) - 1;
            };
            Passband pb = passbandOf(s_);
            // Both edges share one word: the low edge in bits 0-15, the high edge in bits 16-31.
            uint32_t a = column(pb.lowHz) | column(pb.highHz) << 16;
            uint32_t b = 0;
            // A notch width of 0 means off and leaves the notch word 0.
            if (s_.notchWidth > 0) {
                // With the automatic notch, the notch centres on the passband's middle. Otherwise
                // it sits at notchPosition from the carrier.
                double pos = (s_.settingsWord & (1u << 28)) ? (pb.lowHz + pb.highHz) / 2 : s_.notchPosition;
                b = column(pos - s_.notchWidth / 2.0) | column(pos + s_.notchWidth / 2.0) << 16;
            }
            return parameterItem(num, page::Main, {a, b, s_.spectrumFilterMode});
        }
        case report::TxControlWord:
            return parameterItem(num, page::Main, {s_.txControlWord});
        case report::WaterfallHigh:
            return parameterItem(num, page::Main, {s_.waterfallHigh});
        case report::WaterfallLow:
            return parameterItem(num, page::Main, {s_.waterfallLow});
        case report::FmBandwidthSet:
            return parameterItem(num, page::Main, {1});
        case report::Levels: {
            // A stored 1 << 30 counts as no level yet and reports -1270 tenths.
            int p = lastLevel_ == (1 << 30) ? -1270 : lastLevel_;
            // The AGC word never goes below -1400 + 5 x agcLimit. With the default limit of 200
            // the floor is -400, so an idle -1270 reports -400.
            int agc = std::max(p, -1400 + 5 * s_.agcLimit);
            return parameterItem(num, page::Main, {u(p), u(p), u(agc)});
        }
        case report::LevelMarker:
            return parameterItem(num, page::Main, {u(s_.levelMarker)});
        case report::TxFrequencyColour:
            return parameterItem(num, page::Main,
                                 {(s_.txControlWord >> 29 & 1) ? 2u : (s_.tuneMode ? 1u : 0u)});
        case report::OptionFlags:
            return parameterItem(num, page::Main, {s_.optionFlags});
        case report::Arrow:
            return parameterItem(num, page::Main, {0});
        case report::Overload:
            // Uses the same rule as tick: a known level above -100 tenths (-10.0 dBm).
            return parameterItem(num, page::Main, {lastLevel_ != (1 << 30) && lastLevel_ > -100 ? 1u : 0u});
        case report::UndoLevel:
            // Reports how many undo snapshots are held.
            return parameterItem(num, page::Main, {uint32_t(s_.undo.size())});
        case report::SampleClock:
            return parameterItem(num, page::Main, {122'880'000});
        // Three texts: time, then two position lines. In GPS standby each one is "Off".
        case report::Position: {
            ReportItem item{parameterWord(num, page::Main)};
            if (s_.gpsStandby) {
                appendText(item, "Off", 2);
                appendText(item, "Off", 4);
                appendText(item, "Off", 4);
                return item;
            }
            // A negative clock second (before the first tick) reads as 0, giving 12:00:00.
            int sec = lastClockSecond_ < 0 ? 0 : lastClockSecond_;
            char t[16];
            // The time runs from 12:00:00 and wraps at 24 hours: second 3725 shows "13:02:05".
            std::snprintf(t, sizeof t, "%02d:%02d:%02d", (12 + sec / 3600) % 24, sec / 60 % 60, sec % 60);
            appendText(item, t, 2);
            appendText(item, "N 48 08.123'", 4);
            appendText(item, "E 011 34.567'", 4);
            return item;
        }
        case report::Altitude: {
            ReportItem item{parameterWord(num, page::Main)};
            // In GPS standby the altitude text is empty.
            appendText(item, s_.gpsStandby ? "" : "519", 2);
            return item;
        }
        case report::NoiseBlankerLamp:
            // The lamp is lit whenever the blanker level is non-zero.
            return parameterItem(num, page::Main, {s_.nbLevel != 0 ? 1u : 0u});
        default:
            return parameterItem(num, page::Main, {0});
    }
}

// Builds one row's item for a settings page; page and row number are cut to bytes for the header.
// A row a page does not list reports 0, and an unlisted page returns a single zero word.
ReportItem DeviceModel::pageReport(int page, int type) const {
    const uint8_t t = uint8_t(type), p = uint8_t(page);
    switch (page) {
        case page::Setup: {
            uint32_t v = 0;
            switch (type) {
                case report::setup::WheelThreshold:
                    v = u(s_.wheelThreshold);
                    break;
                case report::setup::LevelUnits:
                case report::setup::GainControl:
                case report::setup::Deemphasis:
                    // These three rows each send the whole option-flags byte.
                    v = s_.optionFlags;
                    break;
                case report::setup::AudioLowpass:
                    v = u(s_.audioLowPass);
                    break;
                case report::setup::AudioHighpass:
                    v = u(s_.audioHighPass);
                    break;
                case report::setup::Impedance:
                    // The impedance sits one bit up, leaving bit 0 clear.
                    v = u(s_.impedance) << 1;
                    break;
                case report::setup::AudioResolution:
                    v = u(s_.audioResolution);
                    break;
                case report::setup::RfFilter:
                    v = u(s_.rfFilterBand);
                    break;
                case report::setup::Loudspeaker:
                    v = u(s_.loudspeakerMode);
                    break;
                case report::setup::FrequencyAuto:
                case report::setup::DisplayRate:
                case report::setup::SpectrumPriority:
                    // These rows carry the whole settings word, like every report of it.
                    v = s_.settingsWord;
                    break;
                case report::setup::TouchAction:
                    v = u(s_.touchAction);
                    break;
            }
            return parameterItem(t, p, {v});
        }
        case page::System: {
            uint32_t v = 0;
            switch (type) {
                case report::system::OscillatorCalibration:
                    v = u(s_.oscCalibration);
                    break;
                case report::system::CalibrationLevel:
                    // Only the low 16 bits go, so a negative level is sent as 16-bit two's
                    // complement.
                    v = u(s_.calibrationLevel) & 0xFFFF;
                    break;
                case report::system::AfLevel:
                    v = u(s_.afLevel);
                    break;
                case report::system::FmDeviation:
                    // Narrow deviation in the low byte, wide in the next: the defaults give 25 |
                    // 75 << 8 = 0x4B19.
                    v = u(s_.fmNarrowDeviation) | u(s_.fmWideDeviation) << 8;
                    break;
                case report::system::FrequencyLeft:
                case report::system::FrequencyRight:
                    // Both rows send the same word: left frequency in bits 0-15, right frequency
                    // in bits 16-31.
                    v = (u(s_.frequencyLeft) & 0xFFFF) | u(s_.frequencyRight) << 16;
                    break;
                case report::system::RxDelay:
                    v = s_.txControlWord;
                    break;
                case report::system::Pep:
                    v = u(s_.pep);
                    break;
                case report::system::RfOutputDelay:
                    v = u(s_.rfOutputDelay);
                    break;
                case report::system::RfRiseTime:
                    v = u(s_.rfRiseTime) & 0xFF;
                    break;
                case report::system::SsbShift:
                    v = u(s_.ssbShift);
                    break;
                case report::system::MikeRing:
                case report::system::KeyTip:
                case report::system::KeyRing:
                case report::system::Limiter:
                    v = s_.settingsWord;
                    break;
                case report::system::Baudrate:
                    // The baud rate shares bits 26-27 with the key ring: its report carries its own.
                    v = withField(s_.settingsWord, 26, 2, u(s_.baudIndex));
                    break;
                case report::system::Gps:
                    // The standby flag goes in bit 1.
                    v = u(s_.gpsStandby) << 1;
                    break;
                case report::system::Vnq6Serial:
                    v = s_.vnq6Serial;
                    break;
            }
            return parameterItem(t, p, {v});
        }
        case page::Undo: {
            // The status byte is 2 with no undo snapshots and 1 otherwise; it sits above the
            // chosen row in the low byte.
            uint32_t status = s_.undo.empty() ? 2 : 1;
            return parameterItem(t, p, {u(s_.undoChoice) | status << 8});
        }
        case page::Microphone: {
            // Equaliser rows are matched by range before the switch and send their stored value at
            // offset type - Equaliser.
            if (type >= report::mike::Equaliser &&
                type < report::mike::Equaliser + report::mike::kEqualiserBands)
                return parameterItem(t, p, {u(s_.equaliser[size_t(type - report::mike::Equaliser)])});
            // Only rows 1..9 read the mike array; that array has ten entries, so the index stays
            // in range.
            int32_t k = type >= 1 && type <= 9 ? s_.mike[size_t(type)] : 0;
            uint32_t v = 0;
            switch (type) {
                case report::mike::Bias:
                case report::mike::Monitoring:
                case report::mike::VoxHold:
                case report::mike::Bandwidth:
                case report::mike::Highpass:
                    // These rows all send the whole packed microphone word.
                    v = microphoneWord(s_);
                    break;
                case report::mike::Volume:
                case report::mike::AlcEffect:
                    v = u(k);
                    break;
                case report::mike::Squelch:
                    // Only the low byte goes: a stored -83 is sent as 0xAD.
                    v = u(k) & 0xFF;
                    break;
                case report::mike::VoxLevel:
                    v = s_.settingsWord;
                    break;
            }
            return parameterItem(t, p, {v});
        }
        case page::Memory: {
            // Memory row: channel number, the demodulator and the frequency as the row shows them.
            ReportItem item{parameterWord(t, p)};
            int ch = s_.memoryTop + type;
            char text[21] = {};
            const char* names[] = {"SYNC", "DSB ", "LSB ", "USB ", "EUSB", "SBCW",
                                   "CW  ", "FM-N", "FM-W", "USBQ", "DSBQ", "AM-E"};
            // Row 0 shows keypad digits while an entry is being typed, right-aligned after "DIR"
            // and prefixed with a minus sign when entryNegative is set.
            if (type == 0 && !s_.entry.empty()) {
                std::snprintf(text + 1, 20, "DIR %13s", ((s_.entryNegative ? "-" : "") + s_.entry).c_str());
                // Byte 0 is written after snprintf, which only writes from byte 1 on, so the
                // channel number survives.
                text[0] = char(ch);
            } else if (ch < kMemoryChannels && s_.memory[size_t(ch)].used) {
                const auto& m = s_.memory[size_t(ch)];
                // Demodulators below 12 index the name table. LSBQ has its own name, and any other
                // value shows as DIGI.
                const char* name = m.demod < 12 ? names[m.demod] : (m.demod == kLsbq ? "LSBQ" : "DIGI");
                long long hz10 = m.frequency;
                // The 0.1 Hz frequency splits into kHz and the Hz within them: 71,500,000 prints
                // as 7150.000.
                std::snprintf(text + 1, 20, "%-4.4s%9lld.%03lld", name, hz10 / 10000, hz10 / 10 % 1000);
                text[0] = char(ch);
            } else {
                std::snprintf(text + 1, 20, "    %13s", "---");
                text[0] = char(ch);
            }
            // The view takes all 20 bytes; the buffer was zeroed, so unused bytes go out as zeros.
            std::string_view sv(text, 20);
            for (size_t w = 0; w < 5; ++w) {
                uint32_t v = 0;
                // Bytes are packed little-endian: byte w*4 lands in bits 0-7 of word w.
                for (size_t b = 0; b < 4; ++b) v |= uint32_t(uint8_t(sv[w * 4 + b])) << (8 * b);
                item.push_back(v);
            }
            return item;
        }
        case page::WiFi: {
            uint32_t v = 0;
            if (type == report::wifi::Channel) v = u(s_.wifiPending);
            // The SSID row carries the serial number's last three decimal digits: 42 stays 42,
            // 1042 gives 42.
            if (type == report::wifi::Ssid) v = s_.serialNumber % 1000u;
            if (type == report::wifi::Passkey) v = u(s_.wifiTxPower);
            return parameterItem(t, p, {v});
        }
        case page::Recorder:
            return parameterItem(t, p, {0});
        case page::DAB: {
            ReportItem item{parameterWord(t, p)};
            // Each DAB case first pushes one word (4, 1 or 32) that matches the size it passes to
            // appendText, or that precedes the single value word it pushes. With no programme
            // playing, the fields fall back to "0", empty text or 0xFFFF.
            const DabProgramme* prog = dabProgramme();
            switch (type) {
                case report::dab::Channel: {
                    item.push_back(4);
                    std::string text = dabEditText();
                    // Pads with zeros or cuts to exactly 13 characters before the text is
                    // appended.
                    text.resize(13, '\0');  // 13 characters at most and the zero byte
                    appendText(item, text, 4);
                    break;
                }
                case report::dab::SampleRate:
                    item.push_back(1);
                    appendText(item, prog ? "48" : "0", 1);
                    break;
                case report::dab::BitRate: {
                    item.push_back(1);
                    appendText(item, prog ? std::to_string(prog->bitrate) : "0", 1);
                    break;
                }
                case report::dab::Quality:
                    item.push_back(1);
                    // Quality is derived from the programme's seed and stays within 70..94.
                    item.push_back(prog ? 70 + prog->seed % 25 : 0);
                    break;
                case report::dab::Text:
                    item.push_back(32);
                    appendText(item,
                               prog ? prog->name + " - " + "you are listening to " + prog->name + " on " +
                                          prog->channel
                                    : "",
                               32);
                    break;
                case report::dab::Services:
                    item.push_back(1);
                    // With a programme playing, the services word is 5 in its second byte;
                    // otherwise it is 0xFFFF.
                    item.push_back(prog ? (0u | 5u << 8) : 0xFFFFu);
                    break;
                default:
                    item.push_back(1);
                    item.push_back(0);
                    break;
            }
            return item;
        }
        default:
            return parameterItem(t, p, {0});
    }
}

// Sends every row of one page through pushPage in row order. The loops assume each page's report
// numbers run without gaps from the first to the last row. Memory and DAB rows go through
// memoryRows and dabRows instead.
void DeviceModel::pushPageValues(int page) {
    switch (page) {
        case page::Setup:
            for (int t = report::setup::WheelThreshold; t <= report::setup::TouchAction; ++t)
                pushPage(page::Setup, t);
            break;
        case page::System:
            for (int t = report::system::OscillatorCalibration; t <= report::system::Vnq6Serial; ++t)
                pushPage(page::System, t);
            break;
        case page::Undo:
            pushPage(page::Undo, report::undo::Level);
            break;
        case page::Microphone:
            for (int t = report::mike::Bias; t < report::mike::Equaliser + report::mike::kEqualiserBands; ++t)
                pushPage(page::Microphone, t);
            break;
        case page::Memory:
            memoryRows();
            break;
        case page::WiFi:
            for (int t = report::wifi::Channel; t <= report::wifi::Passkey; ++t) pushPage(page::WiFi, t);
            break;
        case page::Recorder:
            break;  // the recorder list lives in the interface
        case page::DAB:
            // The list rows go first, then the six DAB fields in a fixed order.
            dabRows();
            for (int t : {report::dab::Channel, report::dab::SampleRate, report::dab::BitRate,
                          report::dab::Quality, report::dab::Text, report::dab::Services})
                pushPage(page::DAB, t);
            break;
        default:
            break;
    }
}

// Records the time, then stops if bare_ is set. Otherwise it pushes only what changed: the level
// after a 0.5 dB move, the modulation after 2 units, position each new second, broadcast and
// antenna changes. It ends with the slideshow step.
void DeviceModel::tick(double seconds, const Measurements& m, const AntennaStatus* antenna) {
    now_ = seconds;
    if (bare_) return;
    // The clamp keeps the level within -1400..200 tenths.
    int level = tenths(std::clamp(m.levelDbm, -140.0, 20.0));
    // While lastLevel_ still holds 1 << 30, any measured level differs by far more than 5, so the
    // first measurement is always pushed.
    if (std::abs(level - lastLevel_) >= 5) {
        // The old overload state is read before lastLevel_ is overwritten. That way Overload is
        // pushed only when the level crosses -10 dBm.
        bool overBefore = lastLevel_ != (1 << 30) && lastLevel_ > -100;
        lastLevel_ = level;
        pushMain({report::Levels});
        if ((level > -100) != overBefore) pushMain({report::Overload});
    }
    int mod = std::clamp(m.modulation, 0, 63);
    // Changes of one unit are ignored: 10 to 11 pushes nothing, 10 to 12 does.
    if (std::abs(mod - lastModulation_) >= 2) {
        lastModulation_ = mod;
        pushMain({report::ModulationLevel});
    }
    // Truncating to whole seconds sends Position once per second. Altitude goes when the second is
    // a multiple of 60, including 0.
    int second = int(seconds);
    if (second != lastClockSecond_) {
        lastClockSecond_ = second;
        pushMain({report::Position});
        if (second % 60 == 0) pushMain({report::Altitude});
    }
    const Station* broadcast = tunedBroadcast();
    // Compares station pointers, so switching to any other Station object resends the broadcast
    // reports; losing the station sends a single zero.
    if (broadcast != lastBroadcast_) {
        lastBroadcast_ = broadcast;
        if (!broadcast) {
            push(parameterItem(report::ProgrammeType, page::Main, {0}));
        } else {
            ReportItem pty{parameterWord(report::ProgrammeType, page::Main)};
            appendText(pty, broadcast->programme == Programme::Music ? "Pop Music" : "News", 5);
            if (pty[1] == 0) pty[1] = 1;
            push(std::move(pty));
            ReportItem pi{parameterWord(report::ProgrammeIdentification, page::Main)};
            char code[8];
            // The identification code is D followed by three hex digits of the frequency in 100
            // kHz units, taken modulo 4096: 98,500,000 Hz gives 985, shown as "D3D9".
            std::snprintf(code, sizeof code, "D%03X", unsigned(broadcast->frequencyHz / 100000 % 4096));
            appendText(pi, code, 1);
            appendText(pi, broadcast->name, 2);
            pi.push_back(1);
            push(std::move(pi));
            ReportItem rt{parameterWord(report::RadioText, page::Main)};
            appendText(rt, broadcast->radioText, 16);
            push(std::move(rt));
        }
    }
    if (antenna) {
        // The status goes out on the first antenna seen and again whenever presence, power,
        // position or current differs from the last tick.
        if (!antennaKnown_ ||
            !(antenna->present == lastAntenna_.present && antenna->on == lastAntenna_.on &&
              antenna->position == lastAntenna_.position && antenna->currentMa == lastAntenna_.currentMa)) {
            if (!antenna->present) {
                push(parameterItem(report::AntennaMissing, page::Main, {0}));
            } else {
                // When powered, the position is clamped to 1..232 and placed above the current's
                // low byte; when off the position field is 0. The second word is the address.
                uint32_t c = antenna->on ? uint32_t(std::clamp(antenna->position, 1, 232)) : 0;
                push(parameterItem(report::AntennaStatus, page::Main,
                                   {uint32_t(antenna->currentMa & 0xFF) | c << 8, antenna->address}));
                // antennaPosition_ keeps the last positive position, so a position of 0 leaves it
                // unchanged.
                if (antenna->position > 0) antennaPosition_ = antenna->position;
            }
        }
        // The version goes out on first sight and whenever the status-request count changes, and
        // only while the antenna is present.
        if (antenna->present && (!antennaKnown_ || antenna->statusRequests != lastAntenna_.statusRequests)) {
            push(parameterItem(report::AntennaVersion, page::Main,
                               {uint32_t(antenna->version & 0xFF), antenna->address}));
        }
        // The snapshot is taken after every comparison, so the next tick compares against this
        // one.
        antennaKnown_ = true;
        lastAntenna_ = *antenna;
    }
    slideshow(seconds);
}

}  // namespace kv::sim
