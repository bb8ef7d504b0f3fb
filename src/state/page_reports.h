// Items of the report block that open and close the dialog pages, move the device's selection, identify
// the device, step the knob, and the relay of a report to the loop antenna.
#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hooks.h"
#include "state/main_screen_model.h"
#include "state/page_item_handler.h"
#include "state/page_reports_table.h"
#include "state/receiver_state.h"

namespace kv {

// What the reports change outside the receiver state and the model. Every hook is required by the program
// (its start-up check names an empty one); the handlers skip an empty hook, so that a test fills only some.
struct PageReportHooks {
    // Main-form controls: false disables every control placed directly on the main form except B_OFF,
    // SBLSP and SBKH and leaves the knob S_Geber usable; true enables every one of them.
    Required<void(bool enabled)> setMainControlsEnabled;
    Required<void(bool enabled)> setRecorderKeyEnabled;           // B_Recorder
    Required<void(int tag, bool focused)> setFieldFocus;          // focus on / off a main-screen field
    Required<void(int tag, const QString& style)> setFieldStyle;  // style of a main-screen field
    Required<void(bool visible)> setSyncSidebandVisible;          // LSYNCSB
    // Loop-antenna dialog: fills of the pointer end (S_Pitch) and the opposite end (S_Pitch1).
    Required<void(uint32_t pitch, uint32_t pitch1)> setAntennaDialFills;
    Required<void(const QString& text)> setDeviceLine;  // LWLANDevice
    Required<bool()> updateDialogVisible;
    // Adds an angle (radians) to the knob's drawn angle and to the last touch angle.
    Required<void(double radians)> turnKnob;
    // Maps a path on the unit's drives ("C:\ZELKO\Start.bat") to a real file.
    Required<std::optional<std::filesystem::path>(std::string_view dosPath)> mapPath;
    // Sends one datagram to the loop antenna; false when the send failed.
    Required<bool(const uint8_t* data, size_t size)> sendToAntenna;

    std::vector<std::string> missing() const {
        return missingHooks(
            "PageReportHooks",
            {KV_HOOK(setMainControlsEnabled), KV_HOOK(setRecorderKeyEnabled), KV_HOOK(setFieldFocus),
             KV_HOOK(setFieldStyle), KV_HOOK(setSyncSidebandVisible), KV_HOOK(setAntennaDialFills),
             KV_HOOK(setDeviceLine), KV_HOOK(updateDialogVisible), KV_HOOK(turnKnob), KV_HOOK(mapPath),
             KV_HOOK(sendToAntenna)});
    }
};

class PageReports : public PageItemHandler {
  public:
    PageReports(TReceiverState& state, MainScreenModel& model, const PageTable& pages, PageReportHooks hooks);

    int handleItem(uint32_t item, WordView following, bool& redrawWanted) override;

    // Relays a report to the loop antenna: sends the datagram 0x0D 0xB2 x. The item walk decides x (the
    // low byte of the value word while the antenna is on, else 0). False when the send failed.
    bool sendAntennaRelay(uint8_t x);

    void pageOpen(int page);
    void pageClose(int page);
    void selection(uint32_t item, bool& redrawWanted);
    void identification(uint32_t item, uint32_t value);
    void knobStep(int8_t steps, bool& redrawWanted);

    void setHooks(PageReportHooks hooks) { hooks_ = std::move(hooks); }

  private:
    void selectOnMainScreen(int f, bool& redrawWanted);
    void setAntennaSelected(bool selected);
    void focusSelected(bool focused);

    TReceiverState& state_;
    MainScreenModel& model_;
    const PageTable& pages_;
    PageReportHooks hooks_;
};

// While a settings page is open only these main-form controls stay usable: the power key, the two volume
// sliders and the tuning knob (by object name).
bool staysEnabledWhilePageOpen(std::string_view controlName);

// Whether an edit with this Tag sits directly on the main form (the value fields and the file field).
bool isMainFormEdit(int tag);

// The program version shown in the device line, from the first line of the start file (nothing when the
// file could not be read).
QString programVersionText(const std::optional<QString>& firstLine);
// The serial number part of the device line: " SN" and at least three digits.
QString serialText(uint16_t serial);
// The whole device line.
QString deviceLineText(uint8_t bridgeVersion, uint16_t serial, uint32_t value, const QString& version);
// The first line of a text file without its line end, reading at most `limit` bytes; nothing when the file
// cannot be opened or is empty.
std::optional<QString> readFirstLine(const std::filesystem::path& file, size_t limit = 4096);
// The same from a stream of the file's bytes.
std::optional<QString> firstLineOf(std::istream& in, size_t limit = 4096);

}  // namespace kv
