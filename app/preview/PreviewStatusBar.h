#pragma once

// The status bar of the preview window: four panels side by side. Panel 0
// draws its text without a bevel and, while it has text, the progress bar
// at its right end; the others are sunken panels with their text.

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

namespace tabulix {

class TPreviewStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewStatusBar(QWidget *parent);

    QString PanelText(int index) const { return m_texts.at(index); }
    void SetPanelText(int index, const QString &text);
    int PanelWidth(int index) const { return m_widths.at(index); }
    void SetPanelWidth(int index, int width);
    // Room at the bar's right end that a widget laid over it takes (the
    // Cancel button of an export); the panels end before it.
    int RightReserve() const { return m_rightReserve; }
    void SetRightReserve(int width);
    // The panel's rectangle in the bar; a sunken panel is widened to show
    // its whole text, and panel 0 gives way so that they end before the
    // right reserve.
    QRect PanelRect(int index) const;
    // Where panel 0's text was last drawn: from the panel's corner, cut
    // with an ellipsis before the progress bar; empty when none was drawn.
    QRect HintRect() const { return m_hintRect; }
    // The progress bar at panel 0's right end; empty while it does not show.
    QRect ProgressRect() const;
    // Percentage of the progress bar of panel 0.
    int Progress() const { return m_progress; }
    void SetProgress(int percent);

    // A double click right of panels 0 to 2.
    std::function<void()> OnDblClickRight;
    // Panel 0's text or the progress changed: a window that runs the
    // preview out of sight shows them in its own place.
    std::function<void(const QString &text, int percent)> OnProgressChange;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int shownWidth(int index) const;

    std::array<QString, 4> m_texts;
    std::array<int, 4> m_widths{300, 50, 100, 50};
    int m_progress = 0;
    int m_rightReserve = 0;
    QRect m_hintRect;
};

} // namespace tabulix
