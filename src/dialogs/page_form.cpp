/*
 * Base of the page windows: a fixed-size top-level window over the main form, with a title,
 * read-only rows keyed by tag, keys and filled panels, all built by the subclass's constructor
 * through these helpers. Rows and their labels carry a RowTag property and use this form as their
 * event filter. A left press on either therefore becomes rowPressed(tag, position), which by
 * default sends a selection record for this page. Every row accessor returns null or empty for an
 * unknown tag. Sends go through the context's link, each with its own limit policy.
 */
#include "dialogs/page_form.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>

#include "link/command_records.h"

namespace kv {

namespace {

constexpr int kTitleFontPx = 38;
constexpr int kEditFontPx = 32;
constexpr int kLabelFontPx = 26;
// Tag holds a key's or row's code, RowTag marks a widget whose press selects a row, and
// StyleLookup keeps the style name a row was given.
const char* const kTagProperty = "Tag";
const char* const kRowProperty = "RowTag";
const char* const kStyleProperty = "StyleLookup";

QFont pixelFont(int px) {
    QFont f;
    f.setPixelSize(px);
    return f;
}

}  // namespace

// Styles 1 and 4 give the same yellow, blue-bordered look, and styles 2 and 3 the same plain white
// one. Any other name returns an empty sheet, which clears the row's sheet.
QString editStyleSheet(const QString& style) {
    // Style 1 is the look of a selected main-screen field, style 2 the DAB channel field's plain look.
    if (style == style::Edit1Style1)
        return QStringLiteral(
            "QLineEdit { background: #FFFF00; color: #000000; border: 3px solid #0000FF; }");
    if (style == style::Edit1Style2)
        return QStringLiteral(
            "QLineEdit { background: #FFFFFF; color: #000000; border: 1px solid #808080; }");
    if (style == style::Edit1Style3)
        return QStringLiteral(
            "QLineEdit { background: #FFFFFF; color: #000000; border: 1px solid #808080; }");
    if (style == style::Edit1Style4)
        return QStringLiteral(
            "QLineEdit { background: #FFFF00; color: #000000; border: 3px solid #0000FF; }");
    return {};
}

// The form is parented to the main form but is a window of its own, kept above the others.
PageForm::PageForm(const FormContext& context, const FormLook& look, int page)
    : QWidget(context.mainForm,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      context_(context),
      page_(page),
      at_(look.at) {
    setObjectName(look.name);
    setWindowTitle(look.title);
    setFixedSize(look.size);
    // This is needed for the palette's Window colour to be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, look.fill);
    setPalette(pal);

    title_ = new QLabel(look.title, this);
    title_->setObjectName("Title");
    title_->setFont(pixelFont(kTitleFontPx));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(look.titleColour.name()));
    title_->setAlignment(Qt::AlignCenter);
    title_->setGeometry(0, 4, look.size.width(), look.titleHeight);
}

QPoint PageForm::placeOnMainForm() const {
    // A fixed position from the form's look wins. Otherwise the form is centred: for example, 1440
    // x 829 on 1920 x 1200 gives (240, 185).
    if (at_) return *at_;
    const QWidget* main = context_.mainForm;
    // Without a main form, a 1920 x 1200 area is assumed.
    const QSize area = main ? main->size() : QSize(1920, 1200);
    return QPoint((area.width() - width()) / 2, (area.height() - height()) / 2);
}

void PageForm::show() {
    QPoint at = placeOnMainForm();
    // The position is in main-form coordinates while this is a top-level window, so it must be
    // mapped to global coordinates.
    if (context_.mainForm) at = context_.mainForm->mapToGlobal(at);
    move(at);
    QWidget::show();
    raise();
}

void PageForm::close() { QWidget::close(); }

bool PageForm::hasRow(int tag) const { return rows_.count(tag) != 0; }

void PageForm::setSelectedRow(int tag) { selected_ = tag; }

void PageForm::setRowStyle(int tag, const QString& style) {
    QLineEdit* edit = row(tag);
    if (!edit) return;
    // The name is stored so rowStyle can report it, since the sheet alone does not show which
    // style it came from.
    edit->setProperty(kStyleProperty, style);
    edit->setStyleSheet(editStyleSheet(style));
}

QLineEdit* PageForm::row(int tag) const {
    const auto it = rows_.find(tag);
    return it == rows_.end() ? nullptr : it->second.edit;
}

QLabel* PageForm::rowLabel(int tag) const {
    const auto it = rows_.find(tag);
    return it == rows_.end() ? nullptr : it->second.label;
}

QString PageForm::rowText(int tag) const {
    const QLineEdit* edit = row(tag);
    return edit ? edit->text() : QString();
}

QString PageForm::rowStyle(int tag) const {
    const QLineEdit* edit = row(tag);
    return edit ? edit->property(kStyleProperty).toString() : QString();
}

void PageForm::addRowColumn(const std::vector<RowEntry>& rows, QPoint origin, int labelWidth, int editWidth,
                            int pitch, int rowHeight) {
    // Each line holds a label and then an edit starting labelWidth to its right; y grows by pitch
    // for each entry.
    int y = origin.y();
    for (const RowEntry& r : rows) {
        addRow(r.tag, QString::fromUtf8(r.label), QString::fromUtf8(r.placeholder),
               QRect(origin.x(), y, labelWidth, rowHeight),
               QRect(origin.x() + labelWidth, y, editWidth, rowHeight));
        y += pitch;
    }
}

QLineEdit* PageForm::addRow(int tag, const QString& label, const QString& placeholder, QRect labelRect,
                            QRect editRect, const QString& editName) {
    // operator[] creates the entry for a new tag.
    Row& r = rows_[tag];
    // An empty label creates no label widget, and rowLabel then returns null for this tag.
    if (!label.isEmpty()) {
        r.label = new QLabel(label, this);
        r.label->setProperty(kTagProperty, tag);
        // The label carries RowTag too, so pressing it selects its row just as pressing the edit
        // does.
        r.label->setProperty(kRowProperty, tag);
        r.label->setFont(pixelFont(kLabelFontPx));
        r.label->setStyleSheet(QStringLiteral("color: #000000;"));
        r.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Taking 8 px off the right leaves a gap before the edit.
        r.label->setGeometry(labelRect.adjusted(0, 0, -8, 0));
        r.label->installEventFilter(this);
    }
    r.edit = new QLineEdit(placeholder, this);
    r.edit->setObjectName(editName.isEmpty() ? QStringLiteral("Edit%1").arg(tag) : editName);
    r.edit->setProperty(kTagProperty, tag);
    r.edit->setProperty(kRowProperty, tag);
    r.edit->setReadOnly(true);
    r.edit->setFocusPolicy(Qt::NoFocus);  // no caret: the device decides what is selected
    r.edit->setContextMenuPolicy(Qt::NoContextMenu);
    r.edit->setCursor(Qt::ArrowCursor);
    r.edit->setFont(pixelFont(kEditFontPx));
    r.edit->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    r.edit->setGeometry(editRect);
    r.edit->installEventFilter(this);
    // Every new row starts with style 3, the plain look.
    setRowStyle(tag, style::Edit1Style3);
    return r.edit;
}

QPushButton* PageForm::addKey(const char* name, const QString& text, int tag, QRect rect, int fontPx) {
    auto* key = new QPushButton(text, this);
    key->setObjectName(name);
    // Subclasses read this Tag back, for example to send it as the key's button code.
    key->setProperty(kTagProperty, tag);
    key->setFont(pixelFont(fontPx));
    key->setFocusPolicy(Qt::NoFocus);
    key->setGeometry(rect);
    key->setStyleSheet(QStringLiteral(
        "QPushButton { background: #E0E0E0; color: black; border: 2px solid #606060; border-radius: 8px; }"
        "QPushButton:pressed { background: #A0A0A0; } QPushButton:disabled { color: #909090; }"));
    return key;
}

void PageForm::sendOnClick(QPushButton* key, std::vector<uint8_t> record, LimitPolicy policy) {
    // The record is moved into the lambda and sent again on every click; the send's result is
    // ignored.
    connect(key, &QPushButton::clicked, this,
            [this, record = std::move(record), policy] { context_.link.send(record, policy); });
}

void PageForm::setCloseKey(QPushButton* key, std::vector<uint8_t> record, LimitPolicy policy) {
    closeKey_ = key;
    sendOnClick(key, std::move(record), policy);
}

QWidget* PageForm::addPanel(const char* name, QRect rect, QColor fill) {
    auto* panel = new QWidget(this);
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, fill);
    panel->setPalette(pal);
    panel->setGeometry(rect);
    // The panel is lowered beneath all siblings existing so far, the title included, so panels
    // stay behind the controls laid over them.
    panel->lower();
    return panel;
}

