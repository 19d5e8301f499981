/*
 * Gives a grid cell an in-place line editor with an optional button at its right end, a drop-down
 * pick list and a month calendar for dates. The grid chooses the style by column, and the editor
 * paints the button and tracks the mouse on it. A list entry goes back to the grid through CloseUp
 * and SetEditText. An ellipsis click goes to the grid's EditButtonClick, which opens the calendar
 * or calls the host. A picked day returns through OnChange and CalendarDateChanged to
 * WriteCalendarDate, which needs the dataset in edit state before it writes the field.
 */
#include "wzcommon/controls/wzDBGridEditor.h"

#include "platform/data/DataSet.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/controls/wzDBGrid.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace tabulix {

bool IsCalendarField(const TField *field)
{
    if (!field)
        return false;
    // A time alone has no day to pick.
    return IsDateTimeDataType(field->DataType()) && field->DataType() != ftTime;
}

// --- TwzDBGridInplaceEdit ------------------------------------------------------

TwzDBGridInplaceEdit::TwzDBGridInplaceEdit(TWZDBGrid *grid)
    : QLineEdit(grid->viewport())
    , m_grid(grid)
{
    setFrame(false);
    // Without tracking, Qt sends move events just while a mouse button is held, and UpdateHover
    // would not see the mouse pass over.
    setMouseTracking(true);
}

void TwzDBGridInplaceEdit::SetEditStyle(TEditStyle style)
{
    if (style == m_editStyle)
        return;
    // The style is stored before ButtonRect is asked, as the rectangle depends on it. The right
    // margin keeps the text clear of the button.
    m_editStyle = style;
    setTextMargins(0, 0, ButtonRect().width(), 0);
    update();
}

QRect TwzDBGridInplaceEdit::ButtonRect() const
{
    if (m_editStyle == esSimple)
        return QRect();
    // The button is as wide as a scroll bar but not wider than the cell: with an extent of 17 a
    // 100 pixel editor gets x 83 to 99, and a 10 pixel one is all button.
    const int width = std::min(style()->pixelMetric(QStyle::PM_ScrollBarExtent), this->width());
    return QRect(this->width() - width, 0, width, height());
}

bool TwzDBGridInplaceEdit::ButtonEnabled() const
{
    // In pick list style just the filled list counts, so the list of a read-only cell can still be
    // opened and read; CloseUp then refuses to take the choice.
    if (m_editStyle == esPickList)
        return m_grid->SelectedColumn() && !m_grid->SelectedColumn()->PickList().isEmpty();
    if (!isEnabled())
        return false;
    TColumn *column = m_grid->SelectedColumn();
    TField *field = column ? column->Field() : nullptr;
    if (!field)
        return false;
    TDataSet *ds = m_grid->DataSet();
    if (ds && ds->CanModify() && !m_grid->ReadOnly() && !column->ReadOnly())
        return true;
    // A read-only cell keeps its button but for dates, which it cannot take.
    return !IsCalendarField(field);
}

void TwzDBGridInplaceEdit::UpdateContents()
{
    TColumn *column = m_grid->SelectedColumn();
    SetEditStyle(m_grid->GetEditStyle(m_grid->Col(), m_grid->Row()));
    TField *field = column ? column->Field() : nullptr;
    TDataSet *ds = m_grid->DataSet();
    const bool readOnly = !column || column->ReadOnly() || m_grid->ReadOnly() || !field || field->ReadOnly() ||
                          !ds || !ds->CanModify();
    setReadOnly(readOnly);
    if (column)
        setFont(column->Font().toQFont(logicalDpiY()));
}

void TwzDBGridInplaceEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    const QRect button = ButtonRect();
    if (button.isEmpty())
        return;
    TCanvas canvas(this);
    const bool date = IsCalendarField(m_grid->SelectedField());
    const int kind = m_editStyle == esEllipsis && !date ? 1 : 0;
    // The cursor position is asked as well, because no move event need arrive when the editor
    // opens under a resting mouse.
    const bool hot = m_mouseHoverButton || button.contains(mapFromGlobal(QCursor::pos()));
    DrawInplaceEditButton(canvas, button, kind, hot && ButtonEnabled(), m_pressed, ButtonEnabled());
}

