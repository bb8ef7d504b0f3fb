/*
 * Builds the Wi-Fi page: an antenna check box whose mark only the device sets, three text rows of
 * which only the channel can be selected, and the "Set + Close" and "Close" keys. channelTouched_
 * links the calls. rowPressed sets it once a channel selection is sent, showReport then enables
 * "Set + Close", and a sent set-and-close or a fresh show clears it.
 */
#include "dialogs/wifi_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "dialogs/row_texts.h"
#include "link/command_records.h"

namespace kv {

namespace {
constexpr int kWidth = 455, kHeight = 736;
constexpr int kChannelRow = 1;
}  // namespace

TF_WiFi::TF_WiFi(const FormContext& context)
    : PageForm(
          context,
          FormLook{"F_WiFi", "WiFi Configuration", {kWidth, kHeight}, QColor(0xB2, 0x22, 0x22), std::nullopt},
          page::WiFi) {
    addPanel("Panel1", QRect(10, 80, kWidth - 20, 80), QColor(0xF0, 0xFF, 0xFF));
    RBAnt = new QRadioButton("External Antenna", this);
    RBAnt->setObjectName("RBAnt");
    QFont f;
    f.setPixelSize(36);
    RBAnt->setFont(f);
    // With auto-exclusive off, a click can uncheck the lone button as well as check it; the
    // clicked handler then puts the mark back.
    RBAnt->setAutoExclusive(false);
    RBAnt->setFocusPolicy(Qt::NoFocus);
    RBAnt->setGeometry(24, 88, kWidth - 48, 64);

    addRow(1, "Channel:", "1", QRect(10, 200, 170, 56), QRect(180, 200, 255, 56));
    addRow(2, "SSID:", "kVestra001", QRect(10, 290, 170, 56), QRect(180, 290, 255, 56));
    addRow(3, "Passkey:", "0", QRect(10, 380, 170, 56), QRect(180, 380, 255, 56));
    rowLabel(1)->setObjectName("Label5");
    rowLabel(2)->setObjectName("Label3");
    rowLabel(3)->setObjectName("Label4");
    // Rows 1-3 all exist at this point, added just above.
    for (int tag : {1, 2, 3}) rowLabel(tag)->setStyleSheet(QStringLiteral("color: #FFFFFF;"));
    setSelectableRows({kChannelRow});
    setSelectedRow(kChannelRow);

    B_Set = addKey("B_Set", "Set + Close", 0, QRect((kWidth - 260) / 2, kHeight - 180, 260, 65));
    // The key starts disabled with code 0; only a report that arrives after the channel has been
    // touched enables it.
    B_Set->setEnabled(false);
    B_Close = addKey("B_Close", "Close", 2570, QRect((kWidth - 209) / 2, kHeight - 90, 209, 65));
    setCloseKey(B_Close, cmd::buttonRecord(cmd::Button::WiFiClose), LimitPolicy::Refuse);

    connect(B_Set, &QPushButton::clicked, this, [this] {
        // A refused send changes nothing: the key stays enabled and the touched flag stays set, so
        // the user can press again.
        if (!link().send(cmd::singleByte(cmd::kWiFiSetAndClose), LimitPolicy::Refuse)) return;
        if (onSetAndClose) onSetAndClose();
        B_Set->setEnabled(false);
        channelTouched_ = false;
    });
    // The check mark belongs to the device: a click only asks for the other antenna.
    connect(RBAnt, &QRadioButton::clicked, this, [this](bool nowChecked) {
        // Qt passes the new state. The handler restores the old one and asks the device for the
        // opposite: previously checked sends 0, previously unchecked sends 1.
        const bool wasChecked = !nowChecked;
        RBAnt->setChecked(wasChecked);
        link().send(cmd::settingRecord(cmd::kSettingAntenna, wasChecked ? 0 : 1), LimitPolicy::Refuse);
    });
}

void TF_WiFi::showReport(uint8_t type, WordView values) {
    if (values.empty()) return;
    if (auto text = rowtext::wifiRowText(type, int32_t(values[0]))) setRowText(type, *text);
    // This runs after any report, even one with no text, so a pending channel change enables the
    // key on the next report of any type.
    if (channelTouched_) B_Set->setEnabled(true);
}

void TF_WiFi::setExternalAntenna(bool external) { RBAnt->setChecked(external); }

void TF_WiFi::showEvent(QShowEvent* event) {
    // Each opening forgets an earlier touch, so reports do not enable the key until the channel is
    // selected again.
    channelTouched_ = false;
    PageForm::showEvent(event);
}

void TF_WiFi::rowPressed(int tag, QPoint) {
    if (tag != kChannelRow) return;
    // Only a selection the link accepted counts as a touch.
    if (sendSelection(tag)) channelTouched_ = true;
}

}  // namespace kv
