/*
 * Runs a modal editor for a list of text lines, which are held only in the list box while it is
 * open. ShowListDialog copies the caller's lines in, sets the mode and the captions, and on OK
 * copies all the lines back. Buttons, keys and double clicks lead to the same few editing methods,
 * which finish with updateButtons so that the tool bar fits the highlighted line. In variables
 * mode, new and changed lines pass through checkVariableName first. OK starts disabled in
 * ShowListDialog and is enabled by pressing a line or adding one.
 */
#include "app/dialogs/ListFrm.h"

#include "app/dialogs/EnterFrm.h"
#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzReportHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace tabulix {

namespace {

constexpr int kWidth = 313;
// Height without the tool bar. The constructor adds 28 for the bar, which gives 290, and the tops
// below are likewise counted from under the bar.
constexpr int kCollapsedHeight = 262;
constexpr int kToolBarHeight = 28;
constexpr int kLabelTop = 8;
constexpr int kListTop = 26;
constexpr int kListHeight = 190;
constexpr int kButtonTop = 226;

const QString kVariablesTopic = QStringLiteral("rvariables");

// The name part of a variable line: up to the first "=", trimmed and in
// upper case.
QString variableName(const QString &Line)
{
    // " rate = 5=x" gives "RATE"; a line without "=" is taken as a name in full, and "=5" gives an
    // empty name.
    const qsizetype eq = Line.indexOf(QLatin1Char('='));
    return (eq < 0 ? Line : Line.left(eq)).trimmed().toUpper();
}

QString invalidNameMessage(const QString &Name)
{
    return GetLngText(179, QStringLiteral("Invalid variable name: '%s'.")).replace(QLatin1String("%s"), Name);
}

// The pieces of clipboard text: lines end at a carriage return or a lone
// line feed (other programs put LF-only text here); blanks at the start of
// a following line and blank lines are dropped.
QStringList clipboardPieces(const QString &Text)
{
    QStringList pieces;
    // "  A=1", a blank line and "  B=2 " give the pieces "  A=1" and "B=2 ": the first line keeps
    // its leading blanks, and trailing blanks stay on both.
    const QStringList parts = Text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString piece = parts[i];
        if (i > 0) {
            qsizetype start = 0;
            while (start < piece.size() && piece.at(start).isSpace())
                ++start;
            piece = piece.mid(start);
        }
        if (i == parts.size() - 1)
            piece = piece.trimmed().isEmpty() ? QString() : piece;
        if (!piece.trimmed().isEmpty())
            pieces << piece;
    }
    return pieces;
}

QToolButton *makeToolButton(QToolBar *bar, const QString &name, const QIcon &icon, const QString &hint,
                            const QString &keyName)
{
    auto *action = bar->addAction(icon, hint);
    // The bar creates the button itself when the action is added, so it has to be fetched back to
    // be named and connected.
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
    button->setObjectName(name);
    // The tool tip is the short hint; the status text adds the key.
    button->setToolTip(hint);
    // With a key the status text reads, for example, "Add Item  (Ins)".
    button->setStatusTip(keyName.isEmpty() ? hint : hint + QStringLiteral("  (") + keyName + QLatin1Char(')'));
    return button;
}

} // namespace

