/*
 * Holds the simulated receiver's state (s_) and turns decoded commands into changes to it. apply
 * routes each command to record, button, selection, knob or the setting handlers. Each change
 * queues report items describing the new values in reports_, through push, which can replace a
 * waiting report with a newer value and falls back to a full state dump when the queue is full.
 * startSession sets the last-sent trackers to values no real reading can match and queues
 * everything again. The DAB functions, defined in device_dab.cpp, share s_ and the same report
 * queue.
 */
#include "sim/device_model.h"

#include <algorithm>
#include <cmath>

namespace kv::sim {

namespace {
constexpr int32_t kMinFrequency = 100'000;        // 10 kHz
constexpr int32_t kMaxFrequency = 2'000'000'000;  // 200 MHz
constexpr int kAntennaPositions = 232;

// The clamp works in 64 bits before narrowing, so a sum such as a frequency plus a large step or
// delta cannot wrap before it is limited.
int32_t clampFrequency(int64_t f) { return int32_t(std::clamp<int64_t>(f, kMinFrequency, kMaxFrequency)); }
}  // namespace

DeviceModel::DeviceModel(uint32_t seed) : bands_(seed), seed_(seed) {
    // Gives serial numbers from 40 to 939.
    s_.serialNumber = uint16_t(40 + seed % 900);
    // A few channels stored at the factory.
    const std::pair<int32_t, uint8_t> preset[] = {
        {1'980'000, kSync},  {60'700'000, kSync},   {71'500'000, kLsb}, {50'000'000, kDsb},
        {893'000'000, kFmW}, {1'001'000'000, kFmW}, {140'600'000, kCw}};
    for (size_t i = 0; i < std::size(preset); ++i) {
        auto& m = s_.memory[i];
        m.used = true;
        m.frequency = preset[i].first;
        m.demod = preset[i].second;
        // The wide FM presets get bandwidth code 6, the same value setDemod forces for that mode;
        // the others get 2.
        m.bandwidthCode = preset[i].second == kFmW ? 6 : 2;
    }
}

void DeviceModel::push(ReportItem item, bool coalesce) {
    // Only parameter items can be merged. A waiting item counts as the same report when the low 24
    // bits of its first word match and it has the same length. It is overwritten where it stands,
    // so its place in the queue is kept.
    if (coalesce && !item.empty() && (item[0] & 0xFF) == proto::kItemParameter) {
        // A newer value of the same report replaces one still waiting to be sent.
        for (auto& waiting : reports_) {
            if (!waiting.empty() && (waiting[0] & 0x00FFFFFF) == (item[0] & 0x00FFFFFF) &&
                waiting.size() == item.size()) {
                waiting = std::move(item);
                return;
            }
        }
    }
    if (reports_.size() >= kMaxQueuedReports) {
        // The interface is not taking reports as fast as commands arrive: instead of queueing without
        // end, start over from the current state, which says everything the queue would have said.
        queueWholeState();
        // The item itself is not queued. The full dump rebuilds the main and page reports from s_,
        // which already holds any state change behind this item.
        return;
    }
    reports_.push_back(std::move(item));
}

void DeviceModel::pushMain(std::initializer_list<int> numbers) {
    for (int n : numbers) push(mainReport(n));
}

void DeviceModel::startSession() {
    // These values cannot match any real reading, so the first level, modulation and clock update
    // of the session is always sent.
    lastLevel_ = 1 << 30;
    lastModulation_ = -1;
    lastClockSecond_ = -1;
    lastBroadcast_ = nullptr;
    antennaKnown_ = false;
    if (bare_) {
        reports_.clear();
        // In bare mode the queue holds only the main reports listed in setBare, not the full
        // state.
        for (int n : announced_) push(mainReport(n));
        return;
    }
    queueWholeState();
}

void DeviceModel::changeWaterfallSpeed(int32_t speed) {
    s_.waterfallSpeed = speed;
    pushMain({report::WaterfallSpeed});
}

void DeviceModel::changeDisplayRate(int rate) {
    // The display rate takes bits 29 and 30 of settingsWord, and the other bits are kept. Rate 2
    // sets bit 30 and clears bit 29; only the low two bits of rate are used.
    s_.settingsWord = (s_.settingsWord & ~(3u << 29)) | uint32_t(rate & 3) << 29;
    pushPage(page::Setup, report::setup::DisplayRate);
}

void DeviceModel::setBare(std::vector<int> announced) {
    bare_ = true;
    announced_ = std::move(announced);
}

void DeviceModel::queueWholeState() {
    reports_.clear();
    // Runs through the main report numbers in order from Frequency to NoiseBlankerLamp, skipping
    // those that do not exist and the broadcast texts.
    for (int n = report::Frequency; n <= report::NoiseBlankerLamp; ++n) {
        if (n == 29 || n == 30 || n == 31 || n == 37 || n == 38) continue;  // no such report
        // Broadcast texts follow the tuning (tick).
        if (n == report::ProgrammeType || n == report::ProgrammeIdentification || n == report::RadioText)
            continue;
        push(mainReport(n));
    }
    for (int page : {page::Setup, page::System, page::Undo, page::Microphone, page::Memory, page::WiFi,
                     page::Recorder, page::DAB})
        pushPageValues(page);
    // Pushed after the page values and before the page-open items, since the identification report
    // closes pages on the interface. Moving it later would leave the interface showing no open
    // page.
    push(identificationItem(s_.bridgeVersion, s_.serialNumber, s_.versions));
    // The identification report closes every page on the interface; say again what is open here.
    if (s_.openPage) push(pageOpenItem(uint8_t(s_.openPage)), false);
    if (s_.dabOpen) push(pageOpenItem(page::DAB), false);
    // In tune mode the interface is told Tune is selected rather than the field that is stored.
    push(selectionItem(uint8_t(s_.tuneMode ? tag::Tune : s_.selectedField), page::Main), false);
    if (s_.antennaSelected) push(selectionItem(1, page::LoopAntenna), false);
    // No broadcast texts until the tuning finds some.
    push(parameterItem(report::ProgrammeType, page::Main, {0}));
    lastBroadcast_ = nullptr;
    antennaKnown_ = false;
}

void DeviceModel::apply(const Command& c) {
    switch (c.kind) {
        case Command::Kind::Record:
        case Command::Kind::ShortRecord:
            record(c);
            break;
        case Command::Kind::Button:
            button(c.button);
            break;
        case Command::Kind::Selection:
            selection(c);
            break;
        case Command::Kind::ShortSelection:
            // 0xC0 1 0x10: the knob turns the loop antenna; 0xC0 0 0x10: it no longer does.
            s_.antennaSelected = c.code != 0;
            // The selection is echoed back so the interface shows the new antenna state.
            push(selectionItem(c.code, page::LoopAntenna), false);
            break;
        case Command::Kind::KnobStep:
            knob(c.value);
            break;
        case Command::Kind::Setting:
            if (c.code == proto::kSettingAntenna) {
                s_.externalAntenna = c.value != 0;
            } else if (c.code == proto::kSettingSerial) {
                // The new serial number is shown on the System page, followed by the success
                // message.
                s_.vnq6Serial = uint16_t(c.value);
                pushPage(page::System, report::system::Vnq6Serial);
                // "Options set successfully!"
                push(parameterItem(report::OptionsResult, page::Main, {0}), false);
            }
            break;
        case Command::Kind::Single:
            if (c.code == proto::kWiFiSetAndClose) {  // Wi-Fi "Set + Close": the bridge takes the new channel
                // The pending channel chosen on the Wi-Fi page becomes the active one; WiFiClose
                // instead drops it.
                s_.wifiChannel = s_.wifiPending;
                pushPageValues(page::WiFi);
                closePage(page::WiFi);
            }
            // Hello and the update request change nothing here.
            break;
        default:
            break;
    }
}

void DeviceModel::record(const Command& c) {
    if (c.kind == Command::Kind::ShortRecord) {
        if (c.page == page::DAB) {
            // The short form's code byte is the list row. dabSelect ignores rows outside the tuned
            // ensemble.
            dabSelect(c.code);
            // The knob now moves the list's window, until another field is selected.
            s_.dabListKnob = s_.dabOpen;
        }
        return;
    }
    if (c.page == page::Microphone && c.code >= 10 && c.code <= 15) {  // microphone equaliser
        // Codes 10 to 15 map to equaliser bands 0 to 5, each clamped to 0..63.
        s_.equaliser[size_t(c.code - 10)] = std::clamp(c.value, 0, 63);
        pushPage(page::Microphone, c.code);
        return;
    }
    // On any other page, full records are ignored.
    if (c.page != page::Main) return;
    switch (c.code) {
        case report::Frequency:
            tuneTo(c.value, true);
            break;
        case report::Demodulator:
            if (std::find(kDemodulators.begin(), kDemodulators.end(), uint8_t(c.value)) !=
                kDemodulators.end()) {
                // A demodulator value not in kDemodulators is ignored. beginJump runs before the
                // change, so the state it sees is still the old one.
                beginJump();
                setDemod(uint8_t(c.value));
            }
            break;
        case report::Bandwidth:
            // The bandwidth code is limited to the codes the current demodulator has.
            s_.bandwidthCode = std::clamp(c.value, 0, bandwidthCodeCount(s_.demod) - 1);
            pushMain({report::Bandwidth, report::Passband});
            break;
        case report::HeadphoneVolume:
            s_.headphoneVolume = uint8_t(std::clamp(c.value, 0, 255));
            pushMain({report::HeadphoneVolume});
            break;
        case report::LoudspeakerVolume:
            s_.loudspeakerVolume = uint8_t(std::clamp(c.value, 0, 255));
            pushMain({report::LoudspeakerVolume});
            break;
        case report::AttGain:
            s_.attGain = uint8_t(std::clamp(c.value, 0, 255));
            pushMain({report::AttGain});
            break;
        case report::StepDigit:
            s_.stepDigit = std::clamp(c.value, 0, 6);
            pushMain({report::StepDigit});
            break;
        case report::Brightness:
            s_.brightness = uint8_t(std::clamp(c.value, 0, 100));
            pushMain({report::Brightness});
            break;
        case report::TuningStep:
            // Steps that are zero, negative or above 50,000,000 are ignored, and no report is
            // sent.
            if (c.value > 0 && c.value <= 50'000'000) {
                s_.tuningStep = c.value;
                pushMain({report::TuningStep});
            }
            break;
        case report::WaterfallHigh:
            s_.waterfallHigh = uint8_t(std::clamp(c.value, 0, 255));
            pushMain({report::WaterfallHigh});
            break;
        case report::WaterfallLow:
            s_.waterfallLow = uint8_t(std::clamp(c.value, 0, 255));
            pushMain({report::WaterfallLow});
            break;
        default:
            break;
    }
}

void DeviceModel::tuneTo(int32_t frequency, bool remember) {
    int32_t f = clampFrequency(frequency);
    // A request that lands on the current frequency after clamping does nothing: no beginJump call
    // and no reports.
    if (f == s_.frequency) return;
    if (remember) beginJump();
    int32_t delta = f - s_.frequency;
    s_.frequency = f;
    // In tune mode the transmit frequency moves by the same delta, so the split is kept. Example:
    // receive 7,000,000 with transmit 7,001,000, tuned to 7,010,000, moves transmit to 7,011,000.
    // Each frequency is clamped on its own, so the split can shrink at the limits.
    if (s_.tuneMode) s_.txFrequency = clampFrequency(int64_t(s_.txFrequency) + delta);
    pushMain({report::Frequency, report::Passband});
    if (s_.tuneMode) pushMain({report::TxFrequency});
}

void DeviceModel::setDemod(uint8_t demod) {
    s_.demod = demod;
    s_.bandwidthCode = std::clamp(s_.bandwidthCode, 0, bandwidthCodeCount(demod) - 1);
    // Wide FM always uses bandwidth code 6, whatever the clamp above gave.
    if (demod == kFmW) s_.bandwidthCode = 6;
    pushMain({report::Demodulator, report::Bandwidth, report::Passband});
    // The deviation row shows the narrow or the wide value; the microphone bandwidth row reads the new
    // mode's bits.
    pushPage(page::System, report::system::FmDeviation);
    pushPage(page::Microphone, report::mike::Bandwidth);
}

void DeviceModel::selection(const Command& c) {
    s_.antennaSelected = false;
    // Every selection hands the knob away from the loop antenna and the DAB list. The DAB controls
    // keep the knob only when the selection is on the DAB page.
    s_.dabKnob = c.page == page::DAB;
    s_.dabListKnob = false;
    if (c.page == page::Main) {
        if (c.code == tag::Tune) {
            s_.tuneMode = true;
            s_.selectedField = tag::EFreq1;
        } else {
            // Selecting the transmit frequency field keeps tune mode; any other main field ends
            // it.
            if (c.code != tag::EFreq2) s_.tuneMode = false;
            s_.selectedField = c.code;
        }
        // Any half-detent left from the previous field is dropped, so it cannot move the new
        // field.
        s_.knobRemainder = 0;
        push(selectionItem(c.code, page::Main), false);
        pushMain({report::TxFrequencyColour});
        return;
    }
    // Pages at kPageSlots or above are ignored.
    if (c.page < kPageSlots) {
        s_.pageSelection[c.page] = c.code;
        s_.knobRemainder = 0;
        if (c.page == page::Memory) {
            // The memory page's selection is also its current row, kept within the rows that
            // exist.
            s_.memoryRow = std::clamp<int>(c.code, 0, kMemoryRows - 1);
        }
        push(selectionItem(c.code, c.page), false);
    }
}

void DeviceModel::toggleTune() {
    s_.tuneMode = !s_.tuneMode;
    if (s_.tuneMode) s_.selectedField = tag::EFreq1;
    push(selectionItem(uint8_t(s_.tuneMode ? tag::Tune : s_.selectedField), page::Main), false);
    pushMain({report::TxFrequencyColour});
}

void DeviceModel::button(uint16_t code) {
    // While the memory page is open its keypad owns the small codes.
    if (s_.openPage == page::Memory) {
        // Every button code goes to the memory keypad, so none of the keys below work while that
        // page is open.
        memoryKey(code);
        return;
    }
    switch (code) {
        case button::B_Zero:
            // "Zero" puts the selected setting back to its centre: shift, notch and frequency offsets.
            switch (s_.selectedField) {
                case tag::EShift:
                    s_.shift = 0;
                    pushMain({report::Shift, report::Passband});
                    break;
                case tag::ENotchP:
                    s_.notchPosition = 0;
                    pushMain({report::NotchPosition, report::Passband});
                    break;
                case tag::EFreq2:
                    s_.txFrequency = s_.frequency;
                    pushMain({report::TxFrequency});
                    break;
                default: {
                    // Snaps to the nearest multiple of the tuning step, with halves rounded up.
                    // Example: step 1000 at 7,000,600 gives (7,000,600 + 500) / 1000 * 1000 =
                    // 7,001,000. tuneTo is called with remember false, so no jump is recorded.
                    int64_t step = std::max(1, s_.tuningStep);
                    int64_t snapped = (int64_t(s_.frequency) + step / 2) / step * step;
                    tuneTo(int32_t(snapped), false);
                    break;
                }
            }
            return;
        case button::B_Tune:
            toggleTune();
            return;
        case button::B_Filter:
            // Off -> Average -> Max Hold -> Min Hold -> Off (filter modes 1, 2, 3, 0).
            s_.spectrumFilterMode = uint8_t((s_.spectrumFilterMode + 1) & 3);
            pushMain({report::Passband, report::RefreshCode});
            return;
        case button::B_Stereo:
            // Toggles bit 5 (0x20) of the option flags.
            s_.optionFlags ^= 0x20;
            pushMain({report::OptionFlags});
            return;
        case button::B_Lock:
            // Toggles bit 29 of the transmit control word and reports it, the colour of the
            // transmit frequency, and the RX delay row on the System page.
            s_.txControlWord ^= 1u << 29;
            pushMain({report::TxControlWord, report::TxFrequencyColour});
            pushPage(page::System, report::system::RxDelay);
            return;
        case button::ENotchPDoubleTap:
            // The notch key switches the automatic notch on and off.
            s_.settingsWord ^= 1u << 28;
            // Turning the automatic notch on with a notch width of 0 sets the width to 100, so the
            // notch has a width to show.
            if (s_.settingsWord & (1u << 28) && s_.notchWidth == 0) s_.notchWidth = 100;
            pushPage(page::Setup, report::setup::FrequencyAuto);
            pushMain({report::AgcAuto, report::NotchWidth, report::NotchPosition, report::Passband});
            return;
        case button::B_Setup:
            openPage(page::Setup);
            return;
        case button::B_System:
            openPage(page::System);
            return;
        case button::EUndo:
            openPage(page::Undo);
            return;
        case button::B_Mike:
            openPage(page::Microphone);
            return;
        case button::B_WiFi:
            openPage(page::WiFi);
            return;
        case button::B_Memory:
            openPage(page::Memory);
            return;
        case button::B_Recorder:
            openPage(page::Recorder);
            return;
        case button::SetupExit:
            closePage(page::Setup);
            return;
        case button::SystemOk:
            closePage(page::System);
            return;
        case button::UndoOk:
            undoApply();
            closePage(page::Undo);
            return;
        case button::UndoButton1:
            closePage(page::Undo);
            return;
        case button::MikeExit:
            closePage(page::Microphone);
            return;
        case button::WiFiClose:
            s_.wifiPending = s_.wifiChannel;
            pushPage(page::WiFi, report::wifi::Channel);
            closePage(page::WiFi);
            return;
        case button::RecorderExit:
            if (s_.openPage == page::Recorder) closePage(page::Recorder);
            return;
        default:
            return;
    }
}

void DeviceModel::openPage(int page) {
    // The DAB page is tracked by its own flag, apart from openPage, so it can stay open while a
    // settings page opens and closes.
    if (page == page::DAB) {
        if (!s_.dabOpen) {
            s_.dabOpen = true;
            s_.dabTop = 0;
            s_.dabListKnob = false;
            push(pageOpenItem(page::DAB), false);
            pushPageValues(page::DAB);
        }
        return;
    }
    if (s_.openPage == page) return;
    // Only one settings page is open at a time; opening one first closes the other, with its close
    // report.
    if (s_.openPage) closePage(s_.openPage);
    s_.openPage = page;
    s_.knobRemainder = 0;
    // The Undo page starts on choice 1 when there is history to undo, and on 0 when there is none.
    if (page == page::Undo) s_.undoChoice = s_.undo.empty() ? 0 : 1;
    if (page == page::Memory) {
        s_.entry.clear();
        s_.entryNegative = false;
    }
    push(pageOpenItem(uint8_t(page)), false);
    pushPageValues(page);
    // The knob starts on the row that was selected last time.
    if (page != page::Undo && page != page::Recorder)
        push(selectionItem(uint8_t(s_.pageSelection[size_t(page)]), uint8_t(page)), false);
}

void DeviceModel::closePage(int page) {
    if (page == page::DAB) {
        if (s_.dabOpen) {
            s_.dabOpen = false;
            push(pageCloseItem(page::DAB), false);
        }
        return;
    }
    // A close for a page that is not open does nothing and sends no report.
    if (s_.openPage != page) return;
    s_.openPage = 0;
    push(pageCloseItem(uint8_t(page)), false);
}

void DeviceModel::knob(int count) {
    s_.knobRemainder += count;
    // The tuning knob sends two counts per detent; one detent is one step of the setting.
    int units = s_.knobRemainder / 2;
    s_.knobRemainder -= units * 2;
    if (units == 0) return;
    if (s_.antennaSelected) {
        int p = antennaPosition_ + units;
        // Positions run from 1 to 232 and wrap at both ends: 233 becomes 1, and 0 becomes 232.
        p = ((p - 1) % kAntennaPositions + kAntennaPositions) % kAntennaPositions + 1;
        antennaPosition_ = p;
        push(relayItem(uint32_t(p)), false);
        return;
    }
    // The order below decides who owns the knob: the antenna first, then an open settings page,
    // then the DAB list, then the DAB controls, and last the main fields.
    if (s_.openPage) {
        adjustPage(s_.openPage, s_.pageSelection[size_t(s_.openPage)], units);
        return;
    }
    if (s_.dabOpen && s_.dabListKnob) {
        dabScroll(units);
        return;
    }
    if (s_.dabOpen && s_.dabKnob) {
        adjustPage(page::DAB, 0, units);
        return;
    }
    adjustMain(s_.tuneMode ? tag::Tune : s_.selectedField, units);
}

namespace {
// One knob-adjustable main field: the selection tag, a pointer to the DeviceState member it
// changes, its limits and step per detent, and the report that shows it.
struct MainField {
    int tag;
    int32_t DeviceState::*member;
    int32_t min, max, step;
    int report;
};
constexpr MainField kMainFields[] = {
    {tag::EShift, &DeviceState::shift, -5000, 5000, 10, report::Shift},
    {tag::ENotchW, &DeviceState::notchWidth, 0, 990, 10, report::NotchWidth},
    {tag::ENotchP, &DeviceState::notchPosition, -19990, 19990, 10, report::NotchPosition},
    {tag::EAGCL, &DeviceState::agcLimit, 0, 280, 2, report::AgcLimit},
    {tag::EThresh, &DeviceState::rfThreshold, 0, 280, 2, report::RfThreshold},
    {tag::EDNR, &DeviceState::dnr, 0, 15, 1, report::DnrLevel},
    {tag::ELTop, &DeviceState::topLevel, 50, 250, 1, report::TopLevel},
    {tag::ESpan, &DeviceState::dbPerDivision, 1, 20, 1, report::DbPerDivision},
    {tag::ETime, &DeviceState::waterfallSpeed, 1, 64, 1, report::WaterfallSpeed},
    {tag::ESigB, &DeviceState::insideOpacity, 0, 100, 5, report::InsideOpacity},
    {tag::ESpecB, &DeviceState::outsideOpacity, 0, 100, 5, report::OutsideOpacity},
    {tag::EGridB, &DeviceState::gridOpacity, 0, 100, 5, report::GridOpacity},
    {tag::ENBP, &DeviceState::nbLevel, 0, 99, 1, report::NoiseBlankerLevel},
    {tag::ENBD, &DeviceState::nbDuration, 1, 255, 1, report::NoiseBlankerDuration},
    {tag::EHold, &DeviceState::agcHold, 0, 255, 1, report::AgcHold},
    {tag::EAttack, &DeviceState::agcAttack, 1, 255, 1, report::AgcAttack},
};
}  // namespace

void DeviceModel::adjustMain(int tag, int units) {
    switch (tag) {
        case tag::EFreq1:
        case tag::Tune: {
            int64_t step = std::max(1, s_.tuningStep);
            // Steps from the grid point at or below the current frequency. Example: step 1000 at
            // 7,000,600 gives base 7,000,000, so +1 lands on 7,001,000. For -1 the base first
            // moves up to 7,001,000, so the result is 7,000,000. Either way the first step lands
            // on the next grid point.
            int64_t base = int64_t(s_.frequency) / step * step;
            if (base != s_.frequency && units < 0) base += step;  // off the grid: the first step snaps
            tuneTo(clampFrequency(base + units * step), false);
            return;
        }
        case tag::EFreq2:
            s_.txFrequency = clampFrequency(int64_t(s_.txFrequency) + int64_t(units) * s_.tuningStep);
            pushMain({report::TxFrequency});
            return;
        case tag::EDemod: {
            auto it = std::find(kDemodulators.begin(), kDemodulators.end(), s_.demod);
            int i = it == kDemodulators.end() ? 0 : int(it - kDemodulators.begin());
            int n = int(kDemodulators.size());
            // The demodulator list wraps both ways. A demodulator not in the list counts as index
            // 0.
            setDemod(kDemodulators[size_t(((i + units) % n + n) % n)]);
            return;
        }
        case tag::EBW:
            s_.bandwidthCode = std::clamp(s_.bandwidthCode + units, 0, bandwidthCodeCount(s_.demod) - 1);
            pushMain({report::Bandwidth, report::Passband});
            return;
        case tag::EReso:
        case tag::EResoD:
            s_.resolutionIndex = std::clamp(s_.resolutionIndex + units, 0, int(kResolutionCodes.size()) - 1);
            pushMain({report::Resolution, report::Frequency, report::Passband});
            return;
        case tag::ERefresh:
            // While averaging, bits 9 to 13 of refreshCode hold the power of two of the factor,
            // kept to 0..7. Otherwise the low 9 bits hold a rate from 1 to 399. Either branch
            // leaves the other field as it is.
            if ((s_.spectrumFilterMode & 3) == 2) {  // averaging: the factor doubles per step
                int log2 = std::clamp(((s_.refreshCode >> 9) & 31) + units, 0, 7);
                s_.refreshCode = (s_.refreshCode & 0x1FF) | log2 << 9;
            } else {
                int r = std::clamp((s_.refreshCode & 0x1FF) + units, 1, 399);
                s_.refreshCode = (s_.refreshCode & ~0x1FF) | r;
            }
            pushMain({report::RefreshCode});
            return;
        case tag::ELBot:
            // This field runs backwards: turning the knob up lowers the dB per division.
            s_.dbPerDivision = std::clamp(s_.dbPerDivision - units, 1, 20);
            pushMain({report::DbPerDivision});
            return;
        case tag::EStepsRX: {
            auto it = std::find(kTuningSteps.begin(), kTuningSteps.end(), s_.tuningStep);
            // A tuning step that is not in kTuningSteps starts from index 2. The step digit is
            // then derived again from the chosen step.
            int i = it == kTuningSteps.end() ? 2 : int(it - kTuningSteps.begin());
            i = std::clamp(i + units, 0, int(kTuningSteps.size()) - 1);
            s_.tuningStep = kTuningSteps[size_t(i)];
            s_.stepDigit = stepDigitFor(s_.tuningStep);
            pushMain({report::TuningStep, report::StepDigit});
            return;
        }
        default:
            break;
    }
    for (const auto& f : kMainFields) {
        if (f.tag != tag) continue;
        int32_t& v = s_.*f.member;
        // Example for EShift at 4990 with 2 units: 4990 + 20 = 5010 is clamped to 5000. If the
        // clamp leaves the value unchanged, nothing is reported.
        int32_t next = std::clamp(v + units * f.step, f.min, f.max);
        if (next == v) return;
        v = next;
        pushMain({f.report});
        // The shift and notch fields move the passband, so it is reported again; the noise blanker
        // level also updates its lamp.
        if (tag == tag::EShift || tag == tag::ENotchW || tag == tag::ENotchP) pushMain({report::Passband});
        if (tag == tag::ENBP) pushMain({report::NoiseBlankerLamp});
        return;
    }
}

}  // namespace kv::sim
