/*
 * Turns receiver-state values into the text each main-screen value field shows, and gives each
 * field's font and colour. composeFieldText picks a formula by Tag, with helpers for signed
 * values, the half-dB level conversion and the choice of resolution unit. The fine mark selects a
 * form with tenths for the frequencies, the noise-blanker duration, AGC hold and attack, and the
 * tuning step.
 */
#include "state/refresher_texts.h"

#include <cstdlib>

namespace kv {
namespace {

// Level offset of the top-of-spectrum value: dBµV or dBm.
int levelOffset(const TReceiverState& s) { return s.levelsInDbuV() ? 50 : 170; }

// Formats the magnitude and hands the original value to signedText for the sign.
QString signedInt(int64_t v) { return signedText(NumberFormat::I(std::llabs(v)), v); }

QString signedN(const NumberFormat& fmt, int64_t v) {
    return signedText(fmt.N(static_cast<double>(std::llabs(v)), 0), v);
}

// Gain and threshold levels: raw device codes in half-dB steps.
int64_t agcLevel(const TReceiverState& s) {
    // Bit 0 of OptionFlags selects the signed forms, and integer division truncates toward zero.
    // With AgcLimit 200 and no sign bit the result is (1400-1000)/10 = 40. With the sign bit in
    // dBm it is (1400-1000)/-10 = -40, and in dBµV it is (1000-330)/10 = 67.
    const int64_t g = s.AgcLimit;
    const bool sign = s.OptionFlags & 1u;
    if (sign && s.levelsInDbuV()) return (5 * g - 330) / 10;
    if (sign) return (1400 - 5 * g) / -10;
    return (1400 - 5 * g) / 10;
}

FieldLook resolutionText(const NumberFormat& fmt, double b, bool perDisplay) {
    FieldLook f;
    // Scales the per-column resolution to 64 columns. 20 Hz per column gives 20*0.064 = 1.28 kHz,
    // and 5 Hz gives 320 Hz.
    if (perDisplay) {  // the whole 64-column division
        if (b > 10) {
            f.unit = QStringLiteral("kHz");
            // The wider unit text kHz pushes the number's right edge further left than Hz (90
            // against 65 pixels).
            f.unitInset = 90;
            f.text = fmt.N(b * 0.064, 2);
        } else {
            f.unit = QStringLiteral("Hz");
            f.unitInset = 65;
            f.text = fmt.N(b * 64, 0);
        }
        return f;
    }
    // Above 640 Hz per column the text switches to kHz with two decimals, so 1000 gives 1.00. A
    // value of 2.5 or less keeps one decimal (2.5 stays 2.5), while 3 shows as 3.
    if (b > 640) {
        f.unit = QStringLiteral("kHz");
        f.unitInset = 90;
        f.text = fmt.N(b * 0.001, 2);
    } else {
        f.unit = QStringLiteral("Hz");
        f.unitInset = 65;
        f.text = fmt.N(b, b > 2.5 ? 0 : 1);
    }
    return f;
}

}  // namespace

// Any number not listed, negative ones included, gives an empty text, so the field stays blank.
QString demodulatorName(int demodulator) {
    switch (demodulator) {
        case 0:
            return QStringLiteral("SYNC");
        case 1:
            return QStringLiteral("DSB");
        case 2:
            return QStringLiteral("LSB");
        case 3:
            return QStringLiteral("USB");
        case 4:
            return QStringLiteral("EUSB");
        case 5:
            return QStringLiteral("SBCW");
        case 6:
            return QStringLiteral("CW");
        case 7:
            return QStringLiteral("FM-N");
        case 8:
            return QStringLiteral("FM-W");
        case 9:
            return QStringLiteral("USBQ");
        case 10:
            return QStringLiteral("DSBQ");
        case 11:
            return QStringLiteral("AM-E");
        case 25:
            return QStringLiteral("LSBQ");
        case 41:
            return QStringLiteral("DIGI");
        default:
            return QString();
    }
}

// Numbers from 7 up are yellow, which includes LSBQ (25), DIGI (41) and numbers that name no mode.
uint32_t demodulatorColour(int demodulator) { return demodulator >= 7 ? colour::Yellow : colour::LightPink; }

FieldLook composeFieldText(int tag, int mark, const TReceiverState& s, const NumberFormat& fmt) {
    const bool fine = mark == kMarkFine;
    FieldLook f;
    switch (tag) {
        case tag::EFreq1:
        case tag::EFreq2: {
            const double v = tag == tag::EFreq1 ? s.Frequency : s.TxFrequency;
            // Both values are in 0.1 Hz. The normal form formats the raw count with no decimals;
            // the fine form divides by 10 and keeps one decimal, so 71000005 gives 7100000.5.
            f.text = fine ? fmt.N11(v / 10, 1) : fmt.N11(v, 0);
            break;
        }
        case tag::EDemod:
            f.text = demodulatorName(s.Demodulator);
            f.centred = true;
            break;
        case tag::EBW: {
            static const char* const kPresets[] = {"38k S",   "50k S",  "60k HQ",  "60k S",
                                                   "120k HQ", "140k S", "240k HQ", "300k HQ"};
            // Codes 0..7 index the presets and codes above 9 are shown as a plain number. Codes 8
            // and 9 leave the text empty.
            if (s.Bandwidth > 9)
                f.text = fmt.N(s.Bandwidth, 0);
            else if (s.Bandwidth < 8)
                f.text = QString::fromLatin1(kPresets[s.Bandwidth]);
            break;
        }
        case tag::EShift:
            f.text = signedN(fmt, s.Shift);
            break;
        case tag::ENotchW:
            f.text = fmt.N(s.NotchWidth, 0);
            break;
        case tag::ENotchP:
            // Bit 28 of SettingsWord selects auto mode. The element chosen by AutoNotchIndex is
            // scaled by 0.04, so 50 gives 2.0. An index of 5 or more shows only the word.
            if (s.autoNotchOn()) {
                // "Auto " then the number; read right to left the number comes first.
                if (s.AutoNotchIndex < s.AutoNotchValues.size())
                    f.text = fmt.N(s.AutoNotchValues[s.AutoNotchIndex] * 0.04, 1) + QStringLiteral(" Auto");
                else
                    f.text = QStringLiteral("Auto");
            } else if (std::abs(int(s.NotchPosition)) < 20000) {
                f.text = signedN(fmt, s.NotchPosition);
            } else {
                // Any magnitude of 20000 or more shows this fixed text instead of a number.
                f.text = QStringLiteral(">19.999");
            }
            break;
        case tag::EAGCL:
            f.text = signedN(fmt, agcLevel(s));
            break;
        case tag::EThresh: {
            const int64_t t = s.RfThreshold;
            if (t == 0) {
                f.text = QStringLiteral("Off");
                break;
            }
            // Code 0 means off. Other codes use the same half-dB conversion as the AGC level: 100
            // gives (500-330)/10 = 17 in dBµV, or (1400-500)/-10 = -90 in dBm.
            f.text = signedN(fmt, s.levelsInDbuV() ? (5 * t - 330) / 10 : (1400 - 5 * t) / -10);
            break;
        }
        case tag::EDNR:
            f.text = fmt.N(s.DnrLevel, 0);
            break;
        case tag::EReso:
            f = resolutionText(fmt, s.Resolution, false);
            break;
        case tag::EResoD:
            f = resolutionText(fmt, s.Resolution, true);
            break;
        case tag::ELTop:
            // levelOffset subtracts 50 in dBµV or 170 in dBm, so TopLevel 120 shows -50 in dBm.
            f.text = signedInt(int64_t(s.TopLevel) - levelOffset(s));
            break;
        case tag::ELBot:
            // The bottom level is eight divisions below the top. TopLevel 120 with 10 dB per
            // division in dBm gives 120-170-80 = -130.
            f.text = signedInt(int64_t(s.TopLevel) - levelOffset(s) - 8 * int64_t(s.DbPerDivision));
            break;
        case tag::ESpan:
            f.text = NumberFormat::I(s.DbPerDivision);
            break;
        case tag::ERefresh:
            // When the low two bits of the mode equal 2, the averaging count shows as a power of
            // two, so averagingLog2 3 gives x8. Otherwise the 9-bit interval is multiplied by 25,
            // and an interval of 16 or more (400 and up) shows the placeholder.
            if ((s.SpectrumFilterMode & 3) == 2) {
                f.text = QStringLiteral("x") + NumberFormat::I(int64_t(1) << s.averagingLog2());
            } else {
                const int r = s.refreshInterval();
                f.text = r < 400 ? fmt.N(r * 25, 0) : QStringLiteral("  ~  ");
            }
            break;
        case tag::ETime:
            // Half the waterfall speed times the display rate plus one. Speed 16 at rate 1 gives
            // 16*0.5*2 = 16.0.
            f.text = fmt.N(s.WaterfallSpeed * 0.5 * (s.SpectrumDisplayRate() + 1), 1);
            break;
        case tag::ESigB:
            f.text = NumberFormat::I(s.InsideOpacity) + QLatin1Char('%');
            break;
        case tag::ESpecB:
            f.text = NumberFormat::I(s.OutsideOpacity) + QLatin1Char('%');
            break;
        case tag::EGridB:
            f.text = NumberFormat::I(s.GridOpacity) + QLatin1Char('%');
            break;
        case tag::ENBP:
            f.text = NumberFormat::I(s.NoiseBlankerLevel);
            break;
        case tag::ENBD:
            // The fine form reads the raw count as tenths, so 25 gives 2.5; the normal form shows
            // 25.
            f.text = fine ? fmt.N(s.NoiseBlankerDuration * 0.1, 1) : fmt.N(s.NoiseBlankerDuration, 0);
            break;
        case tag::EHold: {
            // Only the low byte of AgcHold is shown. agcAutomatic reads the OptionFlags bit named
            // by AgcAutoBit, and when it is false the field shows the manual letter instead.
            const int h = s.AgcHold & 0xFF;
            if (!s.agcAutomatic())
                f.text = QStringLiteral("M");
            else
                f.text = fine ? fmt.N(h / 10.0, 1) : fmt.N(h, 0);
            break;
        }
        case tag::EAttack:
            if (!s.agcAutomatic())
                f.text = QStringLiteral("Man");
            else
                f.text = fine ? fmt.N(s.AgcAttack / 10.0, 1) : fmt.N(s.AgcAttack, 0);
            break;
        case tag::EStepsRX:
            f.text = fine ? fmt.N(s.TuningStep / 10.0, 1) : fmt.N(s.TuningStep, 0);
            break;
        default:
            break;
    }
    return f;
}

FieldStyle fieldStyle(int t) {
    // Colours are 0xAARRGGBB with full alpha, the same format as FieldLook's colours.
    constexpr uint32_t PaleGreen = 0xFF98FB98, Turquoise = 0xFF40E0D0, Khaki = 0xFFF0E68C,
                       Fuchsia = 0xFFFF00FF, DeepSkyBlue = 0xFF00BFFF, LightSkyBlue = 0xFF87CEFA,
                       Pink = 0xFFFFC0CB, GreenYellow = 0xFFADFF2F, LemonChiffon = 0xFFFFFACD,
                       MediumSpringGreen = 0xFF00FA9A;
    // Any Tag not listed gets point size 0, which Refresher::run treats as having no control: it
    // only clears that Tag's mark.
    switch (t) {
        case tag::EFreq1:
            return {72, nullptr, PaleGreen};
        case tag::EDemod:
            return {42, nullptr, colour::LightPink};
        case tag::EBW:
            return {40, nullptr, Turquoise};
        case tag::EShift:
            return {36, nullptr, colour::Lime};
        case tag::ENotchW:
            return {40, nullptr, Khaki};
        case tag::ENotchP:
            return {36, nullptr, Khaki};
        case tag::EAGCL:
            return {40, nullptr, Fuchsia};
        case tag::EThresh:
            return {40, nullptr, DeepSkyBlue};
        case tag::EDNR:
            return {40, nullptr, LightSkyBlue};
        case tag::EReso:
            return {42, nullptr, colour::Yellow};
        case tag::ELTop:
            return {36, nullptr, PaleGreen};
        case tag::ESpan:
            return {36, nullptr, PaleGreen};
        case tag::ERefresh:
            return {40, nullptr, PaleGreen};
        case tag::ETime:
            return {36, nullptr, colour::Yellow};
        case tag::ESigB:
            return {36, nullptr, colour::Yellow};
        case tag::ESpecB:
            return {36, nullptr, Pink};
        case tag::EGridB:
            return {36, nullptr, GreenYellow};
        case tag::ENBP:
            return {40, nullptr, GreenYellow};
        case tag::ENBD:
            return {40, nullptr, GreenYellow};
        case tag::EHold:
            return {40, nullptr, LemonChiffon};
        case tag::EAttack:
            return {40, nullptr, LemonChiffon};
        case tag::EFreq2:
            return {72, nullptr, MediumSpringGreen};
        case tag::EResoD:
            return {42, nullptr, colour::Yellow};
        case tag::ELBot:
            return {36, nullptr, PaleGreen};
        case tag::EStepsRX:
            return {44, "Courier New", PaleGreen};
        case tag::Panel4:
        case tag::Panel5:
        case tag::Panel6:
        case tag::Panel7:
        case tag::S_Pitch:
            // These Tags are drawn through drawScale rather than composeFieldText; this style only
            // supplies their font size and colour.
            return {20, nullptr, colour::Yellow};  // the frequency field's family
        default:
            return {};
    }
}

}  // namespace kv
