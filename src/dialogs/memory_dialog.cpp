/*
 * Builds the Memory / Direct Input page: ten read-only lines filled by device reports, and a
 * keypad whose keys each send their Tag as a button code. The constructor lays out the rows
 * through PageForm::addRow, draws the tap-zone lines, adds twelve pad keys and five column keys,
 * and wires each key to keyClicked. A press on a line reaches rowPressed through PageForm's event
 * filter. rowPressed sends a selection and a zone button together, and only then moves the pink
 * highlight. showReport and showEvent return the highlighted line to white.
 */
#include "dialogs/memory_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>

#include "dialogs/row_texts.h"
#include "link/command_records.h"

namespace kv {

namespace {
constexpr int kWidth = 1440, kHeight = 829;
// Row `tag` sits at y = 15 + tag * 80, so row 9 starts at 735 and ends at 795; every edit is 617
// px wide from x 793.
constexpr int kRows = 10, kRowX = 793, kRowY = 15, kRowPitch = 80, kRowWidth = 617, kRowHeight = 60;
constexpr int kLineWords = 5;
// Compared with a key code's high byte in keyClicked: 17674 >> 8 is 0x45, and no other tag on this
// page has that high byte.
constexpr uint8_t kDiscoverDabHighByte = 0x45;
// Tap zones of a row, from its left edge.
constexpr int kZoneFirst = 130, kZoneSecond = 200, kZoneThird = 320;

QString rowSheet(const QColor& colour) {
    return QStringLiteral("QLineEdit { background: #002828; color: %1; border: 1px solid #404040; }")
        .arg(colour.name());
}
}  // namespace

TF_Memory::TF_Memory(const FormContext& context)
    : PageForm(
          context,
          FormLook{
              "F_Memory", "Memory / Direct Input", {kWidth, kHeight}, QColor(0x00, 0x80, 0x80), std::nullopt},
          page::Memory) {
    titleLabel()->setObjectName("LMemory");
    titleLabel()->setGeometry(0, 10, kRowX - 20, 64);

    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPixelSize(36);
    for (int tag = 0; tag < kRows; ++tag) {
        // With an empty label, addRow creates no label widget, so each row is only its edit, named
        // Edit0 to Edit9.
        QLineEdit* edit = addRow(tag, QString(), QString(), QRect(),
                                 QRect(kRowX, kRowY + tag * kRowPitch, kRowWidth, kRowHeight));
        edit->setFont(courier);
        edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setRowColour(tag, kRowColour);
    }
    // Lines across the rows mark the tap zones.
    const int linesHeight = (kRows - 1) * kRowPitch + kRowHeight;
    for (auto [x, colour] :
         {std::pair{kZoneFirst, "#FF0000"}, {kZoneSecond, "#FF0000"}, {kZoneThird, "#FFFF00"}}) {
        auto* line = new QFrame(this);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(colour));
        line->setGeometry(kRowX + x, kRowY, 2, linesHeight);
        // Taps pass through the line to the edit beneath it, so that edit's event filter still
        // receives them.
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setSelectedRow(0);

    // Keypad: 1 2 3 / 4 5 6 / 7 8 9 / <- 0 , +-
    struct Key {
        const char* name;
        const char* text;
        int tag;
    };
    static const Key kPad[12] = {{"Button1", "1", 1},   {"Button2", "2", 2}, {"Button3", "3", 3},
                                 {"Button4", "4", 4},   {"Button5", "5", 5}, {"Button6", "6", 6},
                                 {"Button7", "7", 7},   {"Button8", "8", 8}, {"Button9", "9", 9},
                                 {"Button10", "←", 12}, {"Button0", "0", 0}, {"Button11", ", ±", 13}};
    // Pad key i lands in column i % 3 and row i / 3 of a grid of 160 px cells, so key 10 ("0")
    // sits at (180, 580).
    for (int i = 0; i < 12; ++i) {
        const Key& k = kPad[i];
        keys.push_back(addKey(k.name, QString::fromUtf8(k.text), k.tag,
                              QRect(20 + (i % 3) * 160, 100 + (i / 3) * 160, 150, 150), 72));
    }
    static const Key kColumn[5] = {{"Button14", "Discover DAB", 17674},
                                   {"B_Esc", "Escape", 5387},
                                   {"Button13", "MHz OK", 13578},
                                   {"Button12", "kHz OK", 9482},
                                   {"B_OK", "OK", 1290}};
    for (int i = 0; i < 5; ++i) {
        const Key& k = kColumn[i];
        keys.push_back(
            addKey(k.name, QString::fromUtf8(k.text), k.tag, QRect(535, 100 + i * 130, 209, 65), 28));
    }
    setActivationRecord(true);
    // The indices follow push order: 0-11 are the pad, and 12-16 are the column keys in kColumn's
    // order.
    Button14 = keys[12];
    B_Esc = keys[13];
    B_OK = keys[16];
    for (QPushButton* key : keys) {
        // This reads back the Tag that PageForm::addKey stored; every tag here, the largest being
        // 17674, fits in 16 bits.
        const uint16_t code = uint16_t(key->property("Tag").toInt());
        connect(key, &QPushButton::clicked, this, [this, code] { keyClicked(code); });
    }
}

void TF_Memory::keyClicked(uint16_t code) {
    // A refused send also leaves the DAB page open, so nothing closes for a key the device never
    // received.
    if (!link().send(cmd::buttonRecord(code), LimitPolicy::Refuse)) return;
    if ((code >> 8) == kDiscoverDabHighByte && closeDab) closeDab();
}

// x below 130 gives kind 2, 130 to 200 inclusive gives kind 3, 201 to 319 gives kind 1, and 320 or
// more gives kind 0; x = 200 is still kind 3.
uint16_t TF_Memory::touchButton(int x, int tag) {
    int kind = 0;
    if (x < kZoneFirst) {
        kind = 2;
    } else if (x <= kZoneSecond) {
        kind = 3;
    } else if (x < kZoneThird) {
        kind = 1;
    }
    return cmd::memoryTouchButton(kind, uint8_t(tag));
}

void TF_Memory::rowPressed(int tag, QPoint pos) {
    // The selection and the zone button go as one joined item, so a refusal drops both and leaves
    // the highlight where it was.
    const auto item = cmd::join({cmd::selectionRecord(uint8_t(tag), cmd::Page::Memory, 0),
                                 cmd::buttonRecord(touchButton(pos.x(), tag))});
    if (!link().send(item, LimitPolicy::Refuse)) return;
    setRowColour(selectedRow(), kRowColour);
    setSelectedRow(tag);
    setRowColour(tag, kTouchedColour);
}

void TF_Memory::showReport(uint8_t type, WordView values) {
    // Short reports and types with no row are ignored; the copy below reads exactly 20 bytes.
    if (values.size() < kLineWords || !hasRow(type)) return;
    uint8_t data[4 * kLineWords];
    std::memcpy(data, values.data(), sizeof data);
    setRowText(type, rowtext::memoryLine(data));
    // A report for another line ends the pressed line's highlight, while a report for the pressed
    // line keeps it pink.
    if (type != selectedRow()) setRowColour(selectedRow(), kRowColour);
}

void TF_Memory::showEvent(QShowEvent* event) {
    // Each showing starts with no pink line.
    setRowColour(selectedRow(), kRowColour);
    PageForm::showEvent(event);
}

void TF_Memory::setRowColour(int tag, const QColor& colour) {
    if (QLineEdit* edit = row(tag)) {
        // The property keeps the colour readable by rowColour, which cannot read it back from a
        // style sheet.
        edit->setProperty("FontColor", colour);
        edit->setStyleSheet(rowSheet(colour));
    }
}

QColor TF_Memory::rowColour(int tag) const {
    const QLineEdit* edit = row(tag);
    // An unknown tag gives an invalid QColor.
    return edit ? edit->property("FontColor").value<QColor>() : QColor();
}

}  // namespace kv