void TwzDBGridInplaceEdit::UpdateHover(QPoint pos)
{
    if (!ButtonEnabled())
        return;
    const bool over = ButtonRect().contains(pos);
    if (over != m_mouseHoverButton) {
        m_mouseHoverButton = over;
        update(ButtonRect());
    }
}

void TwzDBGridInplaceEdit::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A left press on the button does not reach QLineEdit, even when the button is disabled, so it
    // cannot move the caret. Tracking starts for an enabled button and makes the following moves
    // and the release belong to it.
    if (event->button() == Qt::LeftButton && ButtonRect().contains(pos)) {
        if (ButtonEnabled()) {
            m_tracking = true;
            m_pressed = true;
            update(ButtonRect());
            // The pick list opens on the press, as a drop-down button does.
            if (m_editStyle == esPickList) {
                if (ListVisible())
                    CloseUp(false);
                else
                    CallHandler([this] { DropDown(); });
            }
        }
    } else {
        if (ListVisible())
            CloseUp(false);
        QLineEdit::mousePressEvent(event);
    }
    if (!m_grid->hasFocus() && !hasFocus())
        m_grid->setFocus(Qt::MouseFocusReason);
}

void TwzDBGridInplaceEdit::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    UpdateHover(pos);
    if (m_tracking) {
        const bool down = ButtonRect().contains(pos);
        // While the button is held, the pressed look follows the pointer. The moves are kept from
        // QLineEdit, so dragging does not select text.
        if (down != m_pressed) {
            m_pressed = down;
            update(ButtonRect());
        }
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void TwzDBGridInplaceEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tracking) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    // Releasing outside the button cancels the click. The state is reset before ButtonClick, which
    // may open the calendar or run host code. A pick list has already acted on the press.
    const bool over = ButtonRect().contains(event->position().toPoint());
    m_tracking = false;
    m_pressed = false;
    update(ButtonRect());
    if (over && m_editStyle == esEllipsis)
        ButtonClick();
}

void TwzDBGridInplaceEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on the button is two clicks on it, not a word selection.
    if (ButtonRect().contains(event->position().toPoint())) {
        // Qt sends the second press of a quick pair as a double click. Handled as a press, it
        // starts tracking again, and the release after it gives the second click.
        mousePressEvent(event);
        return;
    }
    QLineEdit::mouseDoubleClickEvent(event);
}

void TwzDBGridInplaceEdit::leaveEvent(QEvent *event)
{
    QLineEdit::leaveEvent(event);
    if (m_mouseHoverButton) {
        m_mouseHoverButton = false;
        update(ButtonRect());
    }
}

void TwzDBGridInplaceEdit::ButtonClick()
{
    CallHandler([this] { m_grid->EditButtonClick(); });
}

void TwzDBGridInplaceEdit::keyPressEvent(QKeyEvent *event)
{
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (ListVisible()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            CloseUp(true);
            return;
        case Qt::Key_Escape:
            CloseUp(false);
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (alt) {
                CloseUp(true);
                return;
            }
            // The list does not hold the focus, so the arrows are passed to it by hand to move its
            // current entry.
            QApplication::sendEvent(m_pickList, event);
            return;
        default:
            break;
        }
    } else if (m_editStyle == esPickList && alt && event->key() == Qt::Key_Down) {
        CallHandler([this] { DropDown(); });
        return;
    } else if (m_editStyle == esEllipsis && event->key() == Qt::Key_Return &&
               (event->modifiers() & Qt::ControlModifier)) {
        ButtonClick();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TwzDBGridInplaceEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (ListVisible())
        CloseUp(false);
}

void TwzDBGridInplaceEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    setTextMargins(0, 0, ButtonRect().width(), 0);
}

