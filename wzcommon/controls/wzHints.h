#pragma once

// The program's hint windows: TwzHint shows a cell note with its icon or a
// name and value with the name in bold; TwzHintPropertyList shows lines of
// names and values with the values in one column, after optional heading lines
// and a bold title. A data text given with the hint steers the layout.

#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QIcon>
#include <QWidget>

namespace tabulix {

// A tool-tip window of the program's own: pale background, a frame, text in
// clInfoText. Derived windows lay their text out themselves.
class THintWindow : public QWidget {
    Q_OBJECT
public:
    explicit THintWindow(QWidget *parent = nullptr);

    // The window's size for a hint wrapped to maxWidth, at (0, 0).
    virtual QRect CalcHintRect(int maxWidth, const QString &hint, const QString &data);
    // Places the window at a screen rectangle with the hint and shows it.
    void ActivateHint(const QRect &rect, const QString &hint);
    QString HintText() const { return m_hint; }
    // A picture of the window as it paints itself.
    QImage Picture();

protected:
    virtual void Paint(TCanvas &canvas);
    // The standard text drawing: wrapped, from 2 pixels in.
    void PaintPlain(TCanvas &canvas);
    TFont HintFont(bool bold = false) const;
    int LetterHeight(bool bold = false) const;
    int TextWidth(const QString &text, bool bold = false) const;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_hint;
};

class TwzHint : public THintWindow {
    Q_OBJECT
public:
    explicit TwzHint(QWidget *parent = nullptr);
    QRect CalcHintRect(int maxWidth, const QString &hint, const QString &data) override;

    TCellNoteStyle CellNoteStyle() const { return m_cellNoteStyle; }
    QString Separator() const { return m_separator; }
    bool Increased() const { return m_increased; }

protected:
    void Paint(TCanvas &canvas) override;

private:
    bool HasSeparator() const;

    QString m_separator;
    bool m_increased = false;
    TCellNoteStyle m_cellNoteStyle = cnsNone;
};

class TwzHintPropertyList : public THintWindow {
    Q_OBJECT
public:
    explicit TwzHintPropertyList(QWidget *parent = nullptr);
    // Raises EConvertError for a ListStartLine that is not an integer.
    QRect CalcHintRect(int maxWidth, const QString &hint, const QString &data) override;

    int ListStartLine() const { return m_listStartLine; }
    bool SeparateList() const { return m_separateList; }
    int MaxNameWidth() const { return m_maxNameWidth; }
    bool Increased() const { return m_increased; }

protected:
    void Paint(TCanvas &canvas) override;

private:
    bool HasSeparator() const;

    QString m_listItemSeparator;
    QString m_listTitle;
    int m_listStartLine = 1;
    bool m_separateList = false;
    bool m_increased = false;
    int m_maxNameWidth = 0;
};

// The application's hint pauses in milliseconds: before the first hint, and
// before the next one while a hint is up. Controls that show hints of their
// own wait as long; they start at 500 and 50.
int HintPause();
int HintShortPause();
void SetHintPauses(int shortPause, int pause);

// Width and height of an icon's picture; (0, 0) without an icon.
QSize GetIconSize(const QIcon &icon);

} // namespace tabulix
