// Names the interface and the receiver share, each said once: the page numbers of the screens and dialogs.
// The link's records, the report handling, the dialogs and the simulated receiver all use these.
#pragma once

#include <cstdint>

namespace kv {

// Page numbers: the screen or dialog a record, a report or a page item belongs to.
enum class Page : uint8_t {
    Main = 0,
    Setup = 1,
    System = 2,
    Undo = 3,
    Microphone = 4,
    Memory = 5,
    WiFi = 10,
    Recorder = 13,
    Dab = 15,
    LoopAntenna = 16,  // the loop antenna's selection report and the relayed direction
};

// The same numbers as int, for the tables indexed by page and the switches over page bytes.
namespace page {
inline constexpr int Main = int(Page::Main), Setup = int(Page::Setup), System = int(Page::System),
                     Undo = int(Page::Undo), Microphone = int(Page::Microphone), Memory = int(Page::Memory),
                     WiFi = int(Page::WiFi), Recorder = int(Page::Recorder), DAB = int(Page::Dab),
                     LoopAntenna = int(Page::LoopAntenna);
}  // namespace page

// Page-open and page-close items carry the page in 4 bits: pages 0..15.
inline constexpr int kPageSlots = 16;
static_assert(page::DAB < kPageSlots && page::LoopAntenna >= kPageSlots,
              "every dialog page fits a page item; the loop antenna is no dialog page");

}  // namespace kv
