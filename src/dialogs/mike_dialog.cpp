/*
 * Builds the Microphone page: eight setting rows on the left panel, the high-pass row and six
 * vertical equaliser sliders on the right, and a Close key. Setting reports go through
 * rowtext::applyMicrophoneReport into the rows, and equaliser reports move the sliders. Each
 * slider has an armed flag. eventFilter sets it when the slider paints, and showReport clears it
 * when a report moves the slider. sliderMoved sends a level record only while the flag is set.
 * reporting_ keeps a report's own setValue from being sent back.
 */
#include "dialogs/mike_dialog.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "dialogs/equaliser_rule.h"
#include "dialogs/row_texts.h"
#include "link/command_records.h"
#include "link/device_names.h"

namespace kv {

namespace {
constexpr int kWidth = 1690, kHeight = 520;
constexpr int kLeftWidth = 820, kLabelWidth = 500, kEditWidth = 280, kPitch = 54, kFirstRow = 72;
// This is the type of the high-pass report, whose value also enables or disables every slider.
constexpr int kHighPassRow = report::mike::Highpass;
// Slider i stands at x = 1000 + i * 100, putting TB6 at 1500, and each is 250 px tall from y 150.
constexpr int kBars = 6, kBarFirstX = 1000, kBarPitch = 100, kBarTop = 150, kBarHeight = 250;

QLabel* smallLabel(QWidget* parent, const QString& text, QRect rect, Qt::Alignment align = Qt::AlignCenter) {
    auto* l = new QLabel(text, parent);
    QFont f;
    f.setPixelSize(22);
    l->setFont(f);
    l->setAlignment(align);
    l->setGeometry(rect);
    return l;
}
}  // namespace

// QPoint(200, 500) fixes the window at that point on the main form instead of centring it (see
// PageForm::placeOnMainForm).
TF_Mike::TF_Mike(const FormContext& context)
    : PageForm(
          context,
          FormLook{"F_Mike", "Microphone", {kWidth, kHeight}, QColor(0x3C, 0xB3, 0x71), QPoint(200, 500)},
          page::Microphone) {
    titleLabel()->setGeometry(0, 4, kLeftWidth, 60);
    addPanel("Panel1", QRect(8, 66, kLeftWidth - 16, kHeight - 74), QColor(0xF0, 0xFF, 0xF0));
    addPanel("Panel2", QRect(kLeftWidth + 8, 8, kWidth - kLeftWidth - 16, kHeight - 16),
             QColor(0xF0, 0xFF, 0xF0));
    // Rows 1-8 run down from y 72 in 54 px steps, so row 8 sits at 450; each edit starts 500 px to
    // the right of x 16.
    addRowColumn({{1, "Mike Bias (V):", "0"},
                  {2, "Mike Volume (%):", "80"},
                  {3, "ALC Effect (%):", "80"},
                  {4, "Monitoring (%):", "80"},
                  {5, "Squelch (dB):", "80"},
                  {6, "VOX Hold (ms):", "80"},
                  {7, "VOX Level (%):", "80"},
                  {8, "Bandwidth (Hz):", "80"}},
                 QPoint(16, kFirstRow), kLabelWidth, kEditWidth, kPitch, 48);
    // The high-pass row stands alone at the top of the right panel, with a narrower 300 px label.
    addRowColumn({{kHighPassRow, "Highpass (Hz):", "80"}}, QPoint(kLeftWidth + 16, 20), 300, kEditWidth,
                 kPitch, 48);

    static const char* const kBands[kBars] = {"150", "300", "600", "1,2k", "2,4k", "4,8kHz"};
    for (int i = 0; i < kBars; ++i) {
        auto* bar = new QSlider(Qt::Vertical, this);
        bar->setObjectName(QStringLiteral("TB%1").arg(i + 1));
        // Tags count up from kMicrophoneFirstCode, and showReport maps a report type back to its
        // slider by the same offset.
        bar->setProperty("Tag", cmd::kMicrophoneFirstCode + i);
        bar->setRange(0, cmd::kMicrophoneTrackMax);
        bar->setSingleStep(1);
        bar->setInvertedAppearance(true);  // drawn turned: position 0 at the top
        // The slider starts at the end of its track until the first report moves it.
        bar->setValue(cmd::kMicrophoneTrackMax);
        bar->setFocusPolicy(Qt::NoFocus);
        const int x = kBarFirstX + i * kBarPitch;
        bar->setGeometry(x, kBarTop, 40, kBarHeight);
        TB[size_t(i)] = bar;
        bar->installEventFilter(this);
        connect(bar, &QSlider::valueChanged, this, [this, i](int position) { sliderMoved(i, position); });
        // The band label is centred under the slider: 100 px wide, starting 30 px to its left.
        smallLabel(this, QString::fromUtf8(kBands[i]), QRect(x - 30, kBarTop + kBarHeight + 4, 100, 28));
    }
    const int scaleX = kBarFirstX - 80;
    smallLabel(this, "+12", QRect(scaleX, kBarTop - 4, 60, 28), Qt::AlignRight | Qt::AlignVCenter);
    smallLabel(this, "0", QRect(scaleX, kBarTop + kBarHeight / 2 - 14, 60, 28),
               Qt::AlignRight | Qt::AlignVCenter);
    smallLabel(this, "-12", QRect(scaleX, kBarTop + kBarHeight - 24, 60, 28),
               Qt::AlignRight | Qt::AlignVCenter);
    smallLabel(this, "dB", QRect(scaleX, kBarTop + kBarHeight + 4, 60, 28),
               Qt::AlignRight | Qt::AlignVCenter);

    B_Exit = addKey("B_Exit", "Close", 1034, QRect(kWidth - 245, kHeight - 89, 209, 65));
    // Each click sends the MikeExit button record under LimitPolicy::Refuse.
    setCloseKey(B_Exit, cmd::buttonRecord(cmd::Button::MikeExit), LimitPolicy::Refuse);

    // Row 1 starts with the selected look, matching the selection set on the next line.
    setRowStyle(1, style::Edit1Style4);
    setSelectedRow(1);
}

bool TF_Mike::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        for (size_t i = 0; i < TB.size(); ++i) {
            // Only the six sliders are armed here; every event still goes on to PageForm's filter
            // below.
            if (watched == TB[i]) armed_[i] = true;
        }
    }
    return PageForm::eventFilter(watched, event);
}