TListFrm::TListFrm(QWidget *owner) : QDialog(VisibleOwner(owner), kDialogFlags)
{
    setModal(true);
    setWindowTitle(GetLngText(20162, QStringLiteral("List")));
    // The form is built with its tool bar showing, in step with FExpanded starting as true;
    // SetExpanded relies on that when it shifts the controls.
    setFixedSize(kWidth, kCollapsedHeight + kToolBarHeight);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setGeometry(0, 0, kWidth, kToolBarHeight);
    ToolBar->setIconSize(QSize(16, 16));
    QStyle *s = style();
    AddBtn = makeToolButton(ToolBar, QStringLiteral("AddBtn"), s->standardIcon(QStyle::SP_FileIcon),
                            GetLngText(20163, QStringLiteral("Add Item")), QStringLiteral("Ins"));
    AddFieldBtn = makeToolButton(ToolBar, QStringLiteral("AddFieldBtn"),
                                 s->standardIcon(QStyle::SP_FileDialogContentsView),
                                 GetLngText(20164, QStringLiteral("Add Items from Clipboard")), QString());
    DelBtn = makeToolButton(ToolBar, QStringLiteral("DelBtn"), s->standardIcon(QStyle::SP_TrashIcon),
                            GetLngText(20165, QStringLiteral("Delete Item")), QStringLiteral("Del"));
    ToolBar->addSeparator();
    UpBtn = makeToolButton(ToolBar, QStringLiteral("UpBtn"), s->standardIcon(QStyle::SP_ArrowUp),
                           GetLngText(20166, QStringLiteral("Move Up")), QString());
    DownBtn = makeToolButton(ToolBar, QStringLiteral("DownBtn"), s->standardIcon(QStyle::SP_ArrowDown),
                             GetLngText(20167, QStringLiteral("Move Down")), QString());
    ToolBar->addSeparator();
    CopyBtn = makeToolButton(ToolBar, QStringLiteral("CopyBtn"), QIcon(CopyGlyph()),
                             GetLngText(514, QStringLiteral("Copy")), QString());
    DelBtn->setEnabled(false);
    UpBtn->setEnabled(false);
    DownBtn->setEnabled(false);
    connect(AddBtn, &QToolButton::clicked, this, [this] { CallHandler([this] { ChangeItem(QString()); }); });
    connect(AddFieldBtn, &QToolButton::clicked, this, [this] { CallHandler([this] { AddFromClipboard(); }); });
    connect(DelBtn, &QToolButton::clicked, this, [this] { DeleteItem(); });
    connect(UpBtn, &QToolButton::clicked, this, [this] { MoveItem(-1); });
    connect(DownBtn, &QToolButton::clicked, this, [this] { MoveItem(1); });
    connect(CopyBtn, &QToolButton::clicked, this, [this] { CopyItems(); });

    Label1 = MakeLabel(this, GetLngText(20170, QStringLiteral("List &items:")), 8, kToolBarHeight + kLabelTop);
    Label1->setObjectName(QStringLiteral("Label1"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, kToolBarHeight + kListTop, kWidth - 16, kListHeight);
    // The filter sees Insert and Delete before the list box handles them.
    ListBox1->installEventFilter(this);
    Label1->setBuddy(ListBox1);
    // A mouse press enables OK even on the line that is already current, where currentRowChanged
    // would not fire. Moving with the arrow keys only refreshes the tool buttons.
    connect(ListBox1, &QListWidget::itemPressed, this, [this] { lineClicked(); });
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    // Collapsed, the list serves for picking, so a double click closes the form as OK would;
    // expanded, it opens the line for change.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] {
        if (!FExpanded)
            done(mrOk);
        else if (ListBox1->currentRow() >= 0)
            CallHandler([this] { ChangeItem(ListBox1->currentItem()->text()); });
    });

    CancelBtn = MakeDialogButton(this, GetLngText(1, QStringLiteral("Cancel")), mrCancel, kWidth - 8 - 88,
                                 kToolBarHeight + kButtonTop);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCancel(true);
    OkBtn = MakeDialogButton(this, QStringLiteral("OK"), mrOk, CancelBtn->x() - 6 - 88, CancelBtn->y());
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);

    setTabOrder(ListBox1, OkBtn);
    setTabOrder(OkBtn, CancelBtn);
    ApplyFormStyle(this);
}

void TListFrm::SetExpanded(bool Value)
{
    // The shift below is relative, so a repeated call with the same value would move the controls
    // a second time.
    if (Value == FExpanded)
        return;
    FExpanded = Value;
    // Collapsing moves the list from 54 to 26 and the buttons from 254 to 226, while the height
    // drops from 290 to 262.
    const int delta = Value ? kToolBarHeight : -kToolBarHeight;
    ToolBar->setVisible(Value);
    setFixedSize(width(), height() + delta);
    for (QWidget *w : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(ListBox1), static_cast<QWidget *>(OkBtn),
                       static_cast<QWidget *>(CancelBtn)})
        w->move(w->x(), w->y() + delta);
}

QStringList TListFrm::Lines() const
{
    QStringList lines;
    for (int i = 0; i < ListBox1->count(); ++i)
        lines << ListBox1->item(i)->text();
    return lines;
}

void TListFrm::SetLines(const QStringList &Lines)
{
    ListBox1->clear();
    ListBox1->addItems(Lines);
    updateButtons();
}

