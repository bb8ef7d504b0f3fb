/*
 * Builds the loop-antenna dialog: a dial disc, two end discs and a direction line placed by the
 * antenna position, status labels, and two keys. Presses and drags on the dial reach the form
 * through its event filter on S_Geber; AntennaDial turns them into datagrams that go to the
 * rotator through the port. The wheel and On/Off also send datagrams, while selecting and
 * deselecting the dial goes as records through the send queue. The ends and the line move only
 * through showAntennaPosition; none of the input handlers moves them.
 */
#include "dialogs/kro_dialog.h"

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>
#include <cmath>

#include "link/command_records.h"
#include "state/main_screen_model.h"

namespace kv {

namespace {
constexpr int kWidth = 477, kHeight = 535;
// The dial is 360 px square at (60, 48); each end disc is 180 px square.
constexpr int kDialX = 60, kDialY = 48, kDial = 360, kEnd = 180;
constexpr double kPi = AntennaDial::kPi;

QFont pixelFont(int px) {
    QFont f;
    f.setPixelSize(px);
    return f;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int px, QRect rect,
              Qt::Alignment align = Qt::AlignCenter) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(pixelFont(px));
    l->setAlignment(align);
    l->setGeometry(rect);
    // The labels lie over the dial, so they let mouse events through to it; otherwise a press on a
    // compass letter would not reach the dial's filter.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}
// The direction line, turned to the antenna's bearing (degrees clockwise from north).
class DirectionLine : public QWidget {
  public:
    explicit DirectionLine(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setBearing(double degrees) {
        bearing_ = degrees;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x00, 0x00, 0x00), 2));
        // The painter's origin is moved to the widget's centre and rotated, so the vertical line
        // through it turns about the dial's centre. A bearing of 0 leaves it vertical.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(bearing_);
        p.drawLine(QPointF(0, -height() / 2.0), QPointF(0, height() / 2.0));
    }

  private:
    double bearing_ = 0;
};

// A key whose pressed state only the device's reports change: a click leaves it as it is.
class ReportedKey : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    // With nextCheckState empty a click still emits clicked but never toggles the check; only
    // setChecked, which the model binding calls, changes it.
    void nextCheckState() override {}
};

}  // namespace

Disc::Disc(QWidget* parent, QColor fill, QColor stroke) : QWidget(parent), fill_(fill), stroke_(stroke) {}

void Disc::setFill(QColor fill) {
    fill_ = fill;
    update();
}

void Disc::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(stroke_, 2));
    p.setBrush(fill_);
    // Inset by 1 px so that the 2 px pen is not clipped at the widget's edge.
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
}