void TF_Mike::sliderMoved(int index, int position) {
    if (reporting_) return;  // the report's own move is no movement of the operator's
    bool& armed = armed_[size_t(index)];
    // An unarmed slider, for example one a report has just moved, treats this movement as arming
    // only; the movement after it is sent.
    if (!armed) {
        armed = true;
        return;
    }
    // A full queue drops the movement silently; the next one sends the new position.
    link().send(cmd::microphoneLevelRecord(index, position), LimitPolicy::Drop);
}

void TF_Mike::showReport(uint8_t type, WordView values) {
    if (values.empty()) return;
    // Only the first word is used.
    const int32_t value = int32_t(values[0]);
    if (type >= cmd::kMicrophoneFirstCode && int(type) < cmd::kMicrophoneFirstCode + int(TB.size())) {
        const size_t index = type - cmd::kMicrophoneFirstCode;
        QSlider* bar = TB[index];
        // equaliser::reportMoves decides, from the value, the armed flag and the current position,
        // whether the report moves the slider.
        if (!equaliser::reportMoves(value, armed_[index], bar->value())) return;
        // Disarming means the operator's next movement re-arms rather than sends, unless a paint
        // arms the slider first.
        armed_[index] = false;
        reporting_ = true;
        bar->setValue(equaliser::reportedPosition(value));
        reporting_ = false;
        return;
    }
    // An empty result leaves the row's text unchanged.
    auto text = rowtext::applyMicrophoneReport(state(), type, value, numbers());
    if (!text) return;
    setRowText(type, *text);
    if (type == kHighPassRow) {
        // rowtext::equaliserEnabled decides from the high-pass value whether the sliders take
        // input.
        for (QSlider* bar : TB) bar->setEnabled(rowtext::equaliserEnabled(value));
    }
}

}  // namespace kv