void PageForm::setRowText(int tag, const QString& text) {
    if (QLineEdit* edit = row(tag)) edit->setText(text);
}

void PageForm::setRowLabel(int tag, const QString& text) {
    if (QLabel* label = rowLabel(tag)) label->setText(text);
}

bool PageForm::sendSelection(int tag, uint8_t extra) {
    // Returns whether the link accepted the record; the form's page number travels with the tag.
    return context_.link.send(cmd::selectionRecord(uint8_t(tag), cmd::Page(page_), extra),
                              LimitPolicy::Refuse);
}

void PageForm::rowPressed(int tag, QPoint) {
    // When a selectable list is set, presses on other rows do nothing; without one, every row can
    // be selected.
    if (selectable_ && std::find(selectable_->begin(), selectable_->end(), tag) == selectable_->end()) return;
    sendSelection(tag);
}

void PageForm::changeEvent(QEvent* event) {
    // The record is sent only when it has been turned on and the window has just become active,
    // never when the window loses activation.
    if (event->type() == QEvent::ActivationChange && activationRecord_ && isActiveWindow())
        context_.link.send(cmd::shortSelectionRecord(0, cmd::Page::LoopAntenna), LimitPolicy::Always);
    QWidget::changeEvent(event);
}

bool PageForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const QVariant tag = watched->property(kRowProperty);
        auto* press = static_cast<QMouseEvent*>(event);
        // Only left presses on RowTag widgets are handled here; all other events pass on.
        if (tag.isValid() && press->button() == Qt::LeftButton) {
            // The position is in the pressed widget's own coordinates.
            rowPressed(tag.toInt(), press->position().toPoint());
            // Returning true consumes the press, so the read-only edit never handles it itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kv
