/*
 * Walks a report block word by word, after its length word. The low byte of each item word picks a
 * handler, which returns how many of the following value words it used, and the walk skips those
 * words. Parameter items go to the report handlers when their page byte is 0 and to the dialog
 * pages otherwise. Page items go to the optional page-item handler. An unknown kind, a negative
 * count or a count past the end ends the walk. kFailed or a throw marks the block as failed, so it
 * is not acknowledged.
 */
#include "state/item_walk.h"

#include "link/device_names.h"
#include "link/style_names.h"
#include "platform/dropped_errors.h"

namespace kv {

namespace {

constexpr int kMemoryWords = 5;

}  // namespace

ItemWalker::ItemWalker(TReceiverState& state, MainScreenModel& model, const ReportHooks& hooks,
                       ReportHandlers& reports)
    : s_(state), m_(model), hooks_(hooks), reports_(reports) {}

WalkResult ItemWalker::walk(const uint8_t* block, size_t length) {
    WalkResult result;
    // A block no longer than its length word holds no items, and the result keeps its defaults.
    if (length < 4) return result;
    // Only whole words inside the block count; a trailing part of a word is not an item.
    const WordView words(block + 4, (length - 4) / 4);
    size_t pos = 0;
    try {
        while (pos < words.size()) {
            const uint32_t item = words[pos++];
            const WordView rest = words.from(pos);
            int used = 0;
            switch (uint8_t(item)) {
                case 0x00:
                case 0x55:
                case 0x5A:
                    break;  // empty items
                case proto::kItemParameter:
                    // Byte 2 of the item selects the page; 0 means the main screen's own reports.
                    used = ((item >> 16) & 0xFF) == 0 ? reports_.handle(item, rest, result)
                                                      : pageReport(item, rest);
                    break;
                case proto::kItemKnobStep:
                case proto::kItemIdentification:
                case proto::kItemSelection:
                case proto::kItemPageOpen:
                case proto::kItemPageClose:
                    if (pageItems_) {
                        used = pageItems_->handleItem(item, rest, result.redrawWanted);
                    } else {
                        // With no handler set, an identification item still skips its one value
                        // word; the other kinds use none.
                        used = uint8_t(item) == proto::kItemIdentification ? 1 : 0;
                    }
                    break;
                default:
                    return result;  // end of block
            }
            if (used == PageItemHandler::kFailed) {
                result.failed = true;
                return result;
            }
            // kEndWalk (-1), or a count larger than the words left, stops the walk without marking
            // it failed. For example, a count of 3 with only 2 words left ends the walk here.
            if (used < 0 || size_t(used) > rest.size()) return result;
            pos += size_t(used);
        }
    } catch (...) {
        // The block is left unacknowledged; what threw is counted and logged.
        static DroppedErrors dropped("state: report walk");
        dropped.drop();
        result.failed = true;
    }
    return result;
}

int ItemWalker::pageReport(uint32_t item, WordView values) {
    const uint8_t type = uint8_t(item >> 8);
    const uint8_t pageByte = uint8_t(item >> 16);
    if (values.empty()) return ReportHandlers::kEndWalk;
    // The loop-antenna page with a zero top byte drives the relay. It sends the low byte of the
    // first value word when the antenna is on and 0 otherwise. A refused send fails the block.
    if (pageByte == page::LoopAntenna && (item >> 24) == 0) {
        const bool on = m_.AntennaOn;
        if (hooks_.kroRelay && !hooks_.kroRelay(on ? uint8_t(values[0]) : 0)) return PageItemHandler::kFailed;
        return 1;
    }
    // Only the low nibble picks the page, so page byte 0x13 addresses page 3.
    const int page = pageByte & 0x0F;
    size_t words = 1;
    if (page == page::Memory) words = kMemoryWords;
    // On the DAB page the first value word is a count, so a count of 4 takes 5 words.
    if (page == page::DAB) words = 1 + size_t(values[0]);
    if (words > values.size()) return ReportHandlers::kEndWalk;
    pages_->showReport(page, type, WordView(values.data(), words));
    // After a loudspeaker setup report, the WiFi bar's style follows whether audio is open and
    // output bit 1 is set.
    if (page == page::Setup && type == report::setup::Loudspeaker) {
        const bool fill = hooks_.audioOpen && hooks_.audioOpen() && (s_.AudioOutput & 2u);
        m_.PBWiFi.setStyle(QString::fromLatin1(fill ? style::ProgressBar1Style1 : style::ProgressBarStyle));
    }
    return int(words);
}

}  // namespace kv
