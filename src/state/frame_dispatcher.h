// Takes each frame body from the receiver apart in the UI thread: link quality, audio to recording and
// playback, spectrum line, report block reassembly and item walk, acknowledgement, display wake-up.
#pragma once

#include <QLocale>
#include <array>
#include <cstdint>

#include "state/dialog_pages.h"
#include "state/item_walk.h"
#include "state/link_quality.h"
#include "state/main_screen_model.h"
#include "state/page_item_handler.h"
#include "state/receiver_state.h"
#include "state/report_handlers.h"
#include "state/report_reassembly.h"
#include "state/state_hooks.h"

namespace kv {

class FrameDispatcher {
  public:
    FrameDispatcher(TReceiverState& state, MainScreenModel& model, FrameHooks frameHooks,
                    ReportHooks reportHooks, const QLocale& locale = QLocale::system());
    FrameDispatcher(const FrameDispatcher&) = delete;
    FrameDispatcher& operator=(const FrameDispatcher&) = delete;

    // Items 0xF6/0xF7/0xC0/0x12/0x02 go here (none: they are skipped with their value words).
    void setPageItemHandler(PageItemHandler* handler) { walker_.setPageItemHandler(handler); }
    // The dialogs' report routines (none: page reports are skipped).
    void setDialogPages(DialogPages* pages) { walker_.setDialogPages(pages); }

    // One frame body of `length` bytes with its sequence number. The body is used only during the call.
    // May be re-entered from a hook (the message box runs a nested event loop).
    void handleFrame(const uint8_t* body, uint16_t seq, uint16_t length);

    const LinkQuality& linkQuality() const { return quality_; }
    const ReportReassembly& reassembly() const { return reassembly_; }
    // Report blocks acknowledged to the device since start.
    uint64_t acknowledged() const { return acknowledged_; }
    ReportHandlers& reports() { return reports_; }

  private:
    void showQuality();
    void audioAndSpectrum(const uint8_t* body, uint16_t length);
    void acknowledge(uint32_t report);

    TReceiverState& s_;
    MainScreenModel& m_;
    FrameHooks frameHooks_;
    ReportHooks reportHooks_;
    ReportHandlers reports_;
    ItemWalker walker_;
    LinkQuality quality_;
    ReportReassembly reassembly_;
    std::array<uint8_t, proto::kAckSize> ack_{proto::kAckByte, 0, 0, 0, 0};
    uint64_t acknowledged_ = 0;
};

}  // namespace kv