void TwzDBGridInplaceEdit::DropDown()
{
    if (ListVisible())
        return;
    TColumn *column = m_grid->SelectedColumn();
    if (!column || column->PickList().isEmpty())
        return;
    if (!m_pickList) {
        m_pickList = new QListWidget(this);
        // A tool tip window can reach beyond the grid's edges. It must not take the activation or
        // the focus, or focusOutEvent would close it as soon as it opened.
        m_pickList->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        m_pickList->setAttribute(Qt::WA_ShowWithoutActivating);
        m_pickList->setFocusPolicy(Qt::NoFocus);
        m_pickList->setFrameShape(QFrame::Box);
        m_pickList->setLineWidth(1);
        m_pickList->setUniformItemSizes(true);
        connect(m_pickList, &QListWidget::itemClicked, this, [this] { CloseUp(true); });
    }
    m_pickList->setFont(font());
    m_pickList->clear();
    m_pickList->addItems(column->PickList());
    const QList<QListWidgetItem *> current = m_pickList->findItems(text(), Qt::MatchExactly);
    if (!current.isEmpty())
        m_pickList->setCurrentItem(current.front());
    // With 20 entries, DropDownRows 7, rows of 18 pixels and a frame of 1, the height is 7 * 18 +
    // 2 = 128.
    const int rows = std::min(int(m_pickList->count()), column->DropDownRows());
    const int rowHeight = m_pickList->sizeHintForRow(0);
    const int height = rows * rowHeight + 2 * m_pickList->frameWidth();
    m_pickList->resize(width(), height);
    // Below the editor, or above it when the screen ends first.
    QPoint at = mapToGlobal(QPoint(0, this->height()));
    const QScreen *screen = this->screen();
    // For an editor 20 high at y 980 and a list of 128, the lower edge would be 1128; past a
    // screen bottom of 1079 the list goes to 980 - 128 = 852.
    if (screen && at.y() + height > screen->availableGeometry().bottom())
        at.setY(mapToGlobal(QPoint(0, 0)).y() - height);
    m_pickList->move(at);
    m_pickList->show();
    update();
}

void TwzDBGridInplaceEdit::CloseUp(bool accept)
{
    if (!ListVisible())
        return;
    QListWidgetItem *chosen = m_pickList->currentItem();
    const bool picked = chosen && chosen->isSelected();
    const QString value = picked ? chosen->text() : QString();
    m_pickList->hide();
    update();
    // The list is hidden already, so ListVisible() is false while the grid handles the new text. A
    // read-only editor shows its list but takes nothing from it.
    if (accept && picked && !isReadOnly()) {
        setText(value);
        m_grid->SetEditText(m_grid->Col(), m_grid->Row(), value);
        update();
    }
}

// --- TwzDBGridCalendar ---------------------------------------------------------

TwzDBGridCalendar::TwzDBGridCalendar(QWidget *parent)
    : QFrame(parent)
    , m_calendar(new QCalendarWidget(this))
{
    // Raised bevel edges on all four sides.
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_calendar);
    m_calendar->setGridVisible(false);
    // EditButtonClick uses size() to place the picker before it is first shown, so the size has to
    // be right from the start.
    resize(sizeHint());
    auto picked = [this] {
        CallHandler([this] {
            if (OnChange)
                OnChange(this);
        });
    };
    connect(m_calendar, &QCalendarWidget::clicked, this, picked);
    connect(m_calendar, &QCalendarWidget::activated, this, picked);
}

double TwzDBGridCalendar::DateTime() const
{
    // Before day 0 the time counts away from zero: day -2 with a kept time of 0.25 is -2.25, while
    // day 2 gives 2.25.
    const double day = QDateToDateTime(m_calendar->selectedDate());
    return day >= 0 ? day + m_time : day - m_time;
}

void TwzDBGridCalendar::SetDateTime(double value)
{
    m_calendar->setSelectedDate(DateTimeToQDate(value));
    m_time = std::fabs(value - std::trunc(value));
}

// --- the grid's side -------------------------------------------------------------

QLineEdit *TWZDBGrid::CreateEditor()
{
    return new TwzDBGridInplaceEdit(this);
}

bool TWZDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The editor's own keys: its open list takes the arrows, Enter and
    // Escape; Alt with an arrow opens and closes the list, Ctrl+Enter clicks.
    auto *editor = qobject_cast<TwzDBGridInplaceEdit *>(InplaceEditor());
    if (editor && watched == editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool arrow = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Returning false lets the key go on to the editor's keyPressEvent; the remaining keys are
        // offered to the base filter first.
        if (editor->ListVisible() || (arrow && (key->modifiers() & Qt::AltModifier)) ||
            (enter && (key->modifiers() & Qt::ControlModifier) && editor->EditStyle() == esEllipsis))
            return false;
    }
    return TDBGrid::eventFilter(watched, event);
}

