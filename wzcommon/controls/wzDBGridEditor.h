#pragma once

// The data grid's in-place editor and its date picker: the editor carries a
// button drawn by the program with a hover look that stays usable in
// read-only cells (but for dates), opens the column's pick list, and for date
// fields opens a month calendar below or above the cell.

#include "wzcommon/controls/wzControlKit.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>

namespace tabulix {

class TWZDBGrid;
class TField;

// How the editor's button works: none, an ellipsis (or the calendar of a
// date field), or the column's pick list.
enum TEditStyle { esSimple, esEllipsis, esPickList };

// Date fields, which get the calendar: date, date-time and time stamps, not times.
bool IsCalendarField(const TField *field);

class TwzDBGridInplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TwzDBGridInplaceEdit(TWZDBGrid *grid);

    TEditStyle EditStyle() const { return m_editStyle; }
    void SetEditStyle(TEditStyle style);
    // The button's rectangle; empty without a button.
    QRect ButtonRect() const;
    bool ButtonEnabled() const;
    bool MouseHoverButton() const { return m_mouseHoverButton; }
    bool ButtonPressed() const { return m_pressed; }
    QListWidget *PickList() const { return m_pickList; }
    bool ListVisible() const { return m_pickList && m_pickList->isVisible(); }
    void DropDown();
    void CloseUp(bool accept);
    // The grid's side of the editor: style, read-only state and font.
    void UpdateContents();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdateHover(QPoint pos);
    void ButtonClick();

    TWZDBGrid *m_grid;
    TEditStyle m_editStyle = esSimple;
    bool m_mouseHoverButton = false;
    bool m_pressed = false;
    bool m_tracking = false;
    QListWidget *m_pickList = nullptr;
};

// The date picker: a month calendar in a framed child of the grid that
// reports the day the user picks and keeps the time of day it started with.
class TwzDBGridCalendar : public QFrame {
    Q_OBJECT
public:
    explicit TwzDBGridCalendar(QWidget *parent);

    QCalendarWidget *Calendar() const { return m_calendar; }
    // The picker's value: the shown day with the kept time.
    double DateTime() const;
    void SetDateTime(double value);
    QDate Date() const { return m_calendar->selectedDate(); }

    // The user picked a day.
    TNotifyEvent OnChange;

private:
    QCalendarWidget *m_calendar;
    double m_time = 0;
};

} // namespace tabulix
