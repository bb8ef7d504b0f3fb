// The receiver's page reports read through the interface's own row texts: for every row of the Setup,
// System and Microphone pages the knob turns the row in the receiver, and what the interface shows must
// follow the receiver's setting (a new text for every new setting, the same text for the same setting),
// while no other row changes and the settings word that several rows share keeps every other part.
#include <gtest/gtest.h>

#include <QLocale>
#include <functional>
#include <map>

#include "dialogs/row_texts.h"
#include "sim/device_model.h"

namespace kv::sim {
namespace {

// The receiver's own value of a row, as the receiver keeps it.
using Setting = std::function<int64_t(const DeviceState&)>;

// Reads `count` bits of `word` from bit `from` through wordField, so rows sharing a word are
// compared by their own bits only.
int64_t field(uint32_t word, int from, int count) { return wordField(word, from, count); }

// For pages 1, 2 and 4, row by row, this says how to read the row's setting from the receiver
// state; turnEveryRow compares these values with the interface's texts.
const std::map<int, std::map<int, Setting>>& settings() {
    static const std::map<int, std::map<int, Setting>> table = {
        {1,
         {{0, [](const DeviceState& s) { return int64_t(s.wheelThreshold); }},
          {1, [](const DeviceState& s) { return field(s.optionFlags, 4, 1); }},
          {2, [](const DeviceState& s) { return field(s.optionFlags, s.agcAutoBit & 31, 1); }},
          {3,
           [](const DeviceState& s) {
               // Field values 0 and 1 both read as 0 here, so the texts shown for them must agree.
               return field(s.optionFlags, 6, 2) >= 2 ? field(s.optionFlags, 6, 2) : 0;
           }},
          {4, [](const DeviceState& s) { return int64_t(s.audioLowPass); }},
          {5, [](const DeviceState& s) { return int64_t(s.audioHighPass); }},
          {6, [](const DeviceState& s) { return int64_t(s.impedance); }},
          {7, [](const DeviceState& s) { return int64_t(s.audioResolution); }},
          {8, [](const DeviceState& s) { return int64_t(s.rfFilterBand); }},
          {9, [](const DeviceState& s) { return int64_t(s.loudspeakerMode); }},
          {10, [](const DeviceState& s) { return field(s.settingsWord, 4, 4); }},
          {11, [](const DeviceState& s) { return field(s.settingsWord, 29, 2); }},
          {12, [](const DeviceState& s) { return field(s.settingsWord, 31, 1); }},
          {13, [](const DeviceState& s) { return int64_t(s.touchAction); }}}},
        {2,
         {{0, [](const DeviceState& s) { return int64_t(s.oscCalibration); }},
          {1, [](const DeviceState& s) { return int64_t(s.calibrationLevel); }},
          {2, [](const DeviceState& s) { return int64_t(s.afLevel); }},
          {3,
           [](const DeviceState& s) {
               // One row, two settings: the narrow deviation in kFmN and the wide one in every
               // other mode.
               return int64_t(s.demod == kFmN ? s.fmNarrowDeviation : s.fmWideDeviation);
           }},
          {4, [](const DeviceState& s) { return int64_t(s.frequencyLeft); }},
          {5, [](const DeviceState& s) { return int64_t(s.frequencyRight); }},
          {6, [](const DeviceState& s) { return field(s.txControlWord, 0, 6); }},
          {7, [](const DeviceState& s) { return int64_t(s.pep); }},
          {8, [](const DeviceState& s) { return int64_t(s.rfOutputDelay); }},
          {9, [](const DeviceState& s) { return int64_t(s.rfRiseTime); }},
          {10, [](const DeviceState& s) { return int64_t(s.ssbShift); }},
          {11, [](const DeviceState& s) { return field(s.settingsWord, 22, 2); }},
          {12, [](const DeviceState& s) { return field(s.settingsWord, 24, 2); }},
          {13, [](const DeviceState& s) { return field(s.settingsWord, 26, 2); }},
          {14, [](const DeviceState& s) { return int64_t(s.baudIndex); }},
          {15, [](const DeviceState& s) { return field(s.settingsWord, 20, 2); }},
          {16, [](const DeviceState& s) { return int64_t(s.gpsStandby); }},
          {17, [](const DeviceState& s) { return int64_t(s.vnq6Serial); }}}},
        {4,
         {{1, [](const DeviceState& s) { return int64_t(s.mike[1]); }},
          {2, [](const DeviceState& s) { return int64_t(s.mike[2]); }},
          {3, [](const DeviceState& s) { return int64_t(s.mike[3]); }},
          {4, [](const DeviceState& s) { return int64_t(s.mike[4]); }},
          {5, [](const DeviceState& s) { return int64_t(s.mike[5]); }},
          {6, [](const DeviceState& s) { return int64_t(s.mike[6]); }},
          {7, [](const DeviceState& s) { return field(s.settingsWord, 8, 4); }},
          {8,
           [](const DeviceState& s) {
               // A negative group means the mode has no microphone bandwidth; every such state
               // reads as -1, one and the same setting.
               const int group = microphoneBandwidthGroup(s.demod);
               return group < 0 ? -1 : int64_t(s.mikeBandwidth[size_t(group)]);
           }},
          {9, [](const DeviceState& s) { return int64_t(s.mike[9]); }}}},
    };
    return table;
}

// Open keys by page, matching the device model tests; pages 0 and 3 hold 0 and are never opened
// here.
constexpr uint16_t kOpenKey[] = {0, 2829, 3085, 0, 3597};

// The interface's side: the receiver state the rows store into and the text of every row.
struct Interface {
    // Filled from the reports by the row decoders, as the interface fills it.
    TReceiverState state;
    NumberFormat numbers{QLocale::c()};
    // The latest text of each row, by page and row.
    std::map<std::pair<int, int>, QString> text;