TEditStyle TWZDBGrid::GetEditStyle(int col, int) const
{
    TColumn *column = ColumnAt(col);
    if (!column)
        return esSimple;
    // The ellipsis wins over a filled pick list. Any other style but cbsNone gives the list when
    // it has entries; an empty list leaves a plain editor.
    if (column->ButtonStyle() == TColumnButtonStyle::cbsEllipsis)
        return esEllipsis;
    if (column->ButtonStyle() != TColumnButtonStyle::cbsNone && !column->PickList().isEmpty())
        return esPickList;
    return esSimple;
}

QRect TWZDBGrid::CheckBoxRect(int col, int row) const
{
    // Six pixels on each side of the centre and the middle one make 13. In a cell 21 wide from x 0
    // the centre is 10 and the box covers 4 to 16.
    const QPoint centre = CellRect(col, row).center();
    return QRect(centre.x() - 6, centre.y() - 6, 13, 13);
}

bool TWZDBGrid::OverCurrentCheckBox(QPoint pos) const
{
    TField *field = SelectedField();
    return field && field->DataType() == ftBoolean && m_drawBool && CellRect(Col(), Row()).width() >= 13 &&
           CheckBoxRect(Col(), Row()).contains(pos);
}

bool TWZDBGrid::CanEditShow()
{
    // The grid decides first: a read-only grid or field still opens a
    // read-only editor, as its button may be needed.
    TDataSet *ds = DataSet();
    if (!(DBOptions() & dgEditing) || !DataLink().Active() || !ds || !TCustomGrid::CanEditShow())
        return false;
    if (m_rowHeightFactor > 0)
        return false;
    TField *field = SelectedField();
    const int selected = SelectedIndex();
    if (field && selected >= 0 && selected < ColumnCount() && ds->FieldCount() >= ColumnCount()) {
        if (m_canHideColumns && m_ctrlDown && m_hDown) {
            HideEditor();
            return false;
        }
        const TFieldType type = field->DataType();
        if (m_drawGraphic && type == ftGraphic)
            return false;
        if (IsGridMemoType(type) && m_rowHeightFactor > 0)
            return false;
        if (type == ftBoolean && m_drawBool && CellRect(Col(), Row()).width() >= 13) {
            const QPoint mouse = viewport()->mapFromGlobal(QCursor::pos());
            // A click or the space key on the box must not open an editor over it. The recorded
            // press is used when there is one; without it the present mouse position is taken.
            if (m_spaceDown || (m_lastPress && OverCurrentCheckBox(*m_lastPress)) ||
                (!m_lastPress && OverCurrentCheckBox(mouse)))
                return false;
        }
    }
    bool allowEdit = true;
    if (OnShowEditor)
        CallHandler([&] { OnShowEditor(this, field, allowEdit); });
    return allowEdit;
}

QString TWZDBGrid::GetEditText(int col, int row)
{
    ClearCellSelection();
    QString text;
    try {
        // This text is a fallback for a column without a field or a closed dataset; otherwise the
        // field's own string replaces it below.
        text = TDBGrid::GetEditText(col, row);
    } catch (const Exception &) {
        // Ignored: the editor starts empty when the cell's text cannot be read.
        text.clear();
    }
    TColumn *column = ColumnAt(col);
    TField *field = column ? column->Field() : nullptr;
    TDataSet *ds = DataSet();
    if (!field || !ds || !ds->Active())
        return text;
    try {
        const TFieldType type = field->DataType();
        if (IsGridMemoType(type) && m_showMemo && m_rowHeightFactor == 0)
            return field->AsString();
        text = field->AsString();
        if (m_trimTrailingSpaces &&
            IsCharDataType(type)) {
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
        }
        return text;
    } catch (const Exception &) {
        // Ignored: the editor starts empty when the field's value cannot be read.
        return QString();
    }
}