void TListFrm::linesInto(TStrings &List, int Except) const
{
    List.Clear();
    // The default of -1 matches no row, so all lines are copied.
    for (int i = 0; i < ListBox1->count(); ++i)
        if (i != Except)
            List.Add(ListBox1->item(i)->text());
}

QString TListFrm::checkVariableName(const QString &Line, int Except) const
{
    TStringList lines;
    // A line being changed is left out, so that its own present name does not stand against it.
    linesInto(lines, Except);
    const QString name = variableName(Line);
    return IsValidNewVariableName(name, lines) ? QString() : invalidNameMessage(name);
}

void TListFrm::lineClicked()
{
    // Once a line was chosen, OK stays enabled.
    OkBtn->setEnabled(true);
    updateButtons();
}

void TListFrm::updateButtons()
{
    const int row = ListBox1->currentRow();
    // Qt keeps the current line and the selected line apart, and a line can be current without
    // being highlighted; the buttons need both.
    const bool highlighted = row >= 0 && ListBox1->currentItem() && ListBox1->currentItem()->isSelected();
    DelBtn->setEnabled(highlighted);
    // In a list of three, row 0 allows only Down, row 1 both and row 2 only Up.
    UpBtn->setEnabled(highlighted && row > 0);
    DownBtn->setEnabled(highlighted && row < ListBox1->count() - 1);
}

void TListFrm::ChangeItem(const QString &ItemText)
{
    const bool adding = ItemText.isEmpty();
    // The row is remembered before the input dialog runs; the name check and the final change both
    // use this number.
    const int row = ListBox1->currentRow();
    if (!adding && row < 0)
        return;
    QPointer<TEnterFrm> dialog = new TEnterFrm(this);
    TDialogDeleter guard(dialog);
    dialog->setWindowTitle(GetLngText(20168, QStringLiteral("List item")));
    dialog->Label1->setText(GetLngText(20169, QStringLiteral("Text:")));
    dialog->Label1->adjustSize();
    if (IsVariables) {
        dialog->UpdatingListItem = !adding;
        // The input dialog gets the message to show, or an empty string when the name is valid.
        // Changing "RATE=5" to "RATE=6" in row 2 checks against the other rows only; adding passes
        // -1 and checks against all.
        dialog->CheckText = [this, row](const QString &Text, bool Updating) {
            return checkVariableName(Text, Updating ? row : -1);
        };
    }
    if (adding && IsVariables) {
        TStringList lines;
        linesInto(lines);
        dialog->Edit1->setText(MakeUniqueVariableName(QStringLiteral("VAR"), lines) + QLatin1Char('='));
    } else {
        dialog->Edit1->setText(ItemText);
    }
    dialog->Edit1->setFocus();
    // Puts the cursor behind the suggested "=" with nothing selected, so typing adds the value
    // instead of replacing the name.
    dialog->Edit1->end(false);
    CenterFormOnOwner(dialog);
    const int result = dialog->exec();
    if (!dialog || result != mrOk)
        return;
    QString text = dialog->Edit1->text();
    // Only the name is put in order: " rate =5=x" becomes "RATE=5=x". The value after the first
    // "=" keeps its blanks, its case and further "=" signs.
    if (IsVariables) {
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        text = eq < 0 ? variableName(text) : variableName(text) + QLatin1Char('=') + text.mid(eq + 1);
    }
    if (adding) {
        ListBox1->addItem(text);
        ListBox1->setCurrentRow(ListBox1->count() - 1);
        // Adding needs no line to be pressed first, so OK is enabled here. A change comes from a
        // double click, whose press has already done it.
        OkBtn->setEnabled(true);
    } else if (ListBox1->item(row)) {
        ListBox1->item(row)->setText(text);
    }
    updateButtons();
}

