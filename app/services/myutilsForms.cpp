// Services for windows: the program's look, placing dialogs, the stay-on-top
// band, the busy cursor and the owner-drawn items of the database and path
// combos.
#include "app/services/myutils.h"

#include "app/services/MainSettings.h"
#include "platform/graphics/Canvas.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDBGrid.h"
#include "wzcommon/controls/wzDBNavigator.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QWindow>

#include <algorithm>

namespace tabulix {

namespace {

// Marks a push button that a TWZButton took the place of.
const char *const kReplacedButton = "wzReplacedButton";

// Qt cannot move a signal's connections from one object to another, so the
// plain button stays, hidden inside its successor, and every click of the
// successor is raised again on it: whatever was connected to it still runs.
void replacePushButton(QPushButton *old)
{
    QWidget *parent = old->parentWidget();
    auto *button = new TWZButton(parent);
    button->setGeometry(old->geometry());
    button->setText(old->text());
    button->setIcon(old->icon());
    button->setToolTip(old->toolTip());
    button->setFont(old->font());
    button->setSizePolicy(old->sizePolicy());
    button->setMinimumSize(old->minimumSize());
    button->setMaximumSize(old->maximumSize());
    button->setAutoDefault(old->autoDefault());
    button->setDefault(old->isDefault());
    // A QPushButton has no Cancel or ModalResult of its own, so these come from dynamic
    // properties. One that was not set reads as false or 0.
    button->SetCancel(old->property("Cancel").toBool());
    button->SetModalResult(old->property("ModalResult").toInt());
    button->setEnabled(old->isEnabled());
    button->setFocusPolicy(old->focusPolicy());
    // A button outside a layout keeps its place through the geometry copied above. The search is
    // recursive because the old button may sit in a layout nested inside the parent's.
    if (parent && parent->layout())
        parent->layout()->replaceWidget(old, button, Qt::FindChildrenRecursively);
    // The successor goes right behind the old button in the focus chain, so tabbing still reaches
    // it at the same point once the old one is hidden.
    QWidget::setTabOrder(old, button);
    // isHidden() is asked rather than isVisible(): on a form that is not shown yet, isVisible() is
    // false for every child, and each successor would then be hidden for good.
    button->setVisible(!old->isHidden());

    // The old button is the context object of the connection, so the lambda cannot run after it is
    // gone. The signal is emitted directly, which works on a hidden button too.
    QObject::connect(button, &QAbstractButton::clicked, old, [old](bool checked) { Q_EMIT old->clicked(checked); });
    // The name is saved, cleared on the old button and given to the successor only at the end. A
    // search by name therefore never finds two buttons at once.
    const QString name = old->objectName();
    // Its default state was copied above and must now go, or the hidden button could still compete
    // for the Enter key of the dialog.
    old->setDefault(false);
    old->setAutoDefault(false);
    // The old button is still a plain QPushButton below the form. Without this mark a second
    // ApplyFormStyle() would replace it again.
    old->setProperty(kReplacedButton, true);
    old->setObjectName(QString());
    old->hide();
    // From here the successor owns the old button and deletes it with itself. hide() is repeated
    // after the change of parent because a child that is explicitly hidden is not shown along with
    // its parent.
    old->setParent(button);
    old->hide();
    button->setObjectName(name);
}

// A font of the form "name; size; styles; #RRGGBB"; nothing for a text that
// is not one.
void applyFontText(const QString &text, TFont &font)
{
    QString name, color;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    int size = 0;
    // A text that does not parse leaves the font untouched. An empty name, an empty colour or a
    // size of 0 keeps the font's own value.
    if (!ParseFontText(text, name, color, bold, italic, underline, strikeOut, size))
        return;
    if (!name.isEmpty())
        font.Name = name;
    if (!color.isEmpty())
        font.Color = HtmlToColor(color);
    if (size > 0)
        font.setSize(size);
    // Styles have no "not given" state: all four are overwritten, so a text without bold turns
    // bold off in a font that had it.
    font.Style.set(fsBold, bold);
    font.Style.set(fsItalic, italic);
    font.Style.set(fsUnderline, underline);
    font.Style.set(fsStrikeOut, strikeOut);
}

QRect monitorBounds(int index)
{
    // An index outside the list, such as -1, gives a null rectangle instead of reading past the
    // end.
    const QList<TMonitorInfo> monitors = Monitors();
    return index >= 0 && index < monitors.size() ? monitors[index].Bounds : QRect();
}

QRect centredOn(const QRect &rect, QPoint centre)
{
    // Only the position changes; width and height stay as they were.
    QRect result = rect;
    result.moveCenter(centre);
    return result;
}

// The mid-point of a rectangle kept as left, top, right and bottom.
QPoint midPoint(const QRect &rect)
{
    // QRect::center() works from an inclusive right and bottom edge and lands a pixel short for
    // even sizes. For a rectangle at 0, 0 of 100 by 50 it gives 49, 24, while this gives 50, 25.
    return QPoint(rect.left() + rect.width() / 2, rect.top() + rect.height() / 2);
}

std::vector<Qt::CursorShape> &cursorStack()
{
    // Mirrors the override cursor that SetScreenCursor() sets in QApplication. It holds one entry
    // at most, since a shape is pushed only while it is empty.
    static std::vector<Qt::CursorShape> stack;
    return stack;
}

void setTopMost(QWidget *window, bool on)
{
    if (!window)
        return;
    // Stay-on-top belongs to a top-level window, so a child widget passes the request on to the
    // window it lies in.
    window = window->window();
    Qt::WindowFlags flags = window->windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    QWindow *handle = window->windowHandle();
    // With no native window yet, setting the widget's flags is enough: the window will be created
    // with them.
    if (!handle) {
        window->setWindowFlags(flags);
        return;
    }
    // A window that exists is told directly: setting a widget's flags hides
    // it, and hiding a dialog ends its modal loop while it would show again
    // as a modal window nobody waits for, deaf to the user and blocking the
    // rest of the program.
    window->overrideWindowFlags(flags);
    // overrideWindowFlags() only records the flags in the widget, and this call changes the real
    // window. Both are needed: without the record, the test for an unchanged flag would work with
    // the old value at the next call.
    handle->setFlags(flags);
}

} // namespace

void ApplyFormStyle(QWidget *Form)
{
    if (!Form)
        return;
    // The list is a snapshot of all descendants, taken before any replacement, so new buttons do
    // not enter the loop. Its pointers stay valid because replaced buttons are moved, not deleted.
    QList<QPushButton *> buttons = Form->findChildren<QPushButton *>();
    std::reverse(buttons.begin(), buttons.end());
    // The exact class is compared because a qobject_cast would also accept classes derived from
    // QPushButton.
    for (QPushButton *button : buttons) {
        // Only plain buttons; those already replaced stay as they are.
        if (button->metaObject() != &QPushButton::staticMetaObject || button->property(kReplacedButton).toBool())
            continue;
        replacePushButton(button);
    }

    // Text height of the application font plus 3 pixels. A height of 16 gives rows of 19, or 20 in
    // a string grid that draws horizontal lines.
    const int rowHeight = QFontMetrics(QApplication::font()).height() + 3;
    const TMainSettings &settings = MainSettings();
    // The class is tested by its name, so this code needs no header of the main window. String
    // grids on that window keep their own row height but still get the gradient.
    const bool mainWindow = Form->inherits("tabulix::TForm1");
    // Searched again after the replacement, so that the new TWZButtons are styled in the same
    // call.
    QList<QWidget *> widgets = Form->findChildren<QWidget *>();
    std::reverse(widgets.begin(), widgets.end());
    for (QWidget *widget : widgets) {
        if (auto *button = qobject_cast<TWZButton *>(widget)) {
            button->SetEdgeType(efRoundRect);
            button->SetHilightMode(bhmNormal);
            button->SetDoFocusText(true);
            button->SetFocusedTextColor(clBlue);
            button->SetHiLightColor(clBtnFace);
        } else if (auto *soft = qobject_cast<TwzSoftButton *>(widget)) {
            soft->SetEdgeType(efRoundRect);
            soft->SetFlat(settings.ToolButtonsFlat);
            soft->SetTransparent(settings.ToolButtonsTransparent);
            soft->SetShowHint(settings.ToolButtonsShowHint);
        } else if (auto *navigator = qobject_cast<TwzDBNavigator *>(widget)) {
            // Its buttons are tool buttons and take the hint setting above.
            navigator->SetEdgeType(efRoundRect);
            navigator->SetFlat(settings.ToolButtonsFlat);
            navigator->SetTransparent(settings.ToolButtonsTransparent);
        } else if (auto *grid = qobject_cast<TwzStringGrid *>(widget)) {
            if (!mainWindow)
                grid->SetDefaultRowHeight(rowHeight + (grid->Options() & goHorzLine ? 1 : 0));
            grid->SetDrawingStyle(gdsGradient);
        } else if (auto *dbGrid = qobject_cast<TWZDBGrid *>(widget)) {
            // The font is changed in a copy and set back as a whole. If ColHdrsFont does not
            // parse, the grid gets its own title font again.
            TFont font = dbGrid->TitleFont();
            applyFontText(settings.ColHdrsFont, font);
            dbGrid->SetTitleFont(font);
        } else if (qobject_cast<QMenu *>(widget) || qobject_cast<QMenuBar *>(widget)) {
            // A widget does not take ownership of a style set on it, nor hand it down to its
            // children, so the style must outlive the menus and each menu is set by itself.
            widget->setStyle(MenuStyle());
        }
    }
}

namespace {

TMainWindowAnchor &mainWindowAnchor()
{
    // Until SetMainWindowAnchor() is called this is a default-constructed anchor, which
    // CenterFormOnOwner() may meet.
    static TMainWindowAnchor anchor;
    return anchor;
}

} // namespace

void SetMainWindowAnchor(TMainWindowAnchor Anchor)
{
    mainWindowAnchor() = std::move(Anchor);
}

void CenterFormOnOwner(QWidget *Form)
{
    if (!Form)
        return;
    // The parent's top-level window comes first and the main window is the fallback. With neither,
    // or when the form is its own anchor, the form stays where it is.
    QWidget *anchor = Form->parentWidget() ? Form->parentWidget()->window() : nullptr;
    if (!anchor)
        anchor = mainWindowAnchor().Window;
    if (!anchor || anchor == Form)
        return;

    // The frame is measured, not the client area, because move() also places the corner of the
    // frame.
    QRect rect = Form->frameGeometry();
    const int anchorMonitor = MonitorFromPoint(anchor->frameGeometry().center());
    const TMainWindowAnchor &main = mainWindowAnchor();
    const TMainSettings &settings = MainSettings();
    // The saved MainRect stands in for the main window's frame only while a command line preview
    // is being prepared and the window is not maximized. PreparingCommandLinePreview is tested
    // before it is called, since calling an empty function object would throw. Otherwise the real
    // frame counts: a form of 300 by 200 over a frame at 100, 100 of 800 by 600 is centred on 500,
    // 400 and lands at 351, 301.
    if (anchor == main.Window && settings.MainRect.left() > 0 && main.PreparingCommandLinePreview
        && main.PreparingCommandLinePreview() && !anchor->isMaximized())
        rect = centredOn(rect, midPoint(settings.MainRect));
    else
        rect = centredOn(rect, midPoint(anchor->frameGeometry()));

    // A negative index counts as no monitor. The form is held on the anchor's monitor, which
    // matters chiefly when MainRect lies on another one. If neither has a monitor, the primary one
    // is used; if only the anchor has none, the position stands.
    const int formMonitor = MonitorFromPoint(rect.center());
    if (anchorMonitor >= 0 && formMonitor != anchorMonitor)
        rect = centredOn(rect, midPoint(monitorBounds(anchorMonitor)));
    else if (anchorMonitor < 0 && formMonitor < 0 && PrimaryMonitor() >= 0)
        rect = centredOn(rect, midPoint(monitorBounds(PrimaryMonitor())));
    Form->move(rect.topLeft());
}

void SetWindowTopMost(QWidget *Window)
{
    setTopMost(Window, true);
}

void SetWindowNoTopMost(QWidget *Window)
{
    setTopMost(Window, false);
}

Qt::CursorShape ScreenCursor()
{
    // Reports what SetScreenCursor() set last; override cursors set directly through QApplication
    // are not seen here.
    return cursorStack().empty() ? Qt::ArrowCursor : cursorStack().back();
}

void SetScreenCursor(Qt::CursorShape Cursor)
{
    std::vector<Qt::CursorShape> &stack = cursorStack();
    // The arrow stands for "no override". Calls are not counted: after two requests for a wait
    // cursor, a single arrow brings the normal cursors back.
    if (Cursor == Qt::ArrowCursor) {
        while (!stack.empty()) {
            stack.pop_back();
            QApplication::restoreOverrideCursor();
        }
        return;
    }
    // Only the first shape adds an override; later ones change it in place. Adding each time would
    // pile up entries in QApplication, each needing its own restore. Wait, cross, arrow thus gives
    // a depth of 1, 1 and 0.
    if (stack.empty()) {
        QApplication::setOverrideCursor(QCursor(Cursor));
        stack.push_back(Cursor);
    } else {
        QApplication::changeOverrideCursor(QCursor(Cursor));
        stack.back() = Cursor;
    }
}

void BeginTaskbarProgress()
{
    SetScreenCursor(Qt::WaitCursor);
}

void SetTaskbarProgress(int Done, int Total)
{
    // Without a task-bar button that shows progress there is nothing to set.
    Q_UNUSED(Done);
    Q_UNUSED(Total);
}

void EndTaskbarProgress(Qt::CursorShape Cursor)
{
    // The caller picks the shape to go on with: the arrow ends the busy state, while another shape
    // keeps an override in force.
    SetScreenCursor(Cursor);
}

// --- owner-drawn items and the program's pictures -----------------------------

QImage ControlImage(int Index)
{
    // Starts fully transparent, so the picture can be laid over any background. Indexes other than
    // 17 and 38 give the database picture, which is how callers get it with 23.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // With antialiasing, a one-pixel line is sharp only when it runs through pixel centres, hence
    // the many coordinates ending in .5.
    p.setRenderHint(QPainter::Antialiasing);
    if (Index == 17) {
        // A printer: its body, the paper fed in at the back and the sheet
        // coming out at the front.
        p.setPen(QColor(0x50, 0x50, 0x50));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(0x9A, 0x9A, 0x9A));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
        // Drawn after the body, which reaches down to 12.5, because the sheet begins at 10.5 and
        // has to cover its lower part.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        p.setPen(QColor(0x2E, 0x7D, 0x32));
        p.drawPoint(QPointF(12.5, 8.5));
        p.setPen(QColor(0x50, 0x50, 0x50));
        p.drawLine(QPointF(6, 12.5), QPointF(10, 12.5));
    } else if (Index == 38) {
        // A folder of files.
        p.setPen(QColor(0x9C, 0x6B, 0x00));
        p.setBrush(QColor(0xF5, 0xC2, 0x42));
        QPainterPath folder;
        folder.moveTo(1.5, 3.5);
        folder.lineTo(6.5, 3.5);
        folder.lineTo(8, 5);
        folder.lineTo(14.5, 5);
        folder.lineTo(14.5, 13.5);
        folder.lineTo(1.5, 13.5);
        folder.closeSubpath();
        p.drawPath(folder);
        // The front panel covers the outline from 7 downwards and leaves only the tab and the
        // upper edge of the back in view.
        p.setBrush(QColor(0xFF, 0xE0, 0x8A));
        p.drawRect(QRectF(1.5, 7, 13, 6.5));
    } else {
        // A database: a cylinder.
        p.setPen(QColor(0x1F, 0x4E, 0x8C));
        p.setBrush(QColor(0x5B, 0x9B, 0xD5));
        p.drawRect(QRectF(2.5, 3.5, 11, 9));
        p.drawEllipse(QRectF(2.5, 10, 11, 4.5));
        p.setBrush(QColor(0xBD, 0xD7, 0xEE));
        p.drawEllipse(QRectF(2.5, 1.5, 11, 4.5));
        // A fill without an outline wipes out the upper arc of the bottom ellipse, which would
        // otherwise cross the body. It begins at 7, below the lid that ends at 6.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x5B, 0x9B, 0xD5));
        p.drawRect(QRectF(3, 7, 10, 5));
    }
    return image;
}

