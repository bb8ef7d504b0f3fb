// The simulated receiver's settings logic: commands in, state changes, report items out.
// No sockets and no clock of its own: the server feeds it commands and a tick per frame, and takes the
// queued report items for the frame builder.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "sim/band_plan.h"
#include "sim/command_parser.h"
#include "sim/device_state.h"
#include "sim/report_items.h"

namespace kv::sim {

// What the loop-antenna rotator last told the receiver.
struct AntennaStatus {
    bool present = false;
    bool on = false;
    int position = 0;  // 1..232
    int currentMa = 0;
    uint32_t address = 0;  // IPv4, network byte order as it lies in memory (127.0.0.1 -> 0x0100007F)
    int version = 0x13;
    uint32_t statusRequests = 0;  // rises by one for every status request the rotator received
    bool operator==(const AntennaStatus&) const = default;
};

// What the receiver measures in its passband this frame.
struct Measurements {
    double levelDbm = -127.0;
    int modulation = 0;  // 0..63
};

class DeviceModel {
  public:
    explicit DeviceModel(uint32_t seed = 1);

    // A new connection: the whole state is queued (main screen, every page, identification).
    void startSession();
    // A bare receiver tells nothing of its state by itself: a new connection queues only the main-screen
    // reports `announced` (in that order), and no measurement, clock, text or antenna report follows on
    // its own. Commands are answered as always.
    void setBare(std::vector<int> announced);
    bool bare() const { return bare_; }
    void apply(const Command& command);
    // The receiver changes a setting by itself and reports it: waterfall speed (report 13) or spectrum
    // display rate (0 .. 3, the setup row that carries the settings word).
    void changeWaterfallSpeed(int32_t speed);
    void changeDisplayRate(int rate);
    // Once per frame, with the time since the receiver started (seconds).
    void tick(double seconds, const Measurements& measured, const AntennaStatus* antenna);

    std::deque<ReportItem>& reports() { return reports_; }
    const DeviceState& state() const { return s_; }
    DeviceState& state() { return s_; }
    const BandPlan& bands() const { return bands_; }

    // Report items for one main-screen report number or one page row, from the current state.
    ReportItem mainReport(int number) const;
    ReportItem pageReport(int page, int type) const;

    // The FM broadcast station the receiver is tuned to (for its texts), or null.
    const Station* tunedBroadcast() const;
    // The DAB programme playing while the DAB page is open, or null.
    const DabProgramme* dabProgramme() const;

  private:
    static constexpr size_t kMaxQueuedReports = 4096;
    ReportItem mainReportValues(int number) const;
    void queueWholeState();
    void push(ReportItem item, bool coalesce = true);
    void pushMain(std::initializer_list<int> numbers);
    void pushPage(int page, int type) { push(pageReport(page, type)); }
    void pushPageValues(int page);

    void record(const Command& c);
    void button(uint16_t code);
    void selection(const Command& c);
    void knob(int count);
    void adjustMain(int tag, int units);
    void adjustPage(int page, int row, int units);
    void tuneTo(int32_t frequency, bool remember);
    void setDemod(uint8_t demod);
    void openPage(int page);
    void closePage(int page);
    void toggleTune();

    // Pages with their own logic.
    void memoryKey(uint16_t code);
    void memoryRows();
    void enterDirect(int32_t multiplier);
    void beginJump();
    void rememberUndo();
    void undoApply();
    void dabSearch();
    void dabSearchTick(double seconds);
    void dabSelect(int row);
    void dabStepEnsemble(int units);
    void dabRows();
    // Moves the interface's list window `units` rows (positive: down) within the tuned ensemble's rows,
    // one scroll report per row.
    void dabScroll(int units);
    // The interface's window after it shows "Programme n" (it keeps row n - 1 in view).
    void dabFollowSelection();
    std::vector<int> dabEnsembleRows() const;
    std::vector<std::string> dabChannels() const;
    std::string dabEditText() const;
    void slideshow(double seconds);

    DeviceState s_;
    BandPlan bands_;
    bool bare_ = false;
    std::vector<int> announced_;
    std::deque<ReportItem> reports_;
    uint32_t seed_;

    // What was last reported of the measured and periodic values.
    int lastLevel_ = 1 << 30;
    int lastModulation_ = -1;
    int lastClockSecond_ = -1;
    const Station* lastBroadcast_ = nullptr;
    bool antennaKnown_ = false;
    AntennaStatus lastAntenna_{};
    int antennaPosition_ = 1;
    double lastSlide_ = -1e9;
    double dabSearchNext_ = 0.0;
    int slideCount_ = 0;
    double now_ = 0.0;
};

}  // namespace kv::sim
