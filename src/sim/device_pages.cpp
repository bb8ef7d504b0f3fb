// The dialog pages of the receiver: rows the knob changes, the memory keypad and list, undo levels.
#include <algorithm>
#include <cmath>

#include "sim/device_model.h"

namespace kv::sim {

namespace {
// Adds units steps of size by to v, clamps the result into [lo, hi], and reports whether v
// actually moved. For example, v = 98 with units = 5 and hi = 100 becomes 100 and returns true; v
// already at 100 returns false. The sum is converted to T before clamping.
template <typename T>
bool step(T& v, int units, T lo, T hi, T by = 1) {
    T next = std::clamp<T>(T(v + units * by), lo, hi);
    if (next == v) return false;
    v = next;
    return true;
}
}  // namespace

// Applies knob turns to a row of an open page. Each case changes state only within its bounds, and
// rows are queued for reporting only when a value really changed; unknown rows leave changed false
// and queue nothing.
void DeviceModel::adjustPage(int page, int row, int units) {
    switch (page) {
        case page::Setup: {
            bool changed = false;
            switch (row) {
                case report::setup::WheelThreshold:
                    changed = step(s_.wheelThreshold, units, 0, 31);
                    break;
                case report::setup::LevelUnits:
                    // Toggles bit 4 on every call, whatever the sign or size of units.
                    s_.optionFlags ^= 0x10;
                    changed = true;
                    break;
                case report::setup::GainControl:
                    // Toggles the option bit whose index is the low three bits of agcAutoBit,
                    // again regardless of units.
                    s_.optionFlags ^= uint8_t(1u << (s_.agcAutoBit & 7));
                    changed = true;
                    break;
                case report::setup::Deemphasis: {
                    static const uint8_t kDeemphasis[] = {0, 2, 3};
                    // The top two bits hold 0, 2 or 3; they map to index 0, 1 or 2 (any other
                    // value counts as 0). The index is stepped, clamped and mapped back. For
                    // example, bits 2 give index 1; units +5 clamps to index 2, which writes bits
                    // 3.
                    int cur = s_.optionFlags >> 6;
                    int i = cur == 3 ? 2 : (cur == 2 ? 1 : 0);
                    i = std::clamp(i + units, 0, 2);
                    s_.optionFlags = uint8_t((s_.optionFlags & 0x3F) | kDeemphasis[i] << 6);
                    changed = true;
                    break;
                }
                case report::setup::AudioLowpass:
                    // Turning upward from 100 or above moves in steps of 10, otherwise in steps of
                    // 1. For example, 100 with +1 gives 110, and 110 with -1 gives 109.
                    changed =
                        step(s_.audioLowPass, units, 10, 200, units > 0 && s_.audioLowPass >= 100 ? 10 : 1);
                    break;
                case report::setup::AudioHighpass:
                    changed = step(s_.audioHighPass, units, 0, 30);
                    break;
                case report::setup::Impedance:
                    changed = step(s_.impedance, units, 0, 2);
                    break;
                case report::setup::AudioResolution:
                    changed = step(s_.audioResolution, units, 1, 64);
                    break;
                case report::setup::RfFilter:
                    changed = step(s_.rfFilterBand, units, 0, 7);
                    break;
                case report::setup::Loudspeaker:
                    changed = step(s_.loudspeakerMode, units, 0, 3);
                    break;
                case report::setup::FrequencyAuto: {
                    // The field is bits 4..7 of settingsWord. It is stepped in a copy and written
                    // back even when unchanged.
                    int32_t a = int32_t(s_.settingsWord >> 4 & 15);
                    changed = step(a, units, 0, 15);
                    s_.settingsWord = (s_.settingsWord & ~0xF0u) | uint32_t(a) << 4;
                    break;
                }
                case report::setup::DisplayRate: {
                    // Display rate lives in bits 29..30 of settingsWord.
                    int32_t r = int32_t(s_.settingsWord >> 29 & 3);
                    changed = step(r, units, 0, 3);
                    s_.settingsWord = (s_.settingsWord & ~(3u << 29)) | uint32_t(r) << 29;
                    break;
                }
                case report::setup::SpectrumPriority:
                    // Spectrum priority is bit 31 of settingsWord, toggled on any turn.
                    s_.settingsWord ^= 1u << 31;
                    changed = true;
                    break;
                case report::setup::TouchAction:
                    changed = step(s_.touchAction, units, 0, 4);
                    break;
            }
            if (!changed) return;
            // These rows all share optionFlags, so every one of them is re-sent together with the
            // listed main-screen reports.
            if (row >= report::setup::LevelUnits && row <= report::setup::Deemphasis) {
                for (int t = report::setup::LevelUnits; t <= report::setup::Deemphasis; ++t)
                    pushPage(page::Setup, t);
                pushMain({report::OptionFlags, report::AgcLimit, report::RfThreshold, report::AgcHold,
                          report::AgcAttack, report::Levels, report::AttGain});
            } else if (row >= report::setup::FrequencyAuto && row <= report::setup::SpectrumPriority) {
                // These rows share settingsWord, so the whole group is re-sent after any change to
                // one of them.
                for (int t = report::setup::FrequencyAuto; t <= report::setup::SpectrumPriority; ++t)
                    pushPage(page::Setup, t);
            } else {
                pushPage(page::Setup, row);
            }
            return;
        }
        case page::System: {
            bool changed = false;
            switch (row) {
                case report::system::OscillatorCalibration:
                    changed = step(s_.oscCalibration, units, 0, 4000);
                    break;
                case report::system::CalibrationLevel:
                    changed = step(s_.calibrationLevel, units, -200, 200);
                    break;
                case report::system::AfLevel:
                    changed = step(s_.afLevel, units, 0, 100);
                    break;
                case report::system::FmDeviation:
                    // The range depends on the mode: 10..50 for the narrow deviation under kFmN,
                    // 50..100 for the wide deviation otherwise.
                    changed = s_.demod == kFmN ? step(s_.fmNarrowDeviation, units, 10, 50)
                                               : step(s_.fmWideDeviation, units, 50, 100);
                    break;
                case report::system::FrequencyLeft:
                    changed = step(s_.frequencyLeft, units, -1, 300);
                    break;
                case report::system::FrequencyRight:
                    changed = step(s_.frequencyRight, units, -1, 300);
                    break;
                case report::system::RxDelay: {
                    // RX delay is the low six bits of txControlWord; a change also re-sends the
                    // main-screen word that carries it.
                    int32_t d = int32_t(s_.txControlWord & 63);
                    changed = step(d, units, 0, 63);
                    s_.txControlWord = (s_.txControlWord & ~63u) | uint32_t(d);
                    if (changed) pushMain({report::TxControlWord});
                    break;
                }
                case report::system::Pep:
                    changed = step(s_.pep, units, 0, 1000);
                    break;
                case report::system::RfOutputDelay:
                    changed = step(s_.rfOutputDelay, units, 0, 255);
                    break;
                case report::system::RfRiseTime:
                    changed = step(s_.rfRiseTime, units, 0, 100);
                    break;
                case report::system::SsbShift:
                    changed = step(s_.ssbShift, units, 0, 100);
                    break;
                case report::system::MikeRing:
                case report::system::KeyTip:
                case report::system::KeyRing:
                case report::system::Limiter: {
                    // Limiter uses bits 20..21; MikeRing starts at bit 22 and each following row
                    // starts two bits higher, so with KeyTip and KeyRing numbered right after
                    // MikeRing they use bits 24 and 26.
                    const int from =
                        row == report::system::Limiter ? 20 : 22 + 2 * (row - report::system::MikeRing);
                    int32_t v = int32_t(wordField(s_.settingsWord, from, 2));
                    changed = step(v, units, 0, 3);
                    s_.settingsWord = withField(s_.settingsWord, from, 2, uint32_t(v));
                    break;
                }
                case report::system::Baudrate:
                    changed = step(s_.baudIndex, units, 0, 3);
                    break;
                case report::system::Gps:
                    // GPS standby flips on any turn, and position and altitude are re-reported
                    // with it.
                    s_.gpsStandby = !s_.gpsStandby;
                    changed = true;
                    pushMain({report::Position, report::Altitude});
                    break;
                case report::system::Vnq6Serial: {
                    // Stepped as int32 and narrowed back to uint16; the clamp to 0..65535 keeps
                    // the narrowing exact.
                    int32_t v = s_.vnq6Serial;
                    changed = step(v, units, 0, 65535);
                    s_.vnq6Serial = uint16_t(v);
                    break;
                }
            }
            if (!changed) return;
            pushPage(page::System, row);
            // Changing either the left or the right frequency also re-sends the other row.
            if (row == report::system::FrequencyLeft || row == report::system::FrequencyRight)
                pushPage(page::System, row == report::system::FrequencyLeft ? report::system::FrequencyRight
                                                                            : report::system::FrequencyLeft);
            return;
        }
        case page::Undo:
            // The choice ranges over 1..number of levels, or is held at 0 when there are none. For
            // example, with 3 levels and choice 1, units +5 gives 3.
            if (step(s_.undoChoice, units, s_.undo.empty() ? 0 : 1, int(s_.undo.size())))
                pushPage(page::Undo, report::undo::Level);
            return;
        case page::Microphone: {
            // Both tables are indexed by row and are used only for rows Bias..Highpass.
            static const int32_t lo[] = {0, 0, 0, 0, -20, -83, 0, 0, 0, 0};
            static const int32_t hi[] = {0, 1, 100, 100, 20, 0, 7, 0, 0, 3};
            // The VOX level, in the shared settings word.
            if (row == report::mike::VoxLevel) {
                // VOX level is bits 8..11 of settingsWord.
                int32_t n = int32_t(wordField(s_.settingsWord, 8, 4));
                if (!step(n, units, 0, 15)) return;
                s_.settingsWord = withField(s_.settingsWord, 8, 4, uint32_t(n));
                pushPage(page::Microphone, report::mike::VoxLevel);
                return;
            }
            // The bandwidth of the current mode's group; CW has none to change.
            if (row == report::mike::Bandwidth) {
                // A negative group has no bandwidth. Group 0 steps within 0..3 and the other
                // groups within 0..7, each kept separately in mikeBandwidth.
                const int group = microphoneBandwidthGroup(s_.demod);
                if (group < 0 || !step(s_.mikeBandwidth[size_t(group)], units, 0, group == 0 ? 3 : 7)) return;
                pushPage(page::Microphone, report::mike::Bandwidth);
                return;
            }
            if (row < report::mike::Bias || row > report::mike::Highpass) return;
            if (step(s_.mike[size_t(row)], units, lo[row], hi[row])) pushPage(page::Microphone, row);
            return;
        }
        // memoryTop is clamped so that a full window of kMemoryRows stays inside kMemoryChannels;
        // a move re-sends every visible row.
        case page::Memory: {
            // The knob scrolls the memory list.
            if (step(s_.memoryTop, units, 0, kMemoryChannels - kMemoryRows)) memoryRows();
            return;
        }
        case page::WiFi:
            if (row == report::wifi::Channel && step(s_.wifiPending, units, 1, 13))
                pushPage(page::WiFi, report::wifi::Channel);
            return;
        // One scroll item is queued per unit of abs(units), each pushed with coalescing off.
        case page::Recorder:
            // The recorder list scrolls: 0 towards the end, anything else towards the start.
            for (int i = 0; i < std::abs(units); ++i)
                push(parameterItem(report::recorder::Scroll, page::Recorder, {units > 0 ? 0u : 1u}), false);
            return;
        case page::DAB:
            dabStepEnsemble(units);
            return;
        default:
            return;
    }
}

void DeviceModel::memoryRows() {
    // Queues one report for each visible memory row, 0..kMemoryRows-1.
    for (int row = 0; row < kMemoryRows; ++row) push(pageReport(page::Memory, row));
}

// Dispatches a key on the memory page. Branches that only edit the typed entry fall through to
// queue page row 0. Branches that tune, store, clear, close or start a search return early and
// queue their own reports.
void DeviceModel::memoryKey(uint16_t code) {
    // The keypad's own codes, and a touch on a row that recalls it (memoryTouchButton's kind 0).
    enum : uint16_t { kBack = 12, kComma = 13, kRecall = 10 };
    if (code <= 9) {
        // The entry holds at most 11 characters, comma included; further digits are ignored.
        if (s_.entry.size() < 11) s_.entry.push_back(char('0' + code));
    } else if (code == kBack) {
        // Back on an empty entry clears the minus sign instead of deleting a character.
        if (!s_.entry.empty())
            s_.entry.pop_back();
        else
            s_.entryNegative = false;
    } else if (code == kComma) {
        // ", ±": a decimal comma; pressed again when there is one, it changes the sign.
        if (s_.entry.find(',') == std::string::npos && s_.entry.size() < 11)
            s_.entry.push_back(',');
        else
            s_.entryNegative = !s_.entryNegative;
    } else if (code == button::MemoryKhzOk || code == button::MemoryOk) {
        // With an empty entry nothing is tuned, but MemoryOk still closes the page.
        if (!s_.entry.empty()) enterDirect(10'000);
        if (code == button::MemoryOk) closePage(page::Memory);
        return;
    } else if (code == button::MemoryMhzOk) {
        if (!s_.entry.empty()) enterDirect(10'000'000);
        return;
    } else if (code == button::MemoryEscape) {
        // Escape clears typed text first; only a press with an empty entry closes the page.
        if (s_.entry.empty()) closePage(page::Memory);
        s_.entry.clear();
        s_.entryNegative = false;
    } else if (code == button::MemoryDiscoverDab) {
        s_.entry.clear();
        closePage(page::Memory);
        dabSearch();
        return;
    } else if (code == button::MemoryFieldTouch) {  // stores the tuning in the selected row
        // The selected channel is window top plus row; the current frequency, mode and bandwidth
        // code overwrite it.
        auto& m = s_.memory[size_t(s_.memoryTop + s_.memoryRow)];
        m = {true, s_.frequency, s_.demod, s_.bandwidthCode};
        push(pageReport(page::Memory, s_.memoryRow));
        return;
    } else if (code == kRecall || (code & 0xFF) == 0x18 || (code & 0xFF) == 0x19) {
        // Codes with low byte 0x18 (recall) or 0x19 (clear) carry the row in the high byte, capped
        // at the last visible row. For example, 0x0318 recalls row 3 when kMemoryRows exceeds 3.
        // kRecall uses the selected row instead.
        int row = (code & 0xFF) == 0x18 || (code & 0xFF) == 0x19 ? std::min(code >> 8, kMemoryRows - 1)
                                                                 : s_.memoryRow;
        auto& m = s_.memory[size_t(s_.memoryTop + row)];
        if ((code & 0xFF) == 0x19) {  // the "C" column clears the channel
            m.used = false;
            push(pageReport(page::Memory, row));
            return;
        }
        // An unused channel does nothing. For a used one, beginJump runs first so the undo
        // snapshot keeps the tuning from before the recall. The stored bandwidth code is clamped
        // to the range of the new mode.
        if (m.used) {
            beginJump();
            if (m.demod != s_.demod) setDemod(m.demod);
            s_.bandwidthCode = std::clamp(m.bandwidthCode, 0, bandwidthCodeCount(s_.demod) - 1);
            pushMain({report::Bandwidth});
            tuneTo(m.frequency, false);
        }
        return;
    } else {
        return;
    }
    push(pageReport(page::Memory, 0));
}

// Converts the entry to frequency units of 0.1 Hz: 10,000 per kHz and 10,000,000 per MHz. For
// example, "145,5" with MHz gives 145 × 10^7 + 5 × 10^6 = 1,455,000,000. Fraction digits finer
// than one unit are dropped once scale reaches 0.
void DeviceModel::enterDirect(int32_t multiplier) {
    // The typed number in kHz or MHz, with an optional decimal comma.
    std::string whole = s_.entry, frac;
    if (auto comma = whole.find(','); comma != std::string::npos) {
        frac = whole.substr(comma + 1);
        whole.resize(comma);
    }
    int64_t value = 0;
    // At most 11 digits times 10^7 stays below 10^18, so the int64 sum cannot overflow.
    for (char c : whole) value = value * 10 + (c - '0');
    int64_t f = value * multiplier;
    int64_t scale = multiplier;
    for (char c : frac) {
        scale /= 10;
        if (scale == 0) break;
        f += (c - '0') * scale;
    }
    if (s_.entryNegative) f = -f;
    s_.entry.clear();
    s_.entryNegative = false;
    // The entry is cleared and row 0 re-sent even when the value is out of range and no tuning
    // follows.
    push(pageReport(page::Memory, 0));
    // Only values from 100,000 to 2,000,000,000 (10 kHz to 200 MHz) tune, and this is the one
    // caller that passes remember = true.
    if (f >= 100'000 && f <= 2'000'000'000) tuneTo(int32_t(f), true);
}

void DeviceModel::beginJump() {
    // Retuning the receiver by a jump ends DAB reception; fine tuning with the knob does not.
    if (s_.dabOpen) closePage(page::DAB);
    rememberUndo();
}

// Records the current tuning as an undo level unless it equals the newest level. Beyond
// kUndoLevels the oldest level is dropped, and the main-screen undo level is reported.
void DeviceModel::rememberUndo() {
    TuneSnapshot now{s_.frequency, s_.demod, s_.bandwidthCode};
    if (!s_.undo.empty()) {
        const auto& last = s_.undo.back();
        if (last.frequency == now.frequency && last.demod == now.demod &&
            last.bandwidthCode == now.bandwidthCode)
            return;
    }
    s_.undo.push_back(now);
    if (s_.undo.size() > size_t(kUndoLevels)) s_.undo.erase(s_.undo.begin());
    pushMain({report::UndoLevel});
}

void DeviceModel::undoApply() {
    // undoChoice counts back from the newest level, with 1 meaning the most recent. For example,
    // with 4 levels and choice 2, levels[2] is restored, and it and every newer level are removed,
    // leaving 2.
    if (s_.undoChoice < 1 || s_.undoChoice > int(s_.undo.size())) return;
    TuneSnapshot back = s_.undo[s_.undo.size() - size_t(s_.undoChoice)];
    s_.undo.resize(s_.undo.size() - size_t(s_.undoChoice));
    if (back.demod != s_.demod) setDemod(back.demod);
    s_.bandwidthCode = std::clamp(back.bandwidthCode, 0, bandwidthCodeCount(s_.demod) - 1);
    pushMain({report::Bandwidth});
    tuneTo(back.frequency, false);
    // The choice resets to 1, or to 0 when no levels remain, so it stays inside the range the Undo
    // page knob allows.
    s_.undoChoice = s_.undo.empty() ? 0 : 1;
    pushMain({report::UndoLevel});
    pushPage(page::Undo, report::undo::Level);
}

const Station* DeviceModel::tunedBroadcast() const {
    if (s_.demod != kFmW) return nullptr;
    // The frequency is kept in tenths of Hz, so dividing by 10 gives Hz. The first named wide-FM
    // station within 50 kHz, in band-plan order, is returned.
    double f = s_.frequency / 10.0;
    for (const auto& st : bands_.stations())
        if (st.emission == Emission::FmWide && std::abs(double(st.frequencyHz) - f) < 50'000 &&
            !st.name.empty())
            return &st;
    return nullptr;
}

}  // namespace kv::sim