QImage ProgramBitmap(int Id)
{
    if (Id == 6001 || Id == 6002) {
        // The data connection: a plug in its socket (open) or pulled out,
        // on fuchsia, the colour left out.
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(QColor(255, 0, 255));
        QPainter p(&image);
        const bool open = Id == 6001;
        p.setPen(Qt::NoPen);
        p.setBrush(open ? QColor(0, 128, 0) : QColor(128, 128, 128));
        p.drawRect(1, 5, 6, 6);
        p.setBrush(open ? QColor(0, 160, 0) : QColor(192, 0, 0));
        // The socket fills columns 1 to 6. At 7 the plug touches it; at 10 three columns stay free
        // between them.
        p.drawRect(open ? 7 : 10, 4, 6, 8);
        p.setPen(open ? QColor(0, 96, 0) : QColor(96, 96, 96));
        p.drawLine(open ? 13 : 15, 6, 15, 6);
        p.drawLine(open ? 13 : 15, 9, 15, 9);
        return image;
    }
    // Drawn on the colour the drawer leaves out: fuchsia for ODBC, olive for
    // a file.
    const bool odbc = Id == 6000;
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(odbc ? QColor(255, 0, 255) : QColor(128, 128, 0));
    QPainter p(&image);
    if (odbc) {
        p.drawImage(0, 0, ControlImage(23));
        p.setPen(QColor(0, 0, 128));
        p.drawLine(9, 13, 15, 13);
        p.drawLine(12, 10, 12, 15);
    } else {
        p.setPen(QColor(64, 64, 64));
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 10, 14);
        p.setPen(QColor(0, 0, 160));
        // Three lines of writing, at 4, 7 and 10.
        for (int y = 4; y <= 12; y += 3)
            p.drawLine(5, y, 11, y);
    }
    return image;
}

