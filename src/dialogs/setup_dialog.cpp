/*
 * Builds the Setup page's fourteen rows and two keys, then turns each device report into a stored
 * value, a row text and any main-screen effects. showReport stores the value through
 * applySetupReport first and writes the row. It then hands the same text to setupScreenEffects and
 * calls whichever hooks the returned flags ask for.
 */
#include "dialogs/setup_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "dialogs/row_texts.h"
#include "dialogs/screen_effects.h"
#include "link/command_records.h"

namespace kv {

namespace {
constexpr int kWidth = 729, kHeight = 1180;
// Rows start at y 96 and step down by 70.
constexpr int kLabelWidth = 369, kEditWidth = 320, kWideEditWidth = 400, kPitch = 70, kFirstRow = 96;
constexpr int kLabelFontPx = 21;
}  // namespace

TF_Setup::TF_Setup(const FormContext& context, MainScreenModel& model)
    : PageForm(context,
               FormLook{"F_Setup", "Setup", {kWidth, kHeight}, QColor(0xFF, 0x00, 0x00), QPoint(4, 4)},
               page::Setup),
      model_(model) {
    addPanel("Panel1", QRect(10, 80, kWidth - 20, kHeight - 180), QColor(0xF0, 0xFF, 0xFF));
    addRowColumn({{0, "Scrollwheel Automatic Threshold:", "Auto 10"},
                  {1, "Level Units:", " dBm"},
                  {2, "RF Gain Control:", "Manual"},
                  {3, "FM-W Deemphasis:", "Off"},
                  {4, "Audio Lowpass:", "15"},
                  {5, "Audio Highpass:", "20"},
                  {6, "Impedance 0 ... 71 MHz:", "50"},
                  {7, "Resolution Audio:", "20"},
                  {8, "RF Filter Bandpass:", "Automatic"},
                  {9, "Loudspeaker:", "Internal + External"},
                  {10, "Frequency Auto Activ:", "10 s"},
                  {11, "Spectrum Display Rate", "10 s"},
                  {12, "Spectrum Priority", "10 s"}},
                 QPoint(20, kFirstRow), kLabelWidth, kEditWidth, kPitch);
    // Row 13 sits below the column at 96 + 13 * 70 = 1006. Its wider edit keeps the column's right
    // edge: the label shrinks to 369 + 320 - 400 = 289, so the edit spans 309 to 709, the same
    // edge as 20 + 369 + 320 for the other rows.
    const int y13 = kFirstRow + 13 * kPitch;
    const int wideLabel = kLabelWidth + kEditWidth - kWideEditWidth;
    addRow(13, "Touch Action", "Tune + Track Frequency", QRect(20, y13, wideLabel, 56),
           QRect(20 + wideLabel, y13, kWideEditWidth, 56));

    // Rows 0-13 all exist by this point (13 from the column, one added just above), so each label
    // gets the smaller font.
    for (int tag = 0; tag <= 13; ++tag) {
        QFont font = rowLabel(tag)->font();
        font.setPixelSize(kLabelFontPx);
        rowLabel(tag)->setFont(font);
    }

    // This key has code 0 and no close record: it only calls onUpdate, which is checked first
    // because the hook may be unset.
    B_Update = addKey("B_Update", "Software Update", 0, QRect(20, kHeight - 85, 300, 65));
    B_Exit = addKey("B_Exit", "Close", 266, QRect(kWidth - 229, kHeight - 85, 209, 65));
    setCloseKey(B_Exit, cmd::buttonRecord(cmd::Button::SetupExit), LimitPolicy::Refuse);
    connect(B_Update, &QPushButton::clicked, this, [this] {
        if (onUpdate) onUpdate();
    });

    setRowStyle(0, style::Edit1Style4);
    setSelectedRow(0);
}

void TF_Setup::showReport(uint8_t type, WordView values) {
    if (values.empty()) return;
    // Only the first word is used. A nullopt text (an unknown type, or a value with no text)
    // leaves both the row and the main screen unchanged.
    const auto text = rowtext::applySetupReport(state(), type, int32_t(values[0]), numbers());
    if (!text) return;
    setRowText(type, *text);
    // The effects read the state, so they must come after applySetupReport has stored the value.
    // Each hook runs only when its flag is set and the hook is assigned.
    const ScreenEffects effects = setupScreenEffects(type, *text, state(), model_);
    if (effects.rebuildGrid && rebuildGrid) rebuildGrid();
    if (effects.thresholdLine && updateThresholdLine) updateThresholdLine();
    if (effects.redraw && displayEvent) displayEvent();
}

}  // namespace kv
