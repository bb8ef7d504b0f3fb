// The link panel: what the Wi-Fi link is doing, opened from the main screen's Wi-Fi percentage (a double
// tap or a long press) and closed by its own key. Frames per second, lost frames, the longest gap, the
// frames' inter-arrival time, each reconnect of the last hour with its time and cause, bytes skipped to
// find frame boundaries, report blocks acknowledged and repeated, the command queue, the playback ring,
// and a plot of frames per second and lost frames over the last 10 minutes. The figures are read once a
// second while the panel is shown. It is laid out for the 1920 x 1200 form and scaled with it.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "link/link_stats.h"
#include "platform/hooks.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kv {

// Every hook is required by the program (its start-up check names an empty one).
struct LinkPanelHooks {
    Required<LinkFigures()> figures;  // the figures now (UI thread)
    Required<double()> formScale;     // the main form's layout scale (1 at 1920 x 1200)

    std::vector<std::string> missing() const {
        return missingHooks("LinkPanelHooks", {KV_HOOK(figures), KV_HOOK(formScale)});
    }
};

// The panel's rows as label and text, in order (no window needed).
std::vector<std::pair<QString, QString>> linkPanelRows(const LinkFigures& f);
// The reconnects of the last hour, newest first: "hh:mm:ss  cause", local time.
std::vector<QString> reconnectLines(const LinkFigures& f);

// The plot of frames per second (green line) and lost frames (red bars) over the last 10 minutes.
class LinkPlot : public QWidget {
    Q_OBJECT
  public:
    explicit LinkPlot(QWidget* parent = nullptr);
    void setFigures(const LinkFigures& f);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    std::array<uint16_t, LinkFigures::kHistorySeconds> fps_{};
    std::array<uint16_t, LinkFigures::kHistorySeconds> lost_{};
};

class LinkPanel : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 1240, kHeight = 840;  // at the form's full size
    static constexpr int kRefreshMs = 1000;

    LinkPanel(QWidget* mainForm, LinkPanelHooks hooks);

    // Scales to the form, stands centred on it, shows the figures now and keeps them up to date.
    void open();
    // Reads the figures again (the timer calls it once a second while the panel is shown).
    void refresh();

    // The text of a row by its label ("Frames per second"), for tests; empty for an unknown label.
    QString rowText(const QString& label) const;
    QString reconnectText() const;

    QLabel* Title = nullptr;
    QLabel* LReconnects = nullptr;
    LinkPlot* Plot = nullptr;
    QPushButton* B_Close = nullptr;

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    struct Scaled {
        QWidget* widget;
        QRect rect;
        int fontPx;
    };
    template <class W>
    W* place(W* widget, const char* name, QRect rect, int fontPx);
    void applyScale(double scale);

    QWidget* mainForm_;
    LinkPanelHooks hooks_;
    QTimer* timer_ = nullptr;
    std::vector<Scaled> scaled_;
    std::vector<std::pair<QLabel*, QLineEdit*>> rows_;
    double scale_ = 0;
};

}  // namespace kv
