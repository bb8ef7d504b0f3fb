/*
 * Decodes main-screen parameter reports. handle() reads the report number from bits 8..15 of the
 * item word and asks wordsNeeded() how many value words that report uses. When the block is too
 * short, it ends the walk without applying anything. Each case writes the receiver state s_ and
 * then updates the model m_, either directly or through mark(), which also flags a redraw in the
 * WalkResult. Effects outside the state layer go through hooks_, and empty hooks are skipped. The
 * caller moves through the block by the word count returned.
 */
#include "state/report_handlers.h"

#include <algorithm>
#include <cmath>

#include "link/device_names.h"

namespace kv {

namespace {

// Compared with strictly greater-than in frequency() and levelScaleTexts(), so a frequency of
// exactly this value still takes the lower scale.
constexpr int32_t kScaleSwitchFrequency = 300'000'000;  // 30 MHz
// Only matters while the demodulator is kSbcw: a frequency change across this value rebuilds the
// grid.
constexpr int32_t kSbcwGridFrequency = 100'000'000;     // 10 MHz
constexpr uint8_t kSbcw = 5;
// Demodulator values from this one upward also get a grid rebuild on a bandwidth change at full
// span.
constexpr uint8_t kFirstFmMode = 7;
// Resolution at which demodulator and FM bandwidth changes rebuild the grid; a Resolution report
// of 64 gives it, since 64 * 2.5 = 160.
constexpr float kFullSpan = 160.0f;

// True when from and to lie on different sides of at, with at itself counting as below:
// 299,999,999 to 300,000,000 gives false, 300,000,000 to 300,000,001 gives true.
bool crosses(int32_t from, int32_t to, int32_t at) { return (from > at) != (to > at); }

template <class F>
void call(const F& f) {
    // Empty hooks are skipped, so a partly filled hook set still runs.
    if (f) f();
}

}  // namespace

ReportHandlers::ReportHandlers(TReceiverState& state, MainScreenModel& model, const ReportHooks& hooks,
                               const QLocale& locale)
    : s_(state), m_(model), hooks_(hooks), locale_(locale) {}

// Every report needs at least one word, so a block with no words left always ends the walk; sizes
// that depend on content read only values[0], and only after checking empty().
int64_t ReportHandlers::wordsNeeded(uint8_t number, WordView v) {
    switch (number) {
        case report::Frequency:
        case report::Passband:
        case report::Levels:
            return 3;
        case report::ProgrammeType:
            // A zero first word clears the texts and needs nothing more; otherwise four more words
            // carry up to 19 text bytes.
            return v.empty() || v[0] == 0 ? 1 : 5;
        case report::ProgrammeIdentification:
            return 4;
        case report::RadioText:
            return 16;
        case report::Position:
            return 10;
        case report::Altitude:
        case report::AntennaStatus:
        case report::AntennaVersion:
        case report::PictureHeader:
            return 2;
        case report::PictureData:
            // Byte count from the first word, rounded up to whole words, plus the count word
            // itself: 10 bytes gives 1 + 13 / 4 = 4.
            return v.empty() ? 1 : 1 + (int64_t(v[0]) + 3) / 4;
        default:
            return 1;
    }
}

// Passes m on to the model; NotchWidth is the one caller that passes redraw=false, so it alone
// leaves redrawWanted untouched.
void ReportHandlers::mark(int tag, uint8_t m, WalkResult& r, bool redraw) {
    m_.mark(tag, m);
    if (redraw) r.redrawWanted = true;
}

double ReportHandlers::moveSlider(ControlState& slider, uint32_t v) {
    // Only a value whose high 16 bits are zero moves the slider; any other leaves it as it is and
    // returns its current value.
    if ((v >> 16) == 0) {
        // Only the low byte is used, clamped into the slider's own range.
        const double target = std::clamp(double(v & 0xFF), slider.Min, slider.Max);
        // EchoMark and touch() happen only on a real change, so a repeated report updates nothing.
        if (target != slider.Value) {
            slider.Value = target;
            slider.EchoMark = true;
            slider.touch();
        }
    }
    return slider.Value;
}

int ReportHandlers::handle(uint32_t item, WordView values, WalkResult& r) {
    const uint8_t number = uint8_t(item >> 8);
    const int64_t needed = wordsNeeded(number, values);
    // Checked before values[0] is read; since wordsNeeded() is at least 1, an empty view never
    // gets that far.
    if (needed > int64_t(values.size())) return kEndWalk;
    const uint32_t v = values[0];
    const uint8_t lo = uint8_t(v);
    const uint16_t lo16 = uint16_t(v);
    // A nonzero top byte in the item word makes mark() get 2 instead of 1 for the fields that use
    // it.
    const uint8_t fine = (item >> 24) != 0 ? 2 : 1;

    switch (number) {
        case report::Frequency:
            frequency(item, values, r);
            break;
        case report::Demodulator:
            s_.Demodulator = lo;
            // The grid depends on the demodulator only at full span.
            if (s_.Resolution == kFullSpan) call(hooks_.rebuildGrid);
            mark(tag::EDemod, 1, r);
            break;
        case report::Bandwidth:
            s_.Bandwidth = lo16;
            if (s_.Demodulator >= kFirstFmMode && s_.Resolution == kFullSpan) call(hooks_.rebuildGrid);
            mark(tag::EBW, 1, r);
            break;
        case report::Shift:
            s_.Shift = int16_t(lo16);
            mark(tag::EShift, 1, r);
            break;
        case report::NotchWidth:
            s_.NotchWidth = lo16;
            mark(tag::ENotchW, 1, r, false);
            break;
        case report::NotchPosition:
            // With auto notch on, the value goes into the slot chosen by the last AgcAuto report
            // instead of NotchPosition; an index past the end drops the report without a mark.
            if (s_.autoNotchOn()) {
                if (s_.AutoNotchIndex >= s_.AutoNotchValues.size()) break;  // no such element
                s_.AutoNotchValues[s_.AutoNotchIndex] = lo;
            } else {
                s_.NotchPosition = int16_t(lo16);
            }
            mark(tag::ENotchP, 1, r);
            break;
        case report::AgcLimit:
            s_.AgcLimit = lo16;
            mark(tag::EAGCL, 1, r);
            break;
        case report::RfThreshold:
            s_.RfThreshold = lo16;
            call(hooks_.updateThresholdLine);
            mark(tag::EThresh, 1, r);
            break;
        case report::DnrLevel:
            s_.DnrLevel = lo;
            mark(tag::EDNR, 1, r);
            break;
        case report::Resolution:
            // A report of 64 gives 160.0, which is kFullSpan.
            s_.Resolution = float(double(v) * 2.5);
            call(hooks_.rebuildGrid);
            for (int t : {tag::EReso, tag::EResoD, tag::Panel4, tag::Panel6}) mark(t, 1, r);
            break;
        case report::TopLevel:
            // An unchanged value skips both the threshold-line hook and the three marks.
            if (int32_t(lo) == s_.TopLevel) break;
            s_.TopLevel = lo;
            call(hooks_.updateThresholdLine);
            for (int t : {tag::ELTop, tag::ELBot, tag::Panel5}) mark(t, 1, r);
            break;
        case report::DbPerDivision:
            s_.DbPerDivision = lo;
            call(hooks_.updateThresholdLine);
            for (int t : {tag::ESpan, tag::Panel5}) mark(t, 1, r);
            break;
        case report::RefreshCode:
            s_.RefreshCode = lo16;
            mark(tag::ERefresh, 1, r);
            break;
        case report::WaterfallSpeed:
            s_.WaterfallSpeed = lo;
            for (int t : {tag::ETime, tag::Panel7}) mark(t, 1, r);
            break;
        case report::InsideOpacity:
            s_.InsideOpacity = lo;
            mark(tag::ESigB, 1, r);
            break;
        case report::OutsideOpacity:
            s_.OutsideOpacity = lo;
            mark(tag::ESpecB, 1, r);
            break;
        case report::GridOpacity:
            s_.GridOpacity = lo;
            mark(tag::EGridB, 1, r);
            break;
        case report::NoiseBlankerLevel:
            s_.NoiseBlankerLevel = lo;
            mark(tag::ENBP, 1, r);
            break;
        case report::NoiseBlankerDuration:
            s_.NoiseBlankerDuration = lo;
            mark(tag::ENBD, fine, r);
            break;
        case report::ModulationLevel:
            s_.ModulationLevel = lo;
            modulation(lo);
            break;
        case report::HeadphoneVolume: {
            s_.HeadphoneVolume = lo;
            const double pos = moveSlider(m_.SBKH, v);
            // Slider position divided by 2.54 and truncated: position 127 shows 50.
            m_.LHeadphone.setText(QStringLiteral("Headphone %1 %").arg(int(pos / 2.54)));
            break;
        }
        case report::LoudspeakerVolume: {
            s_.LoudspeakerVolume = lo;
            const double pos = moveSlider(m_.SBLSP, v);
            // Volume is sent only while the audio output is open; the slider and label update
            // either way.
            if (hooks_.audioOpen && hooks_.audioOpen() && hooks_.setVolume) {
                // Exponential curve over the raw byte: 0 gives 1, and 255 gives exp(11.09), about
                // 65,500, which still fits in 16 bits.
                const uint32_t level = uint16_t(std::trunc(std::exp(float(lo) / 22.993f)));
                // The same level goes into both halves: left in the low half, right in the high
                // half.
                hooks_.setVolume(level + level * 65536u);
            }
            m_.LLoudspeaker.setText(QStringLiteral("Loudspeaker %1 %").arg(int(pos / 2.54)));
            break;
        }
        case report::AgcHold:
            s_.AgcHold = lo16;
            mark(tag::EHold, fine, r);
            break;
        case report::AgcAttack:
            s_.AgcAttack = lo16;
            mark(tag::EAttack, fine, r);
            break;
        case report::TxFrequency:
            s_.TxFrequency = int32_t(v);
            mark(tag::EFreq2, fine, r);
            break;
        case report::AgcAuto:
            // The low byte is the AGC flag and byte 1 picks the AutoNotchValues slot that later
            // NotchPosition reports fill; nothing is marked.
            s_.AgcAutoBit = lo;
            s_.AutoNotchIndex = uint8_t(v >> 8);
            break;
        case report::AttGain: {
            s_.AttGain = lo;
            moveSlider(m_.TB_Att, v);
            // x adds 107 when levels are in dBµV; the label shows x - 6, with a plus sign when
            // that is positive: lo 10 in dBm gives +4dB and lo 6 gives 0dB.
            const int x = lo + (s_.levelsInDbuV() ? 107 : 0);
            const int y = x - 6;
            m_.L_Att.setText((x > 6 ? QStringLiteral("+") : QString()) + locale_.toString(y) +
                             QStringLiteral("dB"));
            break;
        }
        case report::StepDigit:
            s_.StepDigit = int32_t(v);
            m_.Panel9.repaint();
            break;
        case report::Brightness:
            s_.Brightness = lo;
            m_.L_Bright.setText(QString::number(lo) + QStringLiteral("%"));
            moveSlider(m_.TB_Bright, v);
            if (hooks_.setBacklight) hooks_.setBacklight(lo);
            break;
        case report::TuningStep:
            s_.TuningStep = int32_t(v);
            mark(tag::EStepsRX, fine, r);
            break;
        case report::Passband:
            // Each half of words 0 and 1 is a column plus one, and the low byte of word 2 is the
            // filter mode; the notch path is rebuilt before the filter texts change.
            s_.PassbandLeft = uint16_t((v & 0xFFFF) + 1);
            s_.PassbandRight = uint16_t((v >> 16) + 1);
            s_.NotchLeft = int32_t(values[1] & 0xFFFF) + 1;
            s_.NotchRight = int32_t(values[1] >> 16) + 1;
            s_.SpectrumFilterMode = uint8_t(values[2]);
            call(hooks_.rebuildNotchPath);
            filterTexts();
            break;
        case report::TxControlWord: {
            s_.TxControlWord = v;
            const bool lock = s_.transmitLock();
            m_.B_Lock.setStaysPressed(lock);
            m_.B_Lock.setPressed(lock);
            break;
        }
        case report::WaterfallHigh: {
            const double pos = moveSlider(m_.TBWFH, v);
            // Position divided by 1.6 and truncated, plus one for the high edge: position 80 shows
            // 51 here and 50 on the low label.
            m_.Lhigh.setText(QString::number(int(pos / 1.6) + 1));
            break;
        }
        case report::WaterfallLow: {
            const double pos = moveSlider(m_.TBWFL, v);
            m_.Llow.setText(QString::number(int(pos / 1.6)));
            break;
        }
        case report::FmBandwidthSet:
            s_.FmBandwidthSet = v != 0;
            break;
        case report::Levels:
            levelTexts(values);
            break;
        case report::LevelMarker:
            // A repeated marker value skips the repaint.
            if (int32_t(v) == s_.LevelMarker) break;
            s_.LevelMarker = int32_t(v);
            m_.RPegel.repaint();
            break;
        case report::TxFrequencyColour:
            // Values other than 0, 1 and 2 leave the colour unchanged.
            if (v == 0) m_.EFreq2.setColor(colour::LightGreen);
            if (v == 1) m_.EFreq2.setColor(colour::LightPink);
            if (v == 2) m_.EFreq2.setColor(colour::Red);
            break;
        case report::OptionFlags: {
            s_.OptionFlags = lo;
            const bool stereo = s_.stereo();
            m_.B_Stereo.setStaysPressed(stereo);
            m_.B_Stereo.setPressed(stereo);
            break;
        }
        case report::Arrow:
            m_.CB_Arrow.setVisible(v != 0);
            // 1 turns the arrow to 270 and any other nonzero value to 90; zero only hides it.
            if (v != 0) m_.CB_Arrow.setRotation(v == 1 ? 270 : 90);
            break;
        case report::Overload:
            m_.RPegel.setFill(v != 0 ? colour::Red : colour::Black);
            m_.RPegel.repaint();
            break;
        case report::UndoLevel:
            s_.UndoLevel = lo;
            m_.EUndo.setText(QString::number(lo));
            break;
        case report::ProgrammeType:
        case report::ProgrammeIdentification:
        case report::RadioText:
            broadcastTexts(number, values);
            break;
        case report::SampleClock:
            m_.LCLK.setText(QString::number(int32_t(v)) + QStringLiteral(" Hz"));
            break;
        case report::Position:
        case report::Altitude:
            positionTexts(number, values);
            break;
        case report::NoiseBlankerLamp:
            m_.RNB.setVisible(v != 0);
            break;
        case report::OptionsResult:
            // A nonzero word means the options were not set; the text is only stored here for
            // showing after the block.
            r.message =
                v != 0 ? QStringLiteral("Options NOT set!") : QStringLiteral("Options set successfully!");
            break;
        case report::AntennaStatus:
        case report::AntennaVersion:
        case report::AntennaMissing:
            loopAntenna(number, values);
            break;
        case report::PictureHeader:
            // The header reads words 0 and 1, and the progress bar starts again from zero.
            picture_.header(v, values[1]);
            m_.PB_SL.setValue(0);
            break;
        case report::PictureData:
            dabData(values);
            break;
        default:  // 29, 30, 31, 37, 38 and 60 to 255: no handler
            break;
    }
    // The caller advances by this count for every number, including those with no handler.
    return int(needed);
}

// Row chosen by dbuv; the table used above 30 MHz is 20 dB lower: in dBµV at 145 MHz the labels
// read -33, +7, +47, +87.
std::array<const char*, 4> levelScaleTexts(bool dbuv, int32_t frequency) {
    static constexpr std::array<const char*, 4> kBelow[2] = {{"-120", "-80", "-40", "0"},
                                                             {"-13", "+27", "+67", "+107"}};
    static constexpr std::array<const char*, 4> kAbove[2] = {{"-140", "-100", "-60", "-20"},
                                                             {"-33", "+7", "+47", "+87"}};
    return (frequency > kScaleSwitchFrequency ? kAbove : kBelow)[dbuv ? 1 : 0];
}

void ReportHandlers::frequency(uint32_t item, WordView v, WalkResult& r) {
    const int32_t f = int32_t(v[0]), start = int32_t(v[1]), end = int32_t(v[2]);
    // The same frequency and span again return with no marks and no hook calls.
    if (f == s_.Frequency && start == s_.SpanStart && end == s_.SpanEnd) return;
    const int32_t old = s_.Frequency;
    // Scale labels are rewritten only when the new frequency lies on the other side of 30 MHz from
    // the old one.
    if (crosses(old, f, kScaleSwitchFrequency)) {
        const auto set = levelScaleTexts(s_.levelsInDbuV(), f);
        m_.LM120dBm.setText(QString::fromLatin1(set[0]));
        m_.LM80dBm.setText(QString::fromLatin1(set[1]));
        m_.LM40dBm.setText(QString::fromLatin1(set[2]));
        m_.L0dBm.setText(QString::fromLatin1(set[3]));
    }
    if (s_.Demodulator == kSbcw && crosses(old, f, kSbcwGridFrequency)) {
        // The frequency is stored before the hook, so the rebuild runs with the new value already
        // in state.
        s_.Frequency = f;
        call(hooks_.rebuildGrid);
    }
    s_.Frequency = f;
    s_.SpanStart = start;
    s_.SpanEnd = end;
    // Same rule as in handle(): a nonzero top byte of the item word marks EFreq1 with 2.
    mark(tag::EFreq1, (item >> 24) != 0 ? 2 : 1, r);
    mark(tag::Panel4, 1, r);
    mark(tag::Panel6, 1, r);
}

void ReportHandlers::modulation(uint8_t lo) {
    // Scales the byte so that 63 reaches 100 (63 * 1.5873 = 100.0), capped at the bar's maximum.
    const double bar = std::min(double(lo) * 1.5873, m_.PBMod.Max);
    m_.PBMod.setValue(bar);
    m_.LMod.setText(QString::number(bar, 'f', 0) + QStringLiteral("%"));
    // A pressed Tune button wins over any level. Otherwise 63 and up is red, and yellow needs
    // settings bit 20 with 32 and up, or bit 21 with 16 and up.
    uint32_t c = colour::Lime;
    if (m_.B_Tune.Pressed) {
        c = colour::Aqua;
    } else if (lo >= 63) {
        c = colour::Red;
    } else if ((((s_.SettingsWord >> 20) & 1u) && lo >= 32) || (((s_.SettingsWord >> 21) & 1u) && lo >= 16)) {
        c = colour::Yellow;
    }
    m_.LMod.setColor(c);
}

void ReportHandlers::filterTexts() {
    // Indexed by spectrumFilter(); the refresh label stays empty for Off, and Lms shows only for
    // the two hold modes.
    static const char* const kCaption[4] = {"Off", "Average", "Max Hold", "Min Hold"};
    static const char* const kRefresh[4] = {"", "AVG Factor", "Refresh", "Refresh"};
    const int f = s_.spectrumFilter();
    m_.B_Filter.setText(QString::fromLatin1(kCaption[f]));
    m_.Lms.setVisible(f >= 2);
    m_.LRefresh.setText(QString::fromLatin1(kRefresh[f]));
}

}  // namespace kv
