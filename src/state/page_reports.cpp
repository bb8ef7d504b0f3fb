/*
 * Handles the page items of a report block: opening and closing page dialogs, moving the selection
 * between main-screen fields, dialog rows and the loop antenna, device identification and knob
 * steps. PageReports changes the receiver state and the screen model directly. It reaches widgets,
 * files and the antenna only through optional hooks and skips any hook that is unset. handleItem
 * returns the number of value words each item used, so the item walk can skip them. The free
 * functions build the device line from the identification item, the serial number and a start
 * file's first line.
 */
#include "state/page_reports.h"

#include <fstream>

#include "link/antenna.h"
#include "link/style_names.h"
#include "state/refresher_texts.h"

namespace kv {
namespace {

constexpr double kKnobStepAngle = 3.141592654 / 40;
constexpr const char* kStartFile = "C:\\ZELKO\\Start.bat";

// Upper-case hexadecimal, padded with zeros to `digits` but never cut. For example, hex(0x1A, 4)
// gives "001A".
QString hex(uint32_t v, int digits) {
    return QString::number(v, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

}  // namespace

// True only for the Tags listed here, which are the only main-screen fields a selection may move
// to.
bool isMainFormEdit(int t) {
    switch (t) {
        case tag::EFreq1:
        case tag::EDemod:
        case tag::EBW:
        case tag::EShift:
        case tag::ENotchW:
        case tag::ENotchP:
        case tag::EAGCL:
        case tag::EThresh:
        case tag::EDNR:
        case tag::EReso:
        case tag::ELTop:
        case tag::ESpan:
        case tag::ERefresh:
        case tag::ETime:
        case tag::ESigB:
        case tag::ESpecB:
        case tag::EGridB:
        case tag::ENBP:
        case tag::ENBD:
        case tag::EHold:
        case tag::EAttack:
        case tag::EFreq2:
        case tag::EResoD:
        case tag::ELBot:
        case tag::EStepsRX:
        case tag::E_File:
            return true;
        default:
            return false;
    }
}

bool staysEnabledWhilePageOpen(std::string_view name) {
    return name == "B_OFF" || name == "SBLSP" || name == "SBKH" || name == "S_Geber";
}

// The text starts with a space. The first dot and the three characters after it are removed. A
// result longer than eight characters keeps its first character and its last seven. For example,
// "V2.345" gives " V2", "ABCDEFGHIJ" gives " DEFGHIJ", and no line gives " ".
QString programVersionText(const std::optional<QString>& firstLine) {
    QString p = QStringLiteral(" ");
    if (!firstLine) return p;
    p += *firstLine;
    const qsizetype dot = p.indexOf(QLatin1Char('.'));
    if (dot >= 0) p.remove(dot, 4);
    if (p.size() > 8) p = p.left(1) + p.right(7);
    return p;
}

QString serialText(uint16_t s) {
    const QString digits = QString::number(s);
    // Pads the serial to at least three digits: 7 gives " SN007", 42 gives " SN042" and 1234 gives
    // " SN1234".
    if (s < 10) return QStringLiteral(" SN00") + digits;
    if (s < 100) return QStringLiteral(" SN0") + digits;
    return QStringLiteral(" SN") + digits;
}

QString deviceLineText(uint8_t bridgeVersion, uint16_t serial, uint32_t value, const QString& version) {
    // For 0x00120034 the high half prints as 012 and the low half as 0034. With the top bit set,
    // as in 0xFFFF0001, the high half is -1 and prints as FFFFFFFF.
    const int32_t high = static_cast<int32_t>(value) >> 16;  // sign-extending
    return QStringLiteral("LANV") + hex(bridgeVersion, 2) + QStringLiteral(" ZLK") + hex(value & 0xFFFF, 4) +
           QStringLiteral(" V") + hex(static_cast<uint32_t>(high), 3) + version + serialText(serial);
}

std::optional<QString> readFirstLine(const std::filesystem::path& file, size_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return firstLineOf(in, limit);
}

// Reads up to `limit` bytes or up to the first newline, whichever comes first. A trailing carriage
// return and a leading UTF-8 byte-order mark are dropped. A stream that yields no byte gives
// nullopt, while one that starts with a newline gives an empty text.
std::optional<QString> firstLineOf(std::istream& in, size_t limit) {
    std::string line;
    char c;
    bool any = false;
    while (line.size() < limit && in.get(c)) {
        any = true;
        if (c == '\n') break;
        line.push_back(c);
    }
    if (!any) return std::nullopt;  // an empty file has no first line
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    return QString::fromUtf8(line.data(), qsizetype(line.size()));
}

PageReports::PageReports(TReceiverState& state, MainScreenModel& model, const PageTable& pages,
                         PageReportHooks hooks)
    : state_(state), model_(model), pages_(pages), hooks_(std::move(hooks)) {}

int PageReports::handleItem(uint32_t item, WordView following, bool& redrawWanted) {
    // The item kind is the low byte, and open and close take their page from bits 12 to 15, so
    // 0x3000 plus the kind addresses page 3. Only identification uses a value word.
    switch (item & 0xFF) {
        case proto::kItemPageOpen:
            pageOpen(int(item >> 12) & 0xF);
            return 0;
        case proto::kItemPageClose:
            pageClose(int(item >> 12) & 0xF);
            return 0;
        case proto::kItemSelection:
            selection(item, redrawWanted);
            return 0;
        case proto::kItemIdentification:
            if (following.empty()) return kEndWalk;  // the value word is missing: the block is cut short
            identification(item, following[0]);
            return 1;
        case proto::kItemKnobStep:
            knobStep(static_cast<int8_t>(item >> 8), redrawWanted);
            return 0;
        default:
            return kEndWalk;
    }
}

bool PageReports::sendAntennaRelay(uint8_t x) {
    const antenna::Datagram datagram = antenna::setDatagram(x);
    // With no send hook set, the call reports success.
    return !hooks_.sendToAntenna || hooks_.sendToAntenna(datagram.data(), datagram.size());
}

void PageReports::setAntennaSelected(bool selected) {
    // The selection is also recorded in the receiver state. When selected, the dial fills are
    // yellow and light yellow; otherwise both are white.
    state_.KroSelected = selected;
    if (hooks_.setAntennaDialFills) {
        if (selected)
            hooks_.setAntennaDialFills(colour::Yellow, colour::LightYellow);
        else
            hooks_.setAntennaDialFills(colour::White, colour::White);
    }
}

void PageReports::focusSelected(bool focused) {
    if (hooks_.setFieldFocus) hooks_.setFieldFocus(state_.SelectedField, focused);
}

void PageReports::pageOpen(int p) {
    // Opening any page clears the antenna selection. The DAB page disables only the recorder key,
    // and every other page disables the main controls.
    setAntennaSelected(false);
    PageDialog* dialog = pages_.at(p);
    if (!dialog) return;
    dialog->show();
    if (p == page::DAB) {
        if (hooks_.setRecorderKeyEnabled) hooks_.setRecorderKeyEnabled(false);
    } else if (hooks_.setMainControlsEnabled) {
        hooks_.setMainControlsEnabled(false);
    }
}

void PageReports::pageClose(int p) {
    // Focus leaves the selected field while the dialog closes and the controls are re-enabled,
    // then returns to it. The main controls are re-enabled even when the DAB page is closed.
    focusSelected(false);
    if (PageDialog* dialog = pages_.at(p)) dialog->close();
    if (p == page::DAB && hooks_.setRecorderKeyEnabled) hooks_.setRecorderKeyEnabled(true);
    if (hooks_.setMainControlsEnabled) hooks_.setMainControlsEnabled(true);
    focusSelected(true);
}

void PageReports::selection(uint32_t item, bool& redrawWanted) {
    const int f = int(item >> 8) & 0xFF;
    const uint32_t where = item >> 16;  // bytes 2-3: 0 main screen, 0x0010 loop antenna, else the page
    if (where == uint32_t(page::LoopAntenna)) {
        // A nonzero field byte selects the loop antenna, and zero deselects it.
        setAntennaSelected(f != 0);
        return;
    }
    setAntennaSelected(false);
    if (where == uint32_t(page::Main)) {
        selectOnMainScreen(f, redrawWanted);
        return;
    }
    if (where == uint32_t(page::DAB)) {
        if (hooks_.setFieldStyle) hooks_.setFieldStyle(state_.SelectedField, style::Edit1Style1);
        if (PageDialog* dab = pages_.at(page::DAB)) dab->setRowStyle(0, style::Edit1Style2);
        return;
    }
    // Memory-page selections and values beyond the page slots change nothing, and a row the dialog
    // lacks is ignored. Otherwise the previous row gets Edit1Style3 and row f gets Edit1Style4
    // before f becomes the selected row.
    if (where == uint32_t(page::Memory) || where >= uint32_t(kPageSlots)) return;
    PageDialog* dialog = pages_.at(int(where));
    if (!dialog || !dialog->hasRow(f)) return;
    dialog->setRowStyle(dialog->selectedRow(), style::Edit1Style3);
    dialog->setRowStyle(f, style::Edit1Style4);
    dialog->setSelectedRow(f);
}

void PageReports::selectOnMainScreen(int f, bool& redrawWanted) {
    // The DAB dialog's first row gets Edit1Style1 for fields 13 to 16 and Edit1Style2 for any
    // other field.
    if (PageDialog* dab = pages_.at(page::DAB))
        dab->setRowStyle(0, f >= 13 && f <= 16 ? style::Edit1Style1 : style::Edit1Style2);
    // Tune moves the selection to EFreq1 and latches the Tune key. Both the old field and EFreq1
    // are marked for the fine redraw.
    if (f == tag::Tune) {
        model_.mark(state_.SelectedField, kMarkFine);
        state_.SelectedField = tag::EFreq1;
        model_.B_Tune.setStaysPressed(true);
        model_.B_Tune.setPressed(true);
        model_.mark(tag::EFreq1, kMarkFine);
        redrawWanted = true;
        return;
    }
    // Every field other than EFreq2 releases the Tune key, so selecting EFreq2 leaves it latched.
    if (f != tag::EFreq2) {
        model_.B_Tune.setStaysPressed(false);
        model_.B_Tune.setPressed(false);
    }
    // Fields that are not main-form edits stop here, after the Tune key has been handled.
    if (!isMainFormEdit(f)) return;
    model_.mark(state_.SelectedField, kMarkFine);
    state_.SelectedField = f;
    if (hooks_.setSyncSidebandVisible) hooks_.setSyncSidebandVisible(f == tag::EDemod);
    focusSelected(true);
    model_.mark(f, kMarkFine);
    redrawWanted = true;
}

void PageReports::identification(uint32_t item, uint32_t value) {
    // The bridge version is byte 1 of the item and the serial is bytes 2 and 3. For example, item
    // 0x002A0312 gives bridge 3 and serial 42.
    const uint8_t bridge = uint8_t(item >> 8);
    const uint16_t serial = uint16_t(item >> 16);
    std::optional<QString> firstLine;
    if (hooks_.mapPath) {
        if (auto file = hooks_.mapPath(kStartFile)) firstLine = readFirstLine(*file);
    }
    if (hooks_.setDeviceLine)
        hooks_.setDeviceLine(deviceLineText(bridge, serial, value, programVersionText(firstLine)));
    // While the update dialog is visible, the device line is the only change. Otherwise every page
    // dialog closes and the main controls are re-enabled.
    if (hooks_.updateDialogVisible && hooks_.updateDialogVisible()) return;
    // Back to the base screen: no dialog open, everything enabled.
    focusSelected(false);
    for (int p = 0; p < kPageSlots; ++p) {
        if (PageDialog* dialog = pages_.at(p)) {
            dialog->close();
            if (p == page::DAB && hooks_.setRecorderKeyEnabled) hooks_.setRecorderKeyEnabled(true);
        }
    }
    if (hooks_.setMainControlsEnabled) hooks_.setMainControlsEnabled(true);
    focusSelected(true);
}

void PageReports::knobStep(int8_t steps, bool& redrawWanted) {
    // Each step turns the knob by kKnobStepAngle (pi/40), so -4 steps turn it by -pi/10. S_Pitch
    // is then marked for a normal redraw.
    if (hooks_.turnKnob) hooks_.turnKnob(steps * kKnobStepAngle);
    model_.mark(tag::S_Pitch, kMarkNormal);
    redrawWanted = true;
}

}  // namespace kv
