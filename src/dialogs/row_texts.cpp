/*
 * Decodes device report values into the text of dialog rows and stores each value, or its low byte
 * or low 16 bits, in TReceiverState. Each apply function switches on a report type, writes a state
 * field, then turns a byte or bit field into text. Several types share a packed field such as
 * SettingsWord, OptionFlags or MicrophoneWord and store the whole value, each reading its own
 * bits. An unknown type, or an out-of-range RF band, gives nullopt. Standalone helpers format the
 * WiFi rows, memory lines, DAB service names and bounded Latin-1 strings.
 */
#include "dialogs/row_texts.h"

#include <array>
#include <cstdio>

#include "link/device_names.h"

namespace kv::rowtext {

namespace {

// The value's low byte, e.g. 0x1234 gives 0x34.
uint8_t lowByte(int32_t v) { return uint8_t(uint32_t(v) & 0xFFu); }
// count bits starting at bit from, e.g. bits(0xA50, 4, 4) is 5; count must stay below 32, since 1u
// << 32 is undefined.
uint32_t bits(int32_t v, int from, int count) { return (uint32_t(v) >> from) & ((1u << count) - 1u); }
QString oneDecimal(const NumberFormat& nf, double v) { return nf.N(v, 1); }
// A plus sign only for positive values; 0 shows as 0.
QString withPlus(int64_t v) { return (v > 0 ? QStringLiteral("+") : QString()) + QString::number(v); }

// Values 1..15 are Auto and 17 on are Speed, both numbered v % 16 - 1, so 5 gives Auto 4 and 20
// gives Speed 3; 0 and 16 are the two Off texts.
QString wheelThresholdText(int32_t value) {
    const uint32_t v = uint32_t(value);
    if (v == 0) return QStringLiteral("Auto Off");
    if (v == 16) return QStringLiteral("     Off");
    const QString n = QString::number(int(v % 16) - 1);
    return (v < 16 ? QStringLiteral("Auto ") : QStringLiteral("Speed ")) + n;
}

// Bit 4 of the option flags picks dBµV over dBm.
QString levelUnitText(uint8_t flags) {
    return (flags >> 4) & 1u ? QStringLiteral("dBµV") : QStringLiteral("dBm");
}

constexpr std::array<const char*, 8> kRfBands = {"Automatic",     "1k ... 10M",   "10M ... 30M",
                                                 "1k ... 30M",    "50M ... 71M",  "87M ... 110M",
                                                 "130M ... 156M", "174M ... 240M"};
constexpr std::array<const char*, 4> kLoudspeakers = {"Off", "Internal", "External", "Internal + External"};
constexpr std::array<const char*, 4> kDisplayRates = {"Full", "1/2", "1/3", "1/4"};
// Each touch action text is 22 characters, right-aligned by its leading blanks.
constexpr std::array<const char*, 5> kTouchActions = {"             No Action", "       Track Frequency",
                                                      "         Track Setting", "Tune + Track Frequency",
                                                      "  Tune + Track Setting"};
constexpr std::array<const char*, 4> kPortRoles = {"PTT In", " KEY In", "CAT Out", "PTT Out"};

}  // namespace

std::optional<QString> applySetupReport(TReceiverState& s, int type, int32_t value, const NumberFormat& nf) {
    // Most types keep only this low byte; AudioLowpass and the packed-word types keep the full
    // value.
    const uint8_t v = lowByte(value);
    switch (type) {
        case report::setup::WheelThreshold:
            s.WheelThreshold = v;
            return wheelThresholdText(value);
        case report::setup::LevelUnits:
            // LevelUnits, GainControl and Deemphasis all store the whole byte in OptionFlags, each
            // reading its own bits from it.
            s.OptionFlags = v;
            return levelUnitText(v);
        case report::setup::GainControl:
            s.OptionFlags = v;
            return s.agcAutomatic() ? QStringLiteral("Automatic") : QStringLiteral("Manual");
        case report::setup::Deemphasis: {
            s.OptionFlags = v;
            // Bits 6-7: 2 gives 50 µs, 3 gives 75 µs, 0 or 1 gives Off; e.g. 0x80 gives 50 µs.
            const unsigned d = (v >> 6) & 3u;
            return d == 2   ? QStringLiteral("50 µs")
                   : d == 3 ? QStringLiteral("75 µs")
                            : QStringLiteral("Off");
        }
        case report::setup::AudioLowpass:
            s.AudioLowPass = value;
            // The value is in tenths: from 100 up it shows whole units with the tenth dropped (125
            // gives 12 kHz), and below that one decimal (35 gives 3.5 kHz).
            if (value >= 100) return QString::number(value / 10) + QStringLiteral(" kHz");
            return oneDecimal(nf, value / 10.0) + QStringLiteral(" kHz");
        case report::setup::AudioHighpass:
            s.AudioHighPass = v;
            // Tens of Hz: 30 shows 300 Hz.
            return QString::number(v * 10) + QStringLiteral(" Hz");
        case report::setup::Impedance: {
            s.ImpedanceCode = v;
            // Bits 1-2: 1 gives 50 Ohm, 2 gives 4 kOhm, and anything else 0 Ohm; e.g. 0x04 gives 4
            // kOhm.
            const unsigned k = (v >> 1) & 3u;
            return k == 1   ? QStringLiteral("50 Ohm")
                   : k == 2 ? QStringLiteral("4 kOhm")
                            : QStringLiteral("0 Ohm");
        }
        case report::setup::AudioResolution:
            s.AudioResolution = v;
            // Steps of 2.5 rounded down by integer division: 3 gives 7 Hz/Bin.
            return QString::number((v * 5) / 2) + QStringLiteral(" Hz/Bin");
        case report::setup::RfFilter:
            s.RfFilterBand = v;
            // An out-of-range band is still stored, but the row gets no text.
            if (v >= kRfBands.size()) return std::nullopt;
            return QString::fromUtf8(kRfBands[v]);
        case report::setup::Loudspeaker:
            s.AudioOutput = v;
            // Only the low two bits choose the text, so any byte stays inside the table.
            return QString::fromUtf8(kLoudspeakers[v & 3u]);
        case report::setup::FrequencyAuto:
            s.SettingsWord = uint32_t(value);
            // Bits 4-7 of the word are seconds, with 0 meaning Off.
            if (bits(value, 4, 4) == 0) return QStringLiteral("Off");
            return QString::number(bits(value, 4, 4)) + QStringLiteral(" s");
        case report::setup::DisplayRate:
            s.SettingsWord = uint32_t(value);
            // Bits 29-30 choose the rate; a two-bit field always fits the four names.
            return QString::fromUtf8(kDisplayRates[bits(value, 29, 2)]);
        case report::setup::SpectrumPriority:
            s.SettingsWord = uint32_t(value);
            // The top bit set gives High.
            return bits(value, 31, 1) ? QStringLiteral("High") : QStringLiteral("Low");
        case report::setup::TouchAction:
            // Values over 4 are stored as 0, so the table index stays in range.
            s.TouchAction = v > 4 ? 0 : v;
            return QString::fromUtf8(kTouchActions[s.TouchAction]);
        default:
            return std::nullopt;
    }
}

// Subtracts a frequency-dependent offset: 170 below 200,000,000, rising by 1 per 15,000,000 up to
// 800,000,000, then 210 rising by 1 per 10,000,000, and 250 from 1,200,000,000; e.g. f =
// 1,000,000,000 subtracts 20 + 210 = 230.
int16_t correctedPep(uint16_t raw, int32_t f) {
    int64_t pep = raw;
    if (f >= 1'200'000'000) {
        pep -= 250;
    } else if (f >= 800'000'000) {
        pep -= (int64_t(f) - 800'000'000) / 10'000'000 + 210;
    } else if (f >= 200'000'000) {
        pep -= (int64_t(f) - 200'000'000) / 15'000'000 + 170;
    } else {
        pep -= 170;
    }
    // The result wraps to 16 bits and is read as signed, so a raw value below the offset turns
    // negative: raw 100 with offset 170 gives -70.
    return int16_t(uint16_t(pep & 0xFFFF));
}

QString deviationLabel(const TReceiverState& s) {
    // Demodulator 7 selects the narrow label, the same test FmDeviation uses to choose its value.
    return s.Demodulator == 7 ? QStringLiteral("FM-N Deviation (kHz):")
                              : QStringLiteral("FM-W Deviation (kHz):");
}

std::optional<QString> applySystemReport(TReceiverState& s, int type, int32_t value, const NumberFormat& nf) {
    const uint8_t v = lowByte(value);
    const uint16_t low16 = uint16_t(uint32_t(value) & 0xFFFFu);
    switch (type) {
        case report::system::OscillatorCalibration: {
            // Shown relative to 2000 with an explicit sign, and nothing is stored: 2015 gives +15,
            // 1990 gives -10.
            const int64_t d = int64_t(value) - 2000;
            if (d > 0) return QStringLiteral("+") + QString::number(d);
            if (d == 0) return QStringLiteral("0");
            return QStringLiteral("-") + QString::number(-d);
        }
        case report::system::CalibrationLevel: {
            // Signed tenths from the low 16 bits: 0xFFF6 (-10) shows -1.0, and 25 shows +2.5.
            s.CalibrationLevel = int16_t(low16);
            const QString text = oneDecimal(nf, s.CalibrationLevel / 10.0);
            return s.CalibrationLevel > 0 ? QStringLiteral("+") + text : text;
        }
        case report::system::AfLevel:
            s.AfLevel = v;
            return QString::number(v);
        case report::system::FmDeviation:
            s.FmNarrowDeviation = v;
            // Byte 0 is the narrow deviation in tenths, byte 1 the wide one in whole units; both
            // are stored and the demodulator picks which one to show.
            s.FmWideDeviation = uint8_t(bits(value, 8, 8));
            if (s.Demodulator == 7) return oneDecimal(nf, s.FmNarrowDeviation / 10.0);
            return QString::number(s.FmWideDeviation);
        case report::system::FrequencyLeft: {
            s.LeftRightWord = uint32_t(value);
            // Left is the low 16 bits read signed and right the high 16; a negative half shows
            // Noise or NPR, otherwise ten times its value, e.g. 5 gives 50.
            const int16_t l = int16_t(low16);
            return l < 0 ? QStringLiteral("Noise") : QString::number(l * 10);
        }
        case report::system::FrequencyRight: {
            s.LeftRightWord = uint32_t(value);
            const int16_t r = int16_t(uint16_t(bits(value, 16, 16)));
            return r < 0 ? QStringLiteral("NPR") : QString::number(r * 10);
        }
        case report::system::RxDelay:
            s.TxControlWord = uint32_t(value);
            // The low six bits times ten: 12 gives 120.
            return QString::number(bits(value, 0, 6) * 10);
        case report::system::Pep:
            s.PepValue = low16;
            // A raw 0 shows Off; otherwise the value is corrected against the stored TxFrequency
            // and shown in tenths.
            if (low16 == 0) return QStringLiteral("Off");
            return oneDecimal(nf, correctedPep(low16, s.TxFrequency) / 10.0);
        case report::system::RfOutputDelay:
            s.RfOutputDelay = v;
            return QString::number(v);
        case report::system::RfRiseTime:
            s.RfRiseTime = v;
            // The byte is read signed, in tenths: 0xFB gives -0.5.
            return oneDecimal(nf, int8_t(v) / 10.0);
        case report::system::SsbShift:
            s.SsbShift = v;
            return QString::number(v * 10);
        case report::system::MikeRing:
        case report::system::KeyTip:
        case report::system::KeyRing:
            s.SettingsWord = uint32_t(value);
            // Each port has a two-bit field from bit 22 in the order MikeRing, KeyTip, KeyRing,
            // i.e. bits 22, 24 and 26; the index assumes the three types are numbered
            // consecutively from MikeRing.
            return QString::fromUtf8(kPortRoles[bits(value, 22 + 2 * (type - report::system::MikeRing), 2)]);
        case report::system::Baudrate:
            s.SettingsWord = uint32_t(value);
            // Bits 26-27 double 1200 per step: 0 to 3 give 1200, 2400, 4800 and 9600.
            return QString::number(1200u << bits(value, 26, 2));
        case report::system::Limiter:
            s.SettingsWord = uint32_t(value);
            // Bits 20-21 halve 100 per step: 100, 50, 25, 12.
            return QString::number(100u >> bits(value, 20, 2));
        case report::system::Gps:
            s.GpsWord = low16;
            // Bit 1 set means Standby.
            return (low16 >> 1) & 1u ? QStringLiteral("Standby") : QStringLiteral("Enabled");
        case report::system::Vnq6Serial:
            s.Vnq6Serial = low16;
            return QString::number(low16);
        default:
            return std::nullopt;
    }
}

namespace {

// Transmit bandwidth in 0.1 kHz for the current demodulator.
QString microphoneBandwidth(const TReceiverState& s, int32_t value, const NumberFormat& nf) {
    // Widths are in tenths: modes 0, 1, 10 and 11 index the four-entry table with bits 24-25;
    // modes 2-5 and any mode whose low nibble is 9 use bits 26-28; all others use bits 29-31; e.g.
    // an entry of 38 shows 3.8 kHz.
    static constexpr int kAmWidths[] = {32, 38, 48, 96};
    static constexpr int kWidths[] = {18, 24, 27, 29, 32, 38, 48, 96};
    const uint8_t mode = s.Demodulator;
    if (mode == 6) return QStringLiteral("<=10");
    int width = 0;
    if (mode == 0 || mode == 1 || mode == 10 || mode == 11) {
        width = kAmWidths[bits(value, 24, 2)];
    } else if ((mode >= 2 && mode <= 5) || (mode & 0x0Fu) == 9) {
        width = kWidths[bits(value, 26, 3)];
    } else {
        width = kWidths[bits(value, 29, 3)];
    }
    return oneDecimal(nf, width / 10.0) + QStringLiteral(" kHz");
}

}  // namespace

std::optional<QString> applyMicrophoneReport(TReceiverState& s, int type, int32_t value,
                                             const NumberFormat& nf) {
    static constexpr int kVoxHold[] = {0, 10, 150, 250, 500, 1000, 1500, 2000};
    static constexpr const char* kHighPass[] = {"Off", "140", "260", "420"};
    const uint8_t v = lowByte(value);
    switch (type) {
        case report::mike::Bias:
            s.MicrophoneWord = uint32_t(value);
            // Either of bits 1-2 set shows 5, otherwise 0.
            return bits(value, 1, 2) ? QStringLiteral("5") : QStringLiteral("0");
        case report::mike::Volume:
            s.MicrophoneVolume = v;
            return QString::number(v);
        case report::mike::AlcEffect:
            s.AlcEffect = v;
            return QString::number(v);
        case report::mike::Monitoring:
            s.MicrophoneWord = uint32_t(value);
            // Bits 16-23 read as a signed byte: 0xFD gives -3, 4 gives +4.
            return withPlus(int8_t(uint8_t(bits(value, 16, 8))));
        case report::mike::Squelch:
            s.Squelch = int8_t(v);
            // Anything below -82 shows Off: -83 is Off, while -82 shows -82.
            return s.Squelch < -82 ? QStringLiteral("Off") : QString::number(s.Squelch);
        case report::mike::VoxHold: {
            s.MicrophoneWord = uint32_t(value);
            const uint32_t k = bits(value, 3, 3);
            // Bits 3-5 index the hold times, with 0 meaning Off: 3 shows 250.
            return k == 0 ? QStringLiteral("Off") : QString::number(kVoxHold[k]);
        }
        case report::mike::VoxLevel: {
            s.SettingsWord = uint32_t(value);
            const uint32_t n = bits(value, 8, 4);
            // Bits 8-11 give n*100/16, with n = 0 taken as 50/16, by integer division: n = 3 gives
            // 18 and n = 0 gives 3; bit 12 adds the AV prefix.
            const uint32_t r = n == 0 ? 50 : n * 100;
            return (bits(value, 12, 1) ? QStringLiteral("AV ") : QString()) + QString::number(r / 16);
        }
        case report::mike::Bandwidth:
            s.MicrophoneWord = uint32_t(value);
            // The field read depends on the stored Demodulator, so the text follows whatever mode
            // was last reported.
            return microphoneBandwidth(s, value, nf);
        case report::mike::Highpass:
            s.MicrophoneWord = uint32_t(value);
            // Bits 6-7 index the four high-pass texts.
            return QString::fromUtf8(kHighPass[bits(value, 6, 2)]);
        default:
            return std::nullopt;
    }
}

std::optional<QString> applyUndoReport(TReceiverState& s, int type, int32_t value) {
    // The level is stored for every type, before the type is checked.
    s.UndoLevel = lowByte(value);
    if (type != report::undo::Level) return std::nullopt;
    // The bits from 8 up pick the word: 1 gives available, 2 gives empty, anything else Defaults!;
    // e.g. 0x0103 shows 3 followed by available.
    const int32_t status = value >> 8;
    const char* word = status == 1 ? "  available" : status == 2 ? "  empty" : "  Defaults!";
    return QString::number(s.UndoLevel) + QString::fromUtf8(word);
}

std::optional<QString> wifiRowText(int type, int32_t value) {
    switch (type) {
        case report::wifi::Channel:
        case report::wifi::Passkey:
            return QString::number(value);
        case report::wifi::Ssid: {
            // The SSID number is zero-padded to three digits after the prefix: 7 gives 007, 42
            // gives 042, and 100 and up are unpadded.
            const char* pad = value < 10 ? "00" : value < 100 ? "0" : "";
            return QStringLiteral("kVestra") + QString::fromUtf8(pad) + QString::number(value);
        }
        default:
            return std::nullopt;
    }
}

// Byte 0 as a three-wide number, a fixed C S separator, 4 bytes from offset 1, a blank, then 13
// bytes from offset 5; bytes 18 and 19 are not read.
QString memoryLine(const uint8_t (&data)[20]) {
    char number[8];
    std::snprintf(number, sizeof number, "%3u", unsigned(data[0]));
    QByteArray line(number);
    line += " C  S  ";
    line.append(reinterpret_cast<const char*>(data + 1), 4);
    line += ' ';
    line.append(reinterpret_cast<const char*>(data + 5), 13);
    // The line is cut at its first NUL, so a NUL inside the 4-byte field also drops the 13-byte
    // field.
    const qsizetype end = line.indexOf('\0');
    if (end >= 0) line.truncate(end);
    return QString::fromUtf8(line);
}

QString dabServiceName(uint8_t type) {
    static constexpr const char* kNames[] = {"Slide Show", "BWS",      "TPEG", "DGPS",      "TMC",
                                             "EPG",        "DAB Java", "DMB",  "Push Radio"};
    // Types 0-8 index the table, 74 is the only other name, and anything else shows Unknown.
    if (type < std::size(kNames)) return QString::fromUtf8(kNames[type]);
    if (type == 74) return QStringLiteral("Journaline");
    return QStringLiteral("Unknown");
}

// Reads at most max bytes and stops early at a NUL, so input without a terminator is still bounded
// by max.
QString latin1Text(const uint8_t* bytes, size_t max) {
    size_t n = 0;
    while (n < max && bytes[n] != 0) ++n;
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes), qsizetype(n));
}

}  // namespace kv::rowtext
