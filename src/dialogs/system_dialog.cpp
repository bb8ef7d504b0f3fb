/*
 * Builds the System page as two row columns under two titles and keeps a reference copy of the
 * VNQ6 serial number. showReport stores each report through applySystemReport, writes the row,
 * renames the deviation row's label and passes the type on to systemScreenEffects. The first
 * nonzero serial reported becomes the reference. closeEvent compares the current serial against
 * it, sends the serial only when it differs, then adopts it as the new reference.
 */
#include "dialogs/system_dialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include "dialogs/row_texts.h"
#include "dialogs/screen_effects.h"
#include "link/command_records.h"
#include "link/device_names.h"

namespace kv {

namespace {
constexpr int kWidth = 1233, kHeight = 867;
// Each column is 616 wide, and the panels are inset by 8 on each side, giving widths of 600 and
// 601.
constexpr int kColumn = 616, kLabelWidth = 380, kEditWidth = 200, kPitch = 68, kFirstRow = 84;
constexpr int kVnq6Row = report::system::Vnq6Serial;
}  // namespace

TF_System::TF_System(const FormContext& context, MainScreenModel& model)
    : PageForm(context,
               FormLook{"F_System", "System", {kWidth, kHeight}, QColor(0x94, 0x00, 0xD3), std::nullopt},
               page::System),
      model_(model) {
    // The form's title covers the left column; a second title in the same font and style covers
    // the right one.
    titleLabel()->setGeometry(0, 4, kColumn, 64);
    auto* transmitter = new QLabel("Transmitter", this);
    transmitter->setObjectName("LTransmitter");
    transmitter->setFont(titleLabel()->font());
    transmitter->setStyleSheet(titleLabel()->styleSheet());
    transmitter->setAlignment(Qt::AlignCenter);
    transmitter->setGeometry(kColumn, 4, kWidth - kColumn, 64);
    addPanel("Panel1", QRect(8, 74, kColumn - 16, kHeight - 82), QColor(0xE6, 0xE6, 0xFA));
    addPanel("Panel2", QRect(kColumn + 8, 74, kWidth - kColumn - 16, kHeight - 82), QColor(0xE6, 0xE6, 0xFA));

    // Tags are not in column order: GPS (16) ends the left column and the VNQ6 serial (17) ends
    // the right one. Reports address rows by tag, not by position.
    addRowColumn({{0, "Oscillator Calibration (Hz):", "-2000"},
                  {1, "Calibration Level (dB):", "0"},
                  {2, "AF Level (%):", "0"},
                  {3, "FM Deviation (kHz):", "0"},
                  {4, "Frequency Left (Hz):", "0"},
                  {5, "Frequency Right (Hz):", "0"},
                  {6, "RX Delay (ms):", "10"},
                  {16, "GPS:", "10"}},
                 QPoint(16, kFirstRow), kLabelWidth, kEditWidth, kPitch);
    addRowColumn({{7, "PEP (dBm):", "10"},
                  {8, "Delay RF Output (ms):", "10"},
                  {9, "Risetime RF Output (ms):", "10"},
                  {10, "SSB Shift (Hz):", "10"},
                  {11, "Mike Ring:", "10"},
                  {12, "Key Tip:", "10"},
                  {13, "Key Ring:", "10"},
                  {14, "Baudrate:", "10"},
                  {15, "Limiter (%):", "10"},
                  {17, "VNQ6 S/N:", "10"}},
                 QPoint(kColumn + 16, kFirstRow), kLabelWidth, kEditWidth, kPitch);
    if (QLabel* deviation = rowLabel(3)) deviation->setObjectName("Label5");

    // The key is centred under the left column: (616 - 209) / 2 = 203.
    B_OK = addKey("B_OK", "Close", 523, QRect((kColumn - 209) / 2, kHeight - 85, 209, 65));
    setCloseKey(B_OK, cmd::buttonRecord(cmd::Button::SystemOk), LimitPolicy::Refuse);

    setRowStyle(0, style::Edit1Style4);
    setSelectedRow(0);
}

void TF_System::showReport(uint8_t type, WordView values) {
    if (values.empty()) return;
    auto text = rowtext::applySystemReport(state(), type, int32_t(values[0]), numbers());
    if (!text) return;
    setRowText(type, *text);
    // The label is rewritten on every deviation report because it names the current demodulator,
    // which may have changed since the last report.
    if (type == report::system::FmDeviation)
        setRowLabel(report::system::FmDeviation, rowtext::deviationLabel(state()));
    // A serial report sets the reference only while it is 0. The first nonzero serial becomes the
    // baseline, and later knob changes don't move it; a reported 0 leaves it unset.
    if (type == kVnq6Row && vnq6Reference_ == 0) vnq6Reference_ = state().Vnq6Serial;
    systemScreenEffects(type, state(), model_);
}

void TF_System::closeEvent(QCloseEvent* event) {
    PageForm::closeEvent(event);
    const uint16_t serial = state().Vnq6Serial;
    // An unchanged serial sends nothing. Otherwise the reference takes the new value, so a later
    // close with no further change sends nothing. Example: reference 1234 with the serial now at
    // 1240 sends 1240 once.
    if (serial == vnq6Reference_) return;
    vnq6Reference_ = serial;
    link().send(cmd::settingRecord16(cmd::kSettingSerial, serial), LimitPolicy::Always);
}

}  // namespace kv
