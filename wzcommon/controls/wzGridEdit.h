#pragma once

// The string grid's in-place editor: a line edit with an ellipsis button, a
// drop-down button or both at its right edge, and the pick list the drop-down
// button opens.

#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QLineEdit>
#include <QListWidget>

#include <functional>

namespace tabulix {

class TwzStringGrid;
class TwzGridEdit;

// Milliseconds since some fixed moment; the type-ahead timing asks it.
using TTickClock = std::function<qint64()>;

// A list that pops up under its editor without taking the focus; typed
// letters select the first item beginning with them.
class TPickListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TPickListBox(TwzGridEdit *editor);

    virtual int CalcItemHeight() const;
    int ItemHeight() const { return m_itemHeight; }
    void UpdateItemHeight();
    QString SearchText() const { return m_searchText; }
    void SetClock(TTickClock clock) { m_clock = std::move(clock); }
    // Type-ahead for a key the editor hands on; true when it was consumed.
    bool KeyPress(QKeyEvent *event);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TwzGridEdit *m_editor;
    int m_itemHeight = 11;
    QString m_searchText;
    qint64 m_searchTickCount = 0;
    TTickClock m_clock;
};

class TwzGridEdit : public QLineEdit {
    Q_OBJECT
public:
    TwzGridEdit(TwzStringGrid *grid, QWidget *parent);
    ~TwzGridEdit() override;

    TwzStringGrid *Grid() const { return m_grid; }
    TInplaceButtonStyle EditStyle() const { return m_editStyle; }
    void SetEditStyle(TInplaceButtonStyle style);
    int ButtonWidth() const { return m_buttonWidth; }
    // The right button, or the left one of two, in the editor's coordinates.
    QRect GetButtonRect(bool leftButton) const;
    TPickListBox *PickList() const { return m_pickList; }
    bool ListVisible() const { return m_listVisible; }
    bool Pressed() const { return m_pressed; }
    bool LeftButtonPressed() const { return m_leftButtonPressed; }
    bool HoverRightButton() const { return m_mouseHoverRightButton; }
    bool HoverLeftButton() const { return m_mouseHoverLeftButton; }

    void DropDown();
    void CloseUp(bool accept);
    // Enter, Esc and Alt with Up or Down for the list; true when consumed.
    bool DoDropDownKeys(int key, Qt::KeyboardModifiers shift);
    void ListMouseUp(Qt::MouseButton button, QPoint pos);
    void StopTracking();
    // Keys the editor sees before the grid: the list's keys and Ctrl+Enter;
    // true when consumed.
    bool PreviewKey(QKeyEvent *event);
    void TrackButton(int x, int y);
    // Lays the text out beside the buttons and the cell's picture.
    void BoundsChanged();

protected:
    virtual QWidget *GetDataList() { return nullptr; }
    virtual void PrepareDataList() {}
    virtual void FillPickList(TPickListBox *pickList);
    virtual void GetUnpickedValue(QString &value) { value.clear(); }
    virtual void ApplyCloseUp(const QString &value, bool accept, bool haveValue);

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    bool HasButtons() const { return m_editStyle != ibNone; }
    bool TwoButtons() const { return m_editStyle == ibAutoEllipsis; }
    bool ClickStyle() const
    {
        return m_editStyle == ibEllipsis || m_editStyle == ibAutoEllipsis || m_editStyle == ibPseudoAuto;
    }
    int PictureStrip() const;
    void UpdateHover(QPoint pos);

    TwzStringGrid *m_grid;
    int m_buttonWidth = 16;
    TPickListBox *m_pickList = nullptr;
    QWidget *m_activeList = nullptr;
    TInplaceButtonStyle m_editStyle = ibNone;
    bool m_listVisible = false;
    bool m_tracking = false;
    bool m_leftButtonTracking = false;
    bool m_pressed = false;
    bool m_leftButtonPressed = false;
    bool m_mouseHoverLeftButton = false;
    bool m_mouseHoverRightButton = false;
};

} // namespace tabulix