    // Applies the page reports among `items`; returns the rows that got one.
    std::vector<std::pair<int, int>> apply(const std::deque<ReportItem>& items) {
        std::vector<std::pair<int, int>> rows;
        for (const ReportItem& item : items) {
            // Page reports are items of at least two words whose first word has low byte 0xF5.
            // Bits 8-15 of that word give the row and bits 16-23 the page, and word 1 is the
            // value, read as signed.
            if (item.size() < 2 || (item[0] & 0xFF) != 0xF5) continue;
            const int type = int(item[0] >> 8 & 0xFF), page = int(item[0] >> 16 & 0xFF);
            const int32_t value = int32_t(item[1]);
            std::optional<QString> t;
            if (page == 1) t = rowtext::applySetupReport(state, type, value, numbers);
            if (page == 2) t = rowtext::applySystemReport(state, type, value, numbers);
            if (page == 4) t = rowtext::applyMicrophoneReport(state, type, value, numbers);
            // Main report 1 updates the demodulator, so rows whose reading depends on the mode are
            // decoded for the current mode.
            if (page == 0 && type == 1) state.Demodulator = uint8_t(value);
            // Items no decoder answers for change no text and are not returned.
            if (!t) continue;
            text[{page, type}] = *t;
            rows.emplace_back(page, type);
        }
        return rows;
    }
};

struct Rig {
    DeviceModel model{3};
    Interface ui;