TF_KRO::TF_KRO(QWidget* mainForm, DialogLink link, MainScreenModel& model, LoopAntennaPort& port)
    : QWidget(mainForm, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint),
      link_(std::move(link)),
      model_(model),
      port_(port) {
    setObjectName("F_KRO");
    setWindowTitle("KRO");
    setFixedSize(kWidth, kHeight);

    S_Geber = new Disc(this, QColor(0xF5, 0xF5, 0xF5), QColor(0x40, 0x40, 0x40));
    S_Geber->setObjectName("S_Geber");
    S_Geber->setGeometry(kDialX, kDialY, kDial, kDial);
    // The dial's presses and moves go to TF_KRO::eventFilter instead of the disc itself.
    S_Geber->installEventFilter(this);
    // Created after S_Geber, so it is stacked above the dial while sharing its rectangle.
    LNull = new DirectionLine(this);
    LNull->setObjectName("LNull");
    LNull->setGeometry(kDialX, kDialY, kDial, kDial);
    S_Pitch1 = new Disc(this, QColor::fromRgba(kPitch1Fill), QColor(0x80, 0x80, 0x80));
    S_Pitch1->setObjectName("S_Pitch1");
    S_Pitch = new Disc(this, QColor::fromRgba(kPitchFill), QColor(0x80, 0x80, 0x80));
    S_Pitch->setObjectName("S_Pitch");
    // The ends are display only: disabled and transparent to the mouse, so touches over them reach
    // the dial.
    for (Disc* end : {S_Pitch, S_Pitch1}) {
        end->setProperty("Tag", 37);
        end->resize(kEnd, kEnd);
        end->setEnabled(false);
        end->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    label(this, "Label3", "N", 28, QRect(kDialX + kDial / 2 - 20, kDialY + 4, 40, 32));
    label(this, "Label4", "O", 28, QRect(kDialX + kDial - 44, kDialY + kDial / 2 - 16, 40, 32));
    label(this, "Label11", "S", 28, QRect(kDialX + kDial / 2 - 20, kDialY + kDial - 36, 40, 32));
    label(this, "Label2", "W", 28, QRect(kDialX + 4, kDialY + kDial / 2 - 16, 40, 32));
    Label1 = label(this, "Label1", "KRO Control", 36, QRect(0, 2, kWidth, 44));
    Label1->setStyleSheet(QStringLiteral("color: #FF1493;"));
    L_Grad = label(this, "L_Grad", "0°", 32, QRect(8, 414, 120, 44), Qt::AlignLeft | Qt::AlignVCenter);
    LConnect = label(this, "LConnect", "KRO not found!", 24, QRect(140, 414, 200, 40));
    L_Current = label(this, "L_Current", "0 mA", 32, QRect(kWidth - 128, 414, 120, 44),
                      Qt::AlignRight | Qt::AlignVCenter);
    L_Ver = label(this, "L_Ver", "Ver: xx", 24, QRect(140, 450, 200, 30));

    B_Off = new ReportedKey("On/Off", this);
    B_Off->setObjectName("B_Off");
    B_Off->setCheckable(true);
    B_Off->setFocusPolicy(Qt::NoFocus);
    B_Off->setFont(pixelFont(28));
    B_Off->setGeometry(8, 470, 130, 56);
    B_Close = new QPushButton("Close", this);
    B_Close->setObjectName("B_Close");
    B_Close->setFocusPolicy(Qt::NoFocus);
    B_Close->setFont(pixelFont(28));
    B_Close->setGeometry(kWidth - 138, 470, 130, 56);
    connect(B_Close, &QPushButton::clicked, this, &TF_KRO::closeClicked);
    connect(B_Off, &QPushButton::clicked, this, &TF_KRO::onOffClicked);

    // Places the ends and the line for position 0 before any report arrives.
    showAntennaPosition(0);
}

void TF_KRO::setDialFills(uint32_t pitch, uint32_t pitch1) {
    S_Pitch->setFill(QColor::fromRgba(pitch));
    S_Pitch1->setFill(QColor::fromRgba(pitch1));
}

QString TF_KRO::degreesText(int position) {
    return QString::number(AntennaDial::degrees(position)) + QStringLiteral("°");
}

void TF_KRO::showAntennaPosition(int position) {
    const double a = AntennaDial::directionAngle(position);
    // The end discs' centres run on a circle of radius (360 - 180) / 2 = 90 around the dial's
    // centre (240, 228). At a = 0 S_Pitch's centre is (330, 228) and S_Pitch1's is (150, 228),
    // opposite. sin is subtracted because screen y grows downwards.
    const double rx = (kDial - kEnd) / 2.0, ry = (kDial - kEnd) / 2.0;
    S_Pitch->move(int(rx + kDialX + rx * std::cos(a)), int(ry + kDialY - ry * std::sin(a)));
    S_Pitch1->move(int(rx + kDialX - rx * std::cos(a)), int(ry + kDialY + ry * std::sin(a)));
    // Turns the mathematical angle into the painter's clockwise rotation. For a = π/2 (pointing
    // up) the bearing is 180 - 90 = 0, a vertical line; for a = 0 it is 90, a horizontal line.
    static_cast<DirectionLine*>(LNull)->setBearing((kPi - a) * 180 / kPi - 90);
    L_Grad->setText(degreesText(position));
    update();
}

void TF_KRO::send(const antenna::Datagram& datagram) { port_.sendDatagram(datagram); }

// Each time the dialog is shown, the end fills go back to their defaults and the rotator is asked
// for its status.
void TF_KRO::showEvent(QShowEvent* event) {
    setDialFills(kPitchFill, kPitch1Fill);
    send(antenna::statusRequest());
    QWidget::showEvent(event);
}

void TF_KRO::dialTouched(QPointF at) {
    // The touch goes to AntennaDial with the disc's size. The main form's key then takes the
    // focus, and selection record 1 is queued; a refused record shows the queue's message through
    // the link.
    dial_.touch(at.x(), at.y(), S_Geber->width(), S_Geber->height());
    port_.focusAntennaKey();
    link_.send(cmd::shortSelectionRecord(1, cmd::Page::LoopAntenna), LimitPolicy::Always);
}

bool TF_KRO::eventFilter(QObject* watched, QEvent* event) {
    // Events of any other watched object take the normal path.
    if (watched != S_Geber) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) dialTouched(press->position());
        // Every press on the dial is consumed; only a left press counts as a touch.
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        auto* move = static_cast<QMouseEvent*>(event);
        const QPointF at = move->position();
        // The pointer stays where it is: it follows the device's next position report.
        if (auto datagram = dial_.move(at.x(), at.y(), S_Geber->width(), S_Geber->height(),
                                       move->buttons().testFlag(Qt::LeftButton), model_.AntennaPosition))
            send(*datagram);
        // Moves are consumed too, whether or not a datagram was sent.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TF_KRO::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // A wheel event with no vertical turn, such as a horizontal scroll, changes nothing.
    if (delta == 0) return;
    // The new position is written to the model at once, so the next wheel step starts from it. It
    // goes to the rotator as one byte.
    model_.AntennaPosition = AntennaDial::wheelPosition(model_.AntennaPosition, delta);
    send(antenna::setDatagram(uint8_t(model_.AntennaPosition)));
    event->accept();
}

void TF_KRO::onOffClicked() {
    // The value sent depends on the model's on state and position, as AntennaDial::onOffValue
    // works it out.
    send(antenna::setDatagram(AntennaDial::onOffValue(model_.AntennaOn, model_.AntennaPosition)));
}

void TF_KRO::closeClicked() {
    // Record 0 deselects the dial on the device. The version text goes back to its placeholder, so
    // a reopened dialog shows no stale version.
    link_.send(cmd::shortSelectionRecord(0, cmd::Page::LoopAntenna), LimitPolicy::Always);
    L_Ver->setText(QStringLiteral("Ver: xx"));
    close();
}

void TF_KRO::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A vertical gradient over the whole form, white at the top.
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    fill.setColorAt(0.5, QColor(0x9F, 0xD1, 0xEF));
    fill.setColorAt(1, QColor(0x66, 0xEC, 0xCC));
    p.fillRect(rect(), fill);
    // Ticks every 45 degrees around the dial.
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(kDialX + kDial / 2.0, kDialY + kDial / 2.0);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 3));
    // Eight ticks, 45 degrees apart starting at the +x axis, drawn from radius 182 to 194, just
    // outside the dial's 180 px radius.
    for (int i = 0; i < 8; ++i) {
        const double t = i * kPi / 4;
        const QPointF dir(std::cos(t), std::sin(t));
        p.drawLine(centre + dir * (kDial / 2.0 + 2), centre + dir * (kDial / 2.0 + 14));
    }
}

}  // namespace kv