void TListFrm::AddFromClipboard()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // Without text on the clipboard nothing happens, not even the message with the count.
    if (!data || !data->hasText())
        return;
    const QStringList pieces = clipboardPieces(data->text());
    int added = 0;
    ListBox1->setUpdatesEnabled(false);
    QString refused;
    for (const QString &piece : pieces) {
        if (IsVariables) {
            // Each check sees the pieces added before it. The first refused name ends the loop but
            // takes nothing back: if the third of five pieces is refused, two stay in the list.
            refused = checkVariableName(piece, -1);
            if (!refused.isEmpty())
                break;
            // The line goes in as pasted; the upper-case name that ChangeItem writes is not
            // applied here.
            ListBox1->addItem(piece);
        } else {
            ListBox1->addItem(piece.trimmed());
        }
        ++added;
    }
    // Painting has to be on again before the messages, or the list would stay stale behind them.
    ListBox1->setUpdatesEnabled(true);
    if (!refused.isEmpty())
        PromptMessage(refused, kVariablesTopic, MB_OK, MB_ICONSTOP);
    if (added > 0) {
        ListBox1->setCurrentRow(0);
        OkBtn->setEnabled(true);
    }
    updateButtons();
    // Shown after a refusal too, and then counts the lines that were added before it, which may be
    // 0.
    PromptMessage(
        GetLngText(95, QStringLiteral("%d item(s) added.")).replace(QLatin1String("%d"), QString::number(added)),
        QString(), MB_OK, MB_ICONINFORMATION);
}

void TListFrm::DeleteItem()
{
    const int row = ListBox1->currentRow();
    // The Delete key calls this without going through the button, so the button's state is asked
    // here to require a highlighted line.
    if (row < 0 || !DelBtn->isEnabled())
        return;
    // takeItem hands the item over to the caller, who has to delete it.
    delete ListBox1->takeItem(row);
    // The line that moves up into the gap becomes current, or the new last one: deleting row 2 of
    // three gives row 1.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(qMin(row, ListBox1->count() - 1));
    updateButtons();
}

void TListFrm::MoveItem(int Delta)
{
    const int row = ListBox1->currentRow();
    const int target = row + Delta;
    if (row < 0 || target < 0 || target >= ListBox1->count())
        return;
    // The target needs no correction for the removed line. With A, B, C, moving B down takes it
    // out and inserts it at 2, giving A, C, B; moving it up inserts it at 0, giving B, A, C.
    QListWidgetItem *item = ListBox1->takeItem(row);
    ListBox1->insertItem(target, item);
    // Taking the item out moved the current row elsewhere; setting it again lets the user move the
    // same line repeatedly.
    ListBox1->setCurrentRow(target);
    updateButtons();
}

void TListFrm::CopyItems()
{
    TStringList lines;
    linesInto(lines);
    CopyLinesToClipboard(lines);
}

bool TListFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The editing keys work only while the tool bar shows.
        if (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete) {
            // Delete works with any modifier, Insert only plain, to add a line, or with Ctrl, to
            // paste lines.
            if (FExpanded) {
                if (key->key() == Qt::Key_Delete)
                    DeleteItem();
                else if (key->modifiers() == Qt::ControlModifier)
                    CallHandler([this] { AddFromClipboard(); });
                else if (key->modifiers() == Qt::NoModifier)
                    CallHandler([this] { ChangeItem(QString()); });
            }
            // Both keys are swallowed even when they did nothing, so the list box does not get
            // them while the tool bar is hidden.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ShowListDialog(QWidget *Owner, const QString &Caption, const QString &LabelText, bool Expanded, TStrings &List,
                    bool Variables)
{
    QStringList edited;
    bool confirmed = false;
    const int answer = ExecuteDialog(
        QStringLiteral("ListDialog"),
        [&] {
            QPointer<TListFrm> dialog = new TListFrm(Owner);
            TDialogDeleter guard(dialog);
            dialog->SetExpanded(Expanded);
            dialog->IsVariables = Variables;
            dialog->setWindowTitle(Caption);
            dialog->Label1->setText(LabelText);
            dialog->Label1->adjustSize();
            if (List.Count() > 0)
                dialog->SetLines(List.ToStringList());
            // An untouched list can only be left by Cancel; pressing or adding a line turns OK on.
            dialog->OkBtn->setEnabled(false);
            CenterFormOnOwner(dialog);
            const int result = dialog->exec();
            // A form destroyed during exec leaves a null pointer and counts as cancelled, so its
            // lines are not read.
            if (!dialog || result != mrOk)
                return int(IDCANCEL);
            edited = dialog->Lines();
            confirmed = true;
            return int(IDOK);
        },
        LabelText);
    // The flag tells the form's own OK from an answer given in its place: only the first has
    // edited lines to copy back.
    if (confirmed) {
        List.FromStringList(edited);
        return true;
    }
    // The seam's OK edits nothing: the list stays as it came.
    return answer == IDOK;
}

} // namespace tabulix
