#include "maintenance/update_form.h"

#include <QLabel>
#include <QPalette>

#include "dialogs/kro_dialog.h"
#include "state/main_screen_model.h"

namespace kv {

namespace {
constexpr int kLamp = 40;  // the lamp circle's diameter

QFont pixelFont(int px) {
    QFont f;
    f.setPixelSize(px);
    return f;
}
}  // namespace

TF_Update::TF_Update(QWidget* mainForm)
    : QWidget(mainForm, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("F_Update");
    setWindowTitle("Software Update");
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kWidth, kHeight);
    // Centred over the main form.
    if (mainForm) move(mainForm->width() / 2 - kWidth / 2, mainForm->height() / 2 - kHeight / 2);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    pal.setColor(QPalette::WindowText, QColor(0xFF, 0xFF, 0xFF));
    setPalette(pal);
    setAutoFillBackground(true);

    Label1 = new QLabel("Software Update", this);
    Label1->setObjectName("Label1");
    Label1->setFont(pixelFont(40));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(0, 8, kWidth, 56);

    // The lamp starts red until the link has been good long enough.
    C_WLAN = new Disc(this, QColor::fromRgba(colour::Red), QColor(0x80, 0x80, 0x80));
    C_WLAN->setObjectName("C_WLAN");
    C_WLAN->setGeometry(24, kHeight - 24 - kLamp, kLamp, kLamp);
    L_WLAN = new QLabel("WiFi unstable!", this);
    L_WLAN->setObjectName("L_WLAN");
    L_WLAN->setFont(pixelFont(28));
    L_WLAN->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    L_WLAN->setGeometry(24 + kLamp + 12, kHeight - 24 - kLamp - 4, 360, kLamp + 8);
}

void TF_Update::setVisibilityListener(Optional<void(bool visible)> listener) {
    visibility_ = std::move(listener);
}

bool TF_Update::linkReady() const { return C_WLAN->fill() == QColor::fromRgba(colour::Green); }

void TF_Update::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (visibility_) visibility_(true);
}

void TF_Update::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (visibility_) visibility_(false);
}

}  // namespace kv
