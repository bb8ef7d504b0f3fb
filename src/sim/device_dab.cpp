// The receiver's DAB side: the band III search, the ensembles it found, the programme list of the tuned
// ensemble and the slideshow pictures of the programme playing.
#include <algorithm>

#include "sim/device_model.h"
#include "sim/slide_picture.h"

namespace kv::sim {

namespace {
// With 42 channels this gives 2.1 seconds for the whole search.
constexpr double kSearchStepS = 0.05;  // per channel: the whole band in about two seconds
constexpr double kSlideIntervalS = 12.0;
// Each data report carries at most 192 picture bytes, sent as (bytes + 3) / 4 words.
constexpr size_t kSlideChunk = 192;  // picture bytes per data report
// The most list rows dabRows writes, including blank rows that clear an earlier, longer list.
constexpr int kListRows = 256;
// How many list rows the interface shows at once. It sets the largest scroll offset in dabScroll
// and the window in dabFollowSelection.
constexpr int kVisibleRows = 9;
constexpr int kFirstEnsembleProgrammes = 12;  // more than the list shows at once

// Band III: 5A .. 13F.
std::string bandChannel(int i) {
    // Blocks 5 to 12 have four channels each, A to D: index 2 is 5C, 26 is 11C and 28 is 12A.
    // Index 36 and above are 13A to 13F, so index 41 is 13F.
    if (i < 36) return std::to_string(5 + i / 4) + char('A' + i % 4);
    return "13" + std::string(1, char('A' + (i - 36)));
}
constexpr int kBandChannels = 42;
}  // namespace

std::vector<std::string> DeviceModel::dabChannels() const {
    std::vector<std::string> out;
    // Only runs of equal channels are merged. The ensemble list therefore depends on s_.dab
    // keeping each ensemble's programmes together, as dabSearch adds them.
    for (const auto& p : s_.dab)
        if (out.empty() || out.back() != p.channel) out.push_back(p.channel);
    return out;
}

std::vector<int> DeviceModel::dabEnsembleRows() const {
    std::vector<int> rows;
    auto channels = dabChannels();
    // Gives an empty list when the ensemble index is out of range, for example before any search
    // or after a search that found nothing.
    if (s_.dabEnsemble < 0 || s_.dabEnsemble >= int(channels.size())) return rows;
    for (size_t i = 0; i < s_.dab.size(); ++i)
        if (s_.dab[i].channel == channels[size_t(s_.dabEnsemble)]) rows.push_back(int(i));
    return rows;
}

std::string DeviceModel::dabEditText() const {
    // During the search the text follows the channel being scanned. The index is capped at the
    // last channel, in case the step has already passed the end.
    if (s_.dabSearchStep >= 0) return "Search " + bandChannel(std::min(s_.dabSearchStep, kBandChannels - 1));
    auto channels = dabChannels();
    if (channels.empty()) return "No Ensemble";
    // "Programme n": the interface selects list row n - 1.
    if (dabProgramme()) return "Programme " + std::to_string(s_.dabSelected + 1);
    // The clamp keeps the index valid if dabEnsemble is out of range.
    return "Channel " + channels[size_t(std::clamp(s_.dabEnsemble, 0, int(channels.size()) - 1))];
}

void DeviceModel::dabSearch() {
    static const char* const kNames[] = {
        "KV Classic", "KV Rock",     "Radio Sim", "KV Kids",      "Info 24",    "Jazz Lounge", "Talk One",
        "Beat FM",    "Folk Hour",   "KV Sport",  "Country Road", "Ambient",    "Chart Show",  "Oldies",
        "Night Owl",  "Weather Now", "Blues Bar", "Opera Live",   "Local News", "Dance Hits",  "Piano Hour"};
    // The same receiver finds the same ensembles every time.
    static const int kEnsembleChannels[] = {2, 26, 28};  // 5C, 11C, 12A
    s_.dab.clear();
    int n = 0;
    for (int e = 0; e < 3; ++e) {
        // The first ensemble has 12 programmes, the others 3 to 5 chosen by the seed. With seed 1:
        // (1 + 7) % 3 = 2 gives 5, and (1 + 14) % 3 = 0 gives 3, for 20 programmes in all. The n
        // limit stops the loop once all 21 names are used.
        int count = e == 0 ? kFirstEnsembleProgrammes : 3 + int((seed_ + uint32_t(e) * 7u) % 3);
        for (int k = 0; k < count && n < int(std::size(kNames)); ++k, ++n) {
            DabProgramme p;
            p.name = kNames[n];
            p.channel = bandChannel(kEnsembleChannels[e]);
            // The bitrate follows the overall programme number: 0, 3, 6… get 128, 1, 4… get 96,
            // and the rest get 80.
            p.bitrate = (n % 3 == 0) ? 128 : (n % 3 == 1 ? 96 : 80);
            p.seed = seed_ * 31u + uint32_t(n) * 977u;
            s_.dab.push_back(p);
        }
    }
    // The list is already filled, but dabSearchStep 0 marks the search as running. While it runs,
    // dabProgramme returns null, dabSelect and dabStepEnsemble do nothing, and dabRows shows blank
    // rows until dabSearchTick reaches the end.
    s_.dabSelected = -1;
    s_.dabEnsemble = 0;
    s_.dabSearchStep = 0;
    dabSearchNext_ = now_ + kSearchStepS;
    if (s_.dabOpen) {
        // The interface closed its DAB page when the search was asked for: open it again.
        s_.dabTop = 0;
        push(pageOpenItem(page::DAB), false);
    } else {
        openPage(page::DAB);
    }
    s_.dabListKnob = false;
    // dabSearchStep is now 0, so this blanks every row shown before.
    dabRows();
    for (int t : {report::dab::Channel, report::dab::SampleRate, report::dab::BitRate, report::dab::Quality,
                  report::dab::Text, report::dab::Services})
        pushPage(page::DAB, t);
}

void DeviceModel::dabSearchTick(double seconds) {
    // Runs only while a search is in progress, once per kSearchStepS of elapsed time. Because
    // slideshow calls it, the search moves forward only while slideshow is being called.
    if (s_.dabSearchStep < 0 || seconds < dabSearchNext_) return;
    dabSearchNext_ = seconds + kSearchStepS;
    if (++s_.dabSearchStep < kBandChannels) {
        pushPage(page::DAB, report::dab::Channel);
        return;
    }
    // Done: the first ensemble is tuned and its first programme plays.
    s_.dabSearchStep = -1;
    s_.dabEnsemble = 0;
    dabRows();
    // dabSelect refuses while dabSearchStep is 0 or more, so the step must be reset to -1 first,
    // as two lines above.
    dabSelect(0);
}

void DeviceModel::dabStepEnsemble(int units) {
    auto channels = dabChannels();
    if (channels.empty() || s_.dabSearchStep >= 0) return;
    // The ensemble index is clamped at both ends instead of wrapping; a step that changes nothing
    // sends no reports.
    int next = std::clamp(s_.dabEnsemble + units, 0, int(channels.size()) - 1);
    if (next == s_.dabEnsemble) return;
    s_.dabEnsemble = next;
    s_.dabSelected = -1;
    dabRows();
    // Emits one upward scroll report for each row the window had moved down.
    dabScroll(-s_.dabTop);  // the new ensemble's list from its top
    for (int t : {report::dab::Channel, report::dab::SampleRate, report::dab::BitRate, report::dab::Quality,
                  report::dab::Text, report::dab::Services})
        pushPage(page::DAB, t);
}

void DeviceModel::dabSelect(int row) {
    auto rows = dabEnsembleRows();
    // Rows outside the tuned ensemble, and any choice made while a search runs, are ignored
    // without any report.
    if (row < 0 || row >= int(rows.size()) || s_.dabSearchStep >= 0) return;
    s_.dabSelected = row;
    for (int t : {report::dab::Channel, report::dab::SampleRate, report::dab::BitRate, report::dab::Quality,
                  report::dab::Text, report::dab::Services})
        pushPage(page::DAB, t);
    dabFollowSelection();
    // Putting the last slide far in the past makes the next slideshow call send a picture straight
    // away.
    lastSlide_ = -1e9;  // a new programme starts with a picture
}

void DeviceModel::dabScroll(int units) {
    const int rows = int(dabEnsembleRows().size());
    const int maxTop = std::max(0, rows - kVisibleRows);
    // Each unit sends one scroll report, {1, 0} down or {1, 1} up. Units beyond either end are
    // dropped. Example: with 12 rows, maxTop is 3, so scrolling 5 from the top sends 3 reports and
    // stops at dabTop 3.
    for (; units > 0 && s_.dabTop < maxTop; --units, ++s_.dabTop)
        push(parameterItem(report::dab::Scroll, page::DAB, {1, 0}), false);
    for (; units < 0 && s_.dabTop > 0; ++units, --s_.dabTop)
        push(parameterItem(report::dab::Scroll, page::DAB, {1, 1}), false);
}

void DeviceModel::dabFollowSelection() {
    // Keeps the selected row inside the 9-row window, changing dabTop only. Example: selecting row
    // 11 with dabTop 0 moves dabTop to 3, so rows 3 to 11 are in view.
    if (s_.dabSelected > s_.dabTop + kVisibleRows - 1) s_.dabTop = s_.dabSelected - (kVisibleRows - 1);
    if (s_.dabSelected >= 0 && s_.dabSelected < s_.dabTop) s_.dabTop = s_.dabSelected;
}

void DeviceModel::dabRows() {
    auto rows = s_.dabSearchStep >= 0 ? std::vector<int>{} : dabEnsembleRows();
    // Covers the larger of the new row count and the count shown last time, so rows left over from
    // a longer list are sent again with empty text.
    int shown = std::min(std::max(int(rows.size()), s_.dabRowsShown), kListRows);
    for (int i = 0; i < shown; ++i) {
        ReportItem item{parameterWord(report::dab::ProgrammeName, page::DAB), 21, uint32_t(i)};
        std::string text;
        if (i < int(rows.size())) {
            const auto& p = s_.dab[size_t(rows[size_t(i)])];
            text = p.name;
            // Cuts or pads the name to 16 characters so that the channel and bitrate line up in
            // columns.
            text.resize(16, ' ');
            text += p.channel + "  " + std::to_string(p.bitrate) + " kBit";
        }
        appendText(item, text, 20);  // rows beyond the ensemble are emptied
        push(std::move(item), false);
    }
    s_.dabRowsShown = int(rows.size());
}

void DeviceModel::slideshow(double seconds) {
    dabSearchTick(seconds);
    const DabProgramme* prog = dabProgramme();
    // Sends at most one picture every 12 seconds, and only while a programme is playing.
    if (!prog || seconds - lastSlide_ < kSlideIntervalS) return;
    lastSlide_ = seconds;
    std::vector<uint8_t> picture = makeSlidePicture(prog->seed, slideCount_++);
    // The header gives the picture's size, limited to 28 bits, and the slide number already
    // advanced by the call above.
    push(parameterItem(report::PictureHeader, page::Main,
                       {uint32_t(picture.size()) & 0x0FFFFFFF, uint32_t(slideCount_)}),
         false);
    for (size_t off = 0; off < picture.size(); off += kSlideChunk) {
        // Every chunk but the last is 192 bytes. A 500-byte picture goes as 192, 192 and 116
        // bytes; the last chunk takes 29 words.
        size_t c = std::min(kSlideChunk, picture.size() - off);
        ReportItem item{parameterWord(report::PictureData, page::Main), uint32_t(c)};
        appendText(item, std::string_view(reinterpret_cast<const char*>(picture.data() + off), c),
                   (c + 3) / 4);
        push(std::move(item), false);
    }
}

const DabProgramme* DeviceModel::dabProgramme() const {
    // No programme while the DAB page is closed, while a search runs, or when no row is selected.
    if (!s_.dabOpen || s_.dabSearchStep >= 0) return nullptr;
    auto rows = dabEnsembleRows();
    if (s_.dabSelected < 0 || s_.dabSelected >= int(rows.size())) return nullptr;
    return &s_.dab[size_t(rows[size_t(s_.dabSelected)])];
}

}  // namespace kv::sim