void TWZDBGrid::UpdateContents()
{
    TDBGrid::UpdateContents();
    if (auto *editor = qobject_cast<TwzDBGridInplaceEdit *>(InplaceEditor()))
        editor->UpdateContents();
}

void TWZDBGrid::CreateCalendar(QWidget *parent)
{
    // An existing picker stays with the parent it has and the argument is ignored, so callers
    // first free one that has another parent.
    if (m_calendar)
        return;
    m_calendar = new TwzDBGridCalendar(parent);
    m_calendar->hide();
    m_calendar->OnChange = [this](QObject *) { CalendarDateChanged(); };
}

void TWZDBGrid::HideCalendar()
{
    if (m_calendar && m_calendar->isVisible())
        m_calendar->hide();
}

void TWZDBGrid::EditButtonClick()
{
    TColumn *column = SelectedColumn();
    TField *field = column ? column->Field() : nullptr;
    if (IsCalendarField(field)) {
        // The same button closes an open picker. This comes before the read-only test, so a picker
        // can be closed even after the dataset has become read-only.
        if (m_calendar && m_calendar->isVisible()) {
            m_calendar->hide();
            return;
        }
        TDataSet *ds = DataSet();
        if (ReadOnly() || column->ReadOnly() || !ds || !ds->CanModify())
            return;
        // A picker another window part opened belongs elsewhere.
        if (m_calendar && m_calendar->parentWidget() != this)
            FreeCalendar();
        CreateCalendar(this);
        // CellRect is in viewport coordinates, but the picker is a child of the grid, so the
        // corner is mapped before it is used.
        const QRect cell = QRect(viewport()->mapTo(this, CellRect(Col(), Row()).topLeft()), CellRect(Col(), Row()).size());
        const int cellRight = cell.left() + cell.width();
        const int cellBottom = cell.top() + cell.height();
        const QSize size = m_calendar->size();
        int left = std::max(cellRight - size.width(), 0);
        int top = cellBottom;
        // The picker goes above when it does not fit below and there is more room above: in a grid
        // 400 high, a cell from 300 to 320 and a picker of 180 give a top of 120.
        if (height() < cellBottom + size.height() && height() - cellBottom < cell.top())
            top = cell.top() - size.height();
        m_calendar->move(left, top);
        // An empty field starts at the current moment, so a date-time field gets the present time
        // of day with the picked day.
        double value = Now();
        try {
            if (!field->IsNull())
                value = field->AsDateTime();
        } catch (const Exception &) {
            // Ignored: a date that cannot be read opens the calendar on today.
            value = Now();
        }
        m_calendar->SetDateTime(value);
        m_calendar->show();
        m_calendar->raise();
        return;
    }
    // A host's own editor for the value; there is no other.
    if (OnEditButtonClick)
        CallHandler([this] { OnEditButtonClick(this); });
}

void TWZDBGrid::FreeCalendar()
{
    if (!m_calendar)
        return;
    m_calendar->hide();
    delete m_calendar;
    m_calendar = nullptr;
}

void TWZDBGrid::CalendarDateChanged()
{
    WriteCalendarDate(SelectedField());
}

void TWZDBGrid::WriteCalendarDate(TField *field)
{
    TDataSet *ds = DataSet();
    if (!field || !ds || !m_calendar)
        return;
    if (ds->State() != dsEdit && ds->State() != dsInsert) {
        QString refusal;
        try {
            ds->Edit();
        } catch (const Exception &e) {
            refusal = e.message();
        }
        // The state after the call decides, not the exception: the date is written if the dataset
        // is in edit state now, and otherwise the refusal is raised with the message kept from
        // Edit().
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            throw EDatabaseError(refusal);
    }
    if (field->DataType() == ftDate)
        field->SetAsDateTime(QDateToDateTime(m_calendar->Date()));
    else
        field->SetAsDateTime(m_calendar->DateTime());
    // The picker closes after the write has succeeded; an exception from the field leaves it open
    // for another choice.
    m_calendar->hide();
    // The open editor shows the new value.
    if (EditorMode())
        InplaceEditor()->setText(GetEditText(Col(), Row()));
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzDBGridEditor.cpp"