    explicit Rig(uint8_t demod) {
        // The mode is set before the session starts, so the session's reports already reflect it.
        model.state().demod = demod;
        model.startSession();
        // These two values go straight into the interface state before the session's reports are
        // decoded.
        ui.state.AgcAutoBit = model.state().agcAutoBit;
        ui.state.TxFrequency = model.state().txFrequency;
        ui.apply(drain());
    }
    std::deque<ReportItem> drain() {
        std::deque<ReportItem> items;
        // Swapping leaves the model's queue empty, so the next drain holds only what came after.
        items.swap(model.reports());
        return items;
    }
    // Builds the Command by hand from the arguments and applies it, bypassing the parser.
    void command(Command::Kind kind, uint8_t code, uint8_t page, int32_t value = 0, uint16_t button = 0) {
        Command c;
        c.kind = kind;
        c.code = code;
        c.page = page;
        c.value = value;
        c.button = button;
        model.apply(c);
    }
};

void turnEveryRow(uint8_t demod, const std::vector<int>& pages) {
    for (int page : pages) {
        // Every row runs in a fresh Rig, so no row starts from a setting that another row left.
        for (const auto& [row, setting] : settings().at(page)) {
            SCOPED_TRACE(testing::Message() << "mode " << int(demod) << ", page " << page << ", row " << row);
            Rig r(demod);
            r.command(Command::Kind::Button, 0, 0, 0, kOpenKey[page]);
            r.command(Command::Kind::Selection, uint8_t(row), uint8_t(page));
            r.ui.apply(r.drain());
            // By now the row must have a text, from the session start or from the selection.
            ASSERT_TRUE(r.ui.text.count({page, row})) << "the row was never reported";
            // The two maps run both ways between settings and texts; together they require one
            // text per setting and one setting per text.
            std::map<int64_t, QString> textOf;
            std::map<QString, int64_t> settingOf;
            int64_t before = setting(r.model.state());
            textOf[before] = r.ui.text[{page, row}];
            settingOf[r.ui.text[{page, row}]] = before;
            // Up three notches, down five, up two: every step of the way and back.
            for (int notch : {1, 1, 1, -1, -1, -1, -1, -1, 1, 1}) {
                // A copy of every row's text before the step, used afterwards to show that only
                // this row changed.
                const auto others = r.ui.text;
                // Two knob counts make one notch.
                r.command(Command::Kind::KnobStep, 0, 0, 2 * notch);
                const auto reported = r.ui.apply(r.drain());
                const int64_t now = setting(r.model.state());
                const QString shown = r.ui.text[{page, row}];
                // A report is required only when the setting changed; a step at a limit may stay
                // silent.
                if (now != before) {
                    EXPECT_NE(std::find(reported.begin(), reported.end(), std::pair{page, row}),
                              reported.end())
                        << "the receiver changed the setting to " << now << " without reporting it";
                }
                if (textOf.count(now)) {
                    EXPECT_EQ(shown, textOf[now]) << "setting " << now << " shown differently";
                } else {
                    // A text not seen before must not already belong to another setting.
                    EXPECT_FALSE(settingOf.count(shown)) << "settings " << settingOf[shown] << " and " << now
                                                         << " both show " << shown.toStdString();
                    textOf[now] = shown;
                    settingOf[shown] = now;
                }
                for (const auto& [key, old] : others) {
                    if (key == std::pair{page, row}) continue;
                    EXPECT_EQ(r.ui.text[key], old)
                        << "row " << key.second << " of page " << key.first << " changed";
                }
                // Every report of the shared settings word carries all of it (the baud rate row its own
                // bits 26-27).
                const uint32_t mask = ~(3u << 26);
                EXPECT_EQ(r.ui.state.SettingsWord & mask, r.model.state().settingsWord & mask);
                before = now;
            }
            // Across the ten notches, at least two distinct settings must have been seen.
            EXPECT_GE(textOf.size(), 2u) << "the knob never changed the setting";
        }
    }
}

// Every row of pages 1, 2 and 4, in LSB.
TEST(PageRowsDecode, EveryRowFollowsTheReceiverInLsb) { turnEveryRow(kLsb, {1, 2, 4}); }

// The rows whose reading depends on the mode: the deviation and the microphone bandwidth.
TEST(PageRowsDecode, ModeDependentRowsInEveryBandwidthGroup) {
    // Pages 2 and 4, which hold the mode-dependent rows, once in each of these five modes.
    for (uint8_t demod : {kDsb, kFmN, kFmW, kUsbq, kDigi}) turnEveryRow(demod, {2, 4});
}

}  // namespace
}  // namespace kv::sim
