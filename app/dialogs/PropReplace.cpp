/*
 * Lists report expressions that use obsolete functions, each with its present text and an editable
 * proposal, and returns the texts the user accepted. ShowObsoleteFunctionsDialog creates the form,
 * and Setup() builds one block of widgets per change in the order of the list. Proposals() reads
 * them back in that same order, so results are matched to changes by index alone.
 * ArrangeControls() does the final placing after construction, setup and each resize. The report
 * serves only for captions and for the expression editor; the new texts go into the caller's
 * change list.
 */
#include "app/dialogs/PropReplace.h"

#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "platform/graphics/Canvas.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzcommon/foundation/wzHelpUtils.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>

namespace tabulix {

namespace {

constexpr int kWidth = 605;
constexpr int kHeight = 454;
constexpr int kTopHeight = 49;
constexpr int kBottomHeight = 43;
// Also the unit of the whole layout, since Margin() reads it back from the OK button.
constexpr int kButtonTop = 8;
constexpr int kEditHeight = 23;

const QString kHelpTopic = QStringLiteral("expression-functions");

// The object of that name among the report's own components, then among
// those of its bands in band order.
TComponent *findObject(const TWZReport *report, const QString &name)
{
    if (!report)
        return nullptr;
    // Names are compared without regard to case, and the first match ends the search.
    for (int i = 0; i < report->ComponentCount(); ++i)
        if (report->Components(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
            return report->Components(i);
    for (TWZBand *band : report->Bands) {
        if (!band)
            continue;
        for (int i = 0; i < band->ComponentCount(); ++i)
            if (band->Components(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
                return band->Components(i);
    }
    return nullptr;
}

QString propertyText(const TComponent *object, const QString &listed)
{
    // With an object the report translates the listed name first; without one the listed name is
    // used as it is.
    const QString name = object ? TWZReport::ExpressionPropertyName(object, listed) : listed;
    const auto is = [&name](const char *property) {
        return name.compare(QLatin1String(property), Qt::CaseInsensitive) == 0;
    };
    if (is("OnPrint"))
        return GetLngText(40161, QStringLiteral("On Print"));
    if (is("Hyperlink"))
        return GetLngText(40142, QStringLiteral("Hyperlink"));
    // Both the spaced and the joined spelling are accepted, here and for FALSE below.
    if (is("Condition TRUE") || is("ConditionTrue"))
        return GetLngText(40184, QStringLiteral("Condition TRUE"));
    if (is("Condition FALSE") || is("ConditionFalse"))
        return GetLngText(40185, QStringLiteral("Condition FALSE"));
    // The same property name reads differently by type: "Source" is a file name only for a file
    // image or icon, and "Text" is one for TWZFileText but an expression for TWZExpression.
    const bool fileImage = qobject_cast<const TWZFileImage *>(object) || qobject_cast<const TWZFileIcon *>(object);
    if ((fileImage && is("Source")) || (qobject_cast<const TWZFileText *>(object) && is("Text")))
        return GetLngText(40172, QStringLiteral("File name"));
    if (qobject_cast<const TWZExpression *>(object) && is("Text"))
        return GetLngText(40312, QStringLiteral("Expression"));
    // Any other property reads as it is named.
    return listed;
}

QLineEdit *makeEdit(QWidget *parent, const QString &text, bool readOnly, int tag)
{
    auto *edit = new QLineEdit(parent);
    edit->setText(text);
    // setText() leaves the cursor at the end, which would scroll a long expression so that its
    // beginning is out of sight.
    edit->setCursorPosition(0);
    edit->setReadOnly(readOnly);
    edit->setTextMargins(3, 0, 3, 0);
    edit->setProperty("tag", tag);
    if (readOnly) {
        // The button colour as background sets the read-only text apart from the one that can be
        // edited.
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        edit->setPalette(palette);
    }
    return edit;
}

} // namespace

QString TPropReplaceFrm::PropertyCaption(const TWZReport *Report, const TPropertyChangeParam &Change)
{
    // "Report" stands for the report itself and is not looked up as a component.
    // GroupingExpression2 becomes "Report.Grouping expression 2"; names other than the two tested
    // below get number 1.
    if (Change.ComponentName == QLatin1String("Report")) {
        QString number = QStringLiteral(" 1");
        if (Change.PropertyName == QLatin1String("GroupingExpression2"))
            number = QStringLiteral(" 2");
        else if (Change.PropertyName == QLatin1String("GroupingExpression3"))
            number = QStringLiteral(" 3");
        return GetLngText(40401, QStringLiteral("Report")) + QLatin1Char('.')
               + GetLngText(40002, QStringLiteral("Grouping expression")) + number;
    }
    // A component that is not found still gets a caption, because propertyText() accepts null.
    return Change.ComponentName + QLatin1Char('.')
           + propertyText(findObject(Report, Change.ComponentName), Change.PropertyName);
}

TPropReplaceFrm::TPropReplaceFrm(QWidget *owner)
    : QDialog(VisibleOwner(owner), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setModal(true);
    setWindowTitle(GetLngText(40661, QStringLiteral("Obsolete Functions")));
    resize(kWidth, kHeight);
    // The smallest window of 600 x 460 with its frame.
    setMinimumSize(600 - 8, 460 - 31);

    // The panels and buttons get no final position here; ArrangeControls() at the end of the
    // constructor places them.
    PnlTop = new QWidget(this);
    PnlTop->setObjectName(QStringLiteral("PnlTop"));
    Label1 = MakeMessageLabel(PnlTop, QStringLiteral("Label1"));
    Label1->setText(
        GetLngText(40663, QStringLiteral("Some expressions of the report use obsolete functions. You need to replace "
                                         "them with their current equivalents."))
        + QLatin1Char('\n')
        + GetLngText(40664, QStringLiteral("Please carefully review the replacement proposals, correct them if "
                                           "necessary, and click Apply to proceed.")));

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // Without a horizontal bar anything too wide could not be reached, so ArrangeControls() fits
    // the rows to the width.
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ScrollContent"));
    // The scroll area takes ownership of the widget. It does not resize it by itself, so Setup()
    // and ArrangeControls() set its size.
    ScrollBox1->setWidget(content);

    PnlBottom = new QWidget(this);
    PnlBottom->setObjectName(QStringLiteral("PnlBottom"));
    OKBtn = MakeDialogButton(PnlBottom, GetLngText(40662, QStringLiteral("Apply")), mrOk, 0, kButtonTop);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = MakeDialogButton(PnlBottom, GetLngText(1, QStringLiteral("Cancel")), mrCancel, 0, kButtonTop);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCancel(true);
    // Has its own result, so that leaving the expressions as they are can be told from Cancel.
    IgnoreBtn = MakeDialogButton(PnlBottom, GetLngText(8, QStringLiteral("&Ignore")), mrIgnore, 0, kButtonTop);
    IgnoreBtn->setObjectName(QStringLiteral("IgnoreBtn"));
    // Carries no result; its click opens the same topic as F1.
    HelpBtn = MakeDialogButton(PnlBottom, GetLngText(2, QStringLiteral("&Help")), mrNone, 0, kButtonTop);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->OnClick = [](QObject *) { ShowHelpTopic(kHelpTopic); };

    setTabOrder(ScrollBox1, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, IgnoreBtn);
    setTabOrder(IgnoreBtn, HelpBtn);
    ApplyFormStyle(this);
    ArrangeControls(3);
}

int TPropReplaceFrm::Margin() const
{
    // 8 as built, and it must stay so after moves: ArrangeControls() changes only the button's x
    // and sets y to kButtonTop.
    return OKBtn->y();
}

void TPropReplaceFrm::Setup(TWZReport *Report_, const TPropertyChangeParams &Changes, TExpressionEditor Editor)
{
    // Meant for one call per dialog: blocks are added to those already there, while top starts
    // again from the first margin.
    Report = Report_;
    m_editor = std::move(Editor);
    QWidget *content = ScrollBox1->widget();
    const int m = Margin();
    // 10 * 8 = 80, the common left edge of all edits, leaving the space before it for the row
    // captions.
    const int editLeft = 10 * m;
    // The running y position. A block takes its caption's height plus 80: 8 below the caption, two
    // rows of 23 + 8, and 2 + 8 for the line.
    int top = m;
    QFont bold = font();
    bold.setBold(true);
    for (int i = 0; i < Changes.size(); ++i) {
        const TPropertyChangeParam &change = Changes.at(i);
        TBlock block;
        block.Caption = new QLabel(PropertyCaption(Report, change), content);
        block.Caption->setFont(bold);
        block.Caption->setProperty("tag", i);
        block.Caption->adjustSize();
        block.Caption->move(m, top);
        top += block.Caption->height() + m;

        // Adds one row at the current top and moves top on, so the order of the calls is the order
        // on screen. The new widgets go back through the two reference parameters.
        const auto row = [&](const QString &label, const QString &text, bool readOnly, QLineEdit *&edit,
                             TWZButton *&button) {
            auto *caption = new QLabel(label, content);
            caption->setProperty("tag", i);
            caption->adjustSize();
            // Centres the caption on the edit: one 13 high sits (23 - 13) / 2 = 5 pixels lower
            // than the row.
            caption->move(m, top + (kEditHeight - caption->height()) / 2);
            edit = makeEdit(content, text, readOnly, i);
            // The width of 100 is provisional; ArrangeControls() stretches the edit.
            edit->setGeometry(editLeft, top, 100, kEditHeight);
            button = new TWZButton(content);
            button->setText(QStringLiteral("..."));
            button->setProperty("tag", i);
            button->resize(kEditHeight, kEditHeight);
            // Without an editor the button would do nothing, so it is hidden and its space goes to
            // the edit.
            button->setVisible(bool(m_editor));
            // edit refers to a member of the local block, which is gone when the button is
            // clicked. The handler therefore captures a copy of the pointer to the widget.
            QLineEdit *target = edit;
            button->OnClick = [this, target, readOnly](QObject *) { EditExpression(target, readOnly); };
            top += kEditHeight + m;
        };
        row(GetLngText(40665, QStringLiteral("Now:")), change.SourceValue, true, block.Current, block.CurrentBtn);
        row(GetLngText(40666, QStringLiteral("Proposed:")), change.TargetValue, false, block.Proposed,
            block.ProposedBtn);
        // Numbered by the change's index, so the fields of one change can be found by name.
        block.Current->setObjectName(QStringLiteral("Current%1").arg(i));
        block.Proposed->setObjectName(QStringLiteral("Proposed%1").arg(i));

        auto *line = new QFrame(content);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setProperty("tag", i);
        line->setGeometry(m, top, 100, 2);
        block.Line = line;
        top += 2 + m;
        Blocks << block;
    }
    // The height must be set before arranging, because ArrangeControls() compares it with the box
    // to see whether a scroll bar is needed.
    content->resize(ScrollBox1->viewport()->width(), top);
    ArrangeControls(m_resized ? 4 : 3);
    if (!Blocks.isEmpty())
        Blocks.first().Proposed->setFocus();
}

QStringList TPropReplaceFrm::Proposals() const
{
    QStringList texts;
    for (const TBlock &block : Blocks)
        texts << block.Proposed->text();
    // One text for each block, including those the user left unchanged.
    return texts;
}

void TPropReplaceFrm::ArrangeControls(int RightMargins)
{
    // Can run before Setup(), when there are no blocks and only the panels, the buttons and the
    // empty scroll content are placed.
    const int m = Margin();
    PnlTop->setGeometry(0, 0, width(), kTopHeight);
    Label1->setGeometry(m, 4, width() - 2 * m, kTopHeight - 8);
    PnlBottom->setGeometry(0, height() - kBottomHeight, width(), kBottomHeight);
    // Takes what the two panels leave: at the starting height 454 - 49 - 43 = 362.
    ScrollBox1->setGeometry(0, kTopHeight, width(), height() - kTopHeight - kBottomHeight);
    // Help one margin from the right, the others to its left two margins
    // apart.
    HelpBtn->move(width() - m - HelpBtn->width(), kButtonTop);
    // Placed from right to left, each from the x of the button before it, so the order of these
    // lines matters.
    IgnoreBtn->move(HelpBtn->x() - 2 * m - IgnoreBtn->width(), kButtonTop);
    CancelBtn->move(IgnoreBtn->x() - 2 * m - CancelBtn->width(), kButtonTop);
    OKBtn->move(CancelBtn->x() - 2 * m - OKBtn->width(), kButtonTop);

    QWidget *content = ScrollBox1->widget();
    const int boxWidth = ScrollBox1->width();
    const bool scrolling = content->height() > ScrollBox1->height();
    // The content gives up the scroll bar's width when it is taller than the box.
    const int viewWidth = boxWidth - (scrolling ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0);
    content->resize(viewWidth, content->height());
    // Measured from the box and not from the narrowed content, so the rows keep their right edge
    // when the scroll bar appears. With a width of 605 and three margins it is 605 - 24 = 581,
    // with four 573.
    const int right = boxWidth - RightMargins * m;
    for (const TBlock &block : std::as_const(Blocks)) {
        for (auto [edit, button] : {std::pair{block.Current, block.CurrentBtn}, {block.Proposed, block.ProposedBtn}}) {
            // isVisibleTo() answers as if the content were on screen, so this also works before
            // the dialog is shown. With right at 581 and a 23 wide button the edit ends at 558 and
            // is 478 wide; without the button it runs to 581.
            const int editRight = right - (button->isVisibleTo(content) ? button->width() : 0);
            edit->resize(editRight - edit->x(), edit->height());
            button->move(editRight, edit->y());
        }
        block.Line->resize(right - block.Line->x(), block.Line->height());
    }
}

void TPropReplaceFrm::EditExpression(QLineEdit *Edit, bool ReadOnly)
{
    if (!m_editor)
        return;
    // The editor gets a copy of the text, so an edit it does not confirm leaves the field as it
    // was.
    QString text = Edit->text();
    // The editor opens for the read-only text too, for viewing, but what it returns is then
    // dropped.
    if (m_editor(this, Report, text, ReadOnly) && !ReadOnly)
        Edit->setText(text);
}

QRect TPropReplaceFrm::SizeGripRect() const
{
    // A square in the bottom right corner, as wide as a scroll bar; a press inside it starts
    // resizing.
    const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return QRect(width() - w, height() - w, w, w);
}

void TPropReplaceFrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The first resize event on showing has no valid old size and does not count. After a real
    // change of size the rows keep four margins on the right in place of three, from then on.
    if (event->oldSize().isValid() && event->oldSize() != event->size())
        m_resized = true;
    ArrangeControls(m_resized ? 4 : 3);
    // The grip moves with the corner, so the whole window is painted again and no old grip stays
    // behind.
    update();
}

void TPropReplaceFrm::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    TCanvas canvas(this);
    // Drawn after the base class has painted, so that it stays on top.
    DrawSizeGrip(canvas, width(), height(), clBtnShadow);
}

void TPropReplaceFrm::mousePressEvent(QMouseEvent *event)
{
    // windowHandle() is null until the native window exists, and startSystemResize() returns false
    // where the platform cannot do it. In both cases the press is handled as an ordinary one.
    if (event->button() == Qt::LeftButton && SizeGripRect().contains(event->position().toPoint()) && windowHandle()
        && windowHandle()->startSystemResize(Qt::BottomEdge | Qt::RightEdge))
        return;
    QDialog::mousePressEvent(event);
}

void TPropReplaceFrm::keyPressEvent(QKeyEvent *event)
{
    // Only F1 without modifiers opens help; other keys go on to QDialog, which handles Enter and
    // Escape.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        CallHandler([] { ShowHelpTopic(kHelpTopic); });
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ShowObsoleteFunctionsDialog(TWZReport *Report, TPropertyChangeParams &PropertyChangeParams, bool &Ignore,
                                 QWidget *Owner, TExpressionEditor Editor)
{
    // The dialog's content as text for ExecuteDialog: the title, then a line for each change, such
    // as "Name.Expression: old text -> new text".
    QStringList lines{GetLngText(40661, QStringLiteral("Obsolete Functions"))};
    for (const TPropertyChangeParam &change : std::as_const(PropertyChangeParams))
        lines << TPropReplaceFrm::PropertyCaption(Report, change) + QStringLiteral(": ") + change.SourceValue
                     + QStringLiteral(" -> ") + change.TargetValue;
    // Kept outside the lambda because the dialog is gone by the time the answer is used.
    QStringList proposals;
    const int answer = ExecuteDialog(
        QStringLiteral("ObsoleteFunctions"),
        [&] {
            QPointer<TPropReplaceFrm> dialog = new TPropReplaceFrm(Owner);
            TDialogDeleter guard(dialog);
            dialog->Setup(Report, PropertyChangeParams, Editor);
            CenterFormOnOwner(dialog);
            const int result = dialog->exec();
            if (!dialog)
                return int(IDCANCEL);
            // Read only on OK, while the dialog still exists.
            if (result == mrOk)
                proposals = dialog->Proposals();
            // Closing the window in a way other than Apply or Ignore counts as Cancel.
            return result == mrOk ? int(IDOK) : result == mrIgnore ? int(IDIGNORE) : int(IDCANCEL);
        },
        lines.join(QLatin1Char('\n')));
    // Returns true with the change list untouched. Ignore is written only here; on the other paths
    // it keeps the value the caller passed in.
    if (answer == IDIGNORE) {
        Ignore = true;
        return true;
    }
    if (answer != IDOK)
        return false;
    // Both lists are in the same order, so the index pairs them. If the answer came without the
    // dialog, proposals is empty and the offered target values stand as accepted.
    for (int i = 0; i < proposals.size() && i < PropertyChangeParams.size(); ++i)
        PropertyChangeParams[i].TargetValue = proposals.at(i);
    return true;
}

} // namespace tabulix
