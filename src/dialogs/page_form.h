// A dialog page as the device drives it: a top-level form with a fill, a title, rows of a label and a
// read-only edit that share a Tag, and keys that send their records. The device opens, closes and selects
// in the form through the page reports; the form itself only sends records.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <map>
#include <optional>
#include <vector>

#include "dialogs/dialog_link.h"
#include "link/style_names.h"
#include "state/number_format.h"
#include "state/page_reports_table.h"
#include "state/receiver_state.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

struct FormLook {
    const char* name;   // object name ("F_Setup")
    const char* title;  // the title label's text and the window title
    QSize size;         // client area
    QColor fill;
    std::optional<QPoint> at;  // place on the main form; none: centred on it
    QColor titleColour = QColor(0xFF, 0xFF, 0x00);
    int titleHeight = 64;
};

// What the pages share beyond their own controls.
struct FormContext {
    QWidget* mainForm = nullptr;  // the forms stand over it; may be null (tests)
    DialogLink link;
    TReceiverState* state = nullptr;
    NumberFormat numbers;
};

class PageForm : public QWidget, public PageDialog {
    Q_OBJECT
  public:
    PageForm(const FormContext& context, const FormLook& look, int page);

    // PageDialog
    void show() override;
    void close() override;
    bool hasRow(int tag) const override;
    int selectedRow() const override { return selected_; }
    void setSelectedRow(int tag) override;
    void setRowStyle(int tag, const QString& style) override;

    int page() const { return page_; }
    QLabel* titleLabel() const { return title_; }
    QLineEdit* row(int tag) const;
    QLabel* rowLabel(int tag) const;
    QString rowText(int tag) const;
    QString rowStyle(int tag) const;
    // The key that asks the device to close the page (none on the DAB page).
    QPushButton* closeKey() const { return closeKey_; }

    // Where the form stands, in the coordinates of the main form's window.
    QPoint placeOnMainForm() const;

  protected:
    struct RowEntry {
        int tag;
        const char* label;
        const char* placeholder;
    };
    // A column of rows: labels from `origin`, `labelWidth` wide, then edits `editWidth` wide, `pitch` apart.
    void addRowColumn(const std::vector<RowEntry>& rows, QPoint origin, int labelWidth, int editWidth,
                      int pitch, int rowHeight = 56);
    QLineEdit* addRow(int tag, const QString& label, const QString& placeholder, QRect labelRect,
                      QRect editRect, const QString& editName = {});
    QPushButton* addKey(const char* name, const QString& text, int tag, QRect rect, int fontPx = 32);
    // Makes `key` send `record` under `policy` (a refusal shows "No WiFi Connection!").
    void sendOnClick(QPushButton* key, std::vector<uint8_t> record, LimitPolicy policy);
    void setCloseKey(QPushButton* key, std::vector<uint8_t> record, LimitPolicy policy);
    // The close key of a form that sends the record from its own handler.
    void setCloseKey(QPushButton* key) { closeKey_ = key; }
    // A panel of another colour behind some of the rows.
    QWidget* addPanel(const char* name, QRect rect, QColor fill);
    void setRowText(int tag, const QString& text);
    void setRowLabel(int tag, const QString& text);
    // Only these rows send a selection record when touched (default: every row).
    void setSelectableRows(std::vector<int> tags) { selectable_ = std::move(tags); }

    // A row's edit or label was pressed at `pos` (in the pressed widget). The default sends the selection
    // record C0, Tag, page, extra when the row is selectable.
    virtual void rowPressed(int tag, QPoint pos);
    bool sendSelection(int tag, uint8_t extra = 0);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Each time the form becomes the active window it queues the short selection record C0 00 10 (the
    // knob leaves the loop antenna), whatever the queue holds.
    void setActivationRecord(bool on) { activationRecord_ = on; }

    TReceiverState& state() { return *context_.state; }
    const NumberFormat& numbers() const { return context_.numbers; }
    const DialogLink& link() const { return context_.link; }

  private:
    struct Row {
        QLabel* label = nullptr;
        QLineEdit* edit = nullptr;
    };

    FormContext context_;
    int page_;
    std::optional<QPoint> at_;
    QLabel* title_ = nullptr;
    QPushButton* closeKey_ = nullptr;
    std::map<int, Row> rows_;
    std::optional<std::vector<int>> selectable_;
    int selected_ = -1;
    bool activationRecord_ = false;
};

// The style sheet of a named edit look (empty for an unknown name).
QString editStyleSheet(const QString& style);

}  // namespace kv