void DrawDatabaseComboItem(TwzOwnerDrawCombo *Combo, TCanvas &Canvas, int Index, const QRect &Rect,
                           TOwnerDrawState State, const TDBConnectionInfoList *Databases)
{
    if (!Combo)
        return;
    // Null for an owner-drawn combo of another class, which then simply has no new text or info
    // text.
    auto *wzCombo = qobject_cast<TWZCombobox *>(Combo);
    // A negative index means the edit field rather than a list row. There a pending NewText wins
    // over the current text.
    QString text = Index >= 0 ? Combo->itemText(Index) : Combo->currentText();
    if (Index < 0 && wzCombo && !wzCombo->NewText().isEmpty())
        text = wzCombo->NewText();
    if (text.isEmpty()) {
        // The hint appears only in the edit field and only while it is empty. It is centred by
        // hand: in a row of 20 pixels, text 14 high starts 3 below the top.
        if (wzCombo && (State & odComboBoxEdit) && !wzCombo->InfoText().isEmpty()) {
            Canvas.Font.Color = wzCombo->InfoTextColor();
            Canvas.TextOut(Rect.left() + 2, Rect.top() + (Rect.height() - Canvas.TextHeight(wzCombo->InfoText())) / 2,
                           wzCombo->InfoText());
        }
        return;
    }
    // The cylinder is the default, kept when there is no list or the name is not in it; only a
    // file system connection gets the folder.
    int image = 23;
    if (Databases) {
        const int index = Databases->IndexOfName(text);
        if (index >= 0 && Databases->GetItem(index)->DBInterface() == grwFileSystem)
            image = 38;
    }
    // A clear brush keeps the text from painting a box behind itself. The row's background and the
    // normal text colour are not set here, so those of the caller show.
    Canvas.Brush.Style = bsClear;
    Canvas.StretchDraw(QRect(Rect.left(), Rect.top(), Rect.height(), Rect.height()), ControlImage(image));
    QRect textRect = Rect.adjusted(18, 0, 0, 0);
    Canvas.DrawText(text, textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void DrawPathComboItem(TwzOwnerDrawCombo *Combo, TCanvas *Canvas, int Index, TOwnerDrawState State,
                       const QRect &Rect)
{
    if (!Combo || !Canvas)
        return;
    // Uses the brush the canvas comes with, and must precede the picture and text, which it would
    // otherwise paint over.
    Canvas->FillRect(Rect);
    const QString text = Index >= 0 ? Combo->itemText(Index) : Combo->currentText();
    // The kind is kept in the item's data, not in its text. The edit field has no index here and
    // so shows the file picture.
    const bool odbc = Index >= 0 && Combo->itemData(Index).toString() == QLatin1String("ODBC");
    const QImage bitmap = ProgramBitmap(odbc ? 6000 : 6003);
    const QRect square(Rect.left() + 1, Rect.top(), Rect.height(), Rect.height());
    // The colour left out must be the one ProgramBitmap() filled the background with; change both
    // together.
    Canvas->TransparentStretchBlt(square, bitmap, bitmap.rect(), odbc ? TColor(clFuchsia) : TColor(clOlive));
    Canvas->Font.Color = State & odSelected ? clHighlightText : clWindowText;
    Canvas->Brush.Style = bsClear;
    QRect textRect = Rect.adjusted(19, 0, 0, 0);
    Canvas->DrawText(text, textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

} // namespace tabulix
