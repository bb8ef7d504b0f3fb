#include "dialogs/undo_dialog.h"

#include <QPushButton>

#include "dialogs/row_texts.h"
#include "link/command_records.h"

namespace kv {

namespace {
constexpr int kWidth = 600, kHeight = 359;
}  // namespace

TF_Undo::TF_Undo(const FormContext& context)
    : PageForm(context, FormLook{"F_Undo", "Undo", {kWidth, kHeight}, QColor(0xFF, 0x14, 0x93), std::nullopt},
               page::Undo) {
    addPanel("Panel1", QRect(10, 80, kWidth - 20, 150), QColor(0xF0, 0xFF, 0xFF));
    addRow(0, "Undo back to level:", "28", QRect(20, 120, 280, 60), QRect(300, 120, 280, 60));
    setSelectableRows({});  // the knob changes the level; the field sends no selection of its own
    setRowStyle(0, style::Edit1Style4);
    setSelectedRow(0);

    B_OK = addKey("B_OK", "OK", 778, QRect(60, kHeight - 95, 209, 65));
    Button1 = addKey("Button1", "Cancel", 779, QRect(kWidth - 269, kHeight - 95, 209, 65));
    connect(B_OK, &QPushButton::clicked, this, [this] { keyClicked(uint16_t(cmd::Button::UndoOk)); });
    connect(Button1, &QPushButton::clicked, this, [this] { keyClicked(uint16_t(cmd::Button::UndoButton1)); });
}

void TF_Undo::keyClicked(uint16_t code) {
    if (!link().send(cmd::buttonRecord(code), LimitPolicy::Refuse)) return;
    // At level 0 there is nothing to undo: the form goes at once, without waiting for the device.
    if (state().UndoLevel == 0) close();
}

void TF_Undo::showReport(uint8_t type, WordView values) {
    if (values.empty()) return;
    if (auto text = rowtext::applyUndoReport(state(), type, int32_t(values[0]))) setRowText(0, *text);
}

}  // namespace kv
