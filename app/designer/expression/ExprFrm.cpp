/*
 * Lets the user write a report expression or script in a code editor, helped by a catalogue of
 * functions, fields, parameters and variables below it. ShowExpressionBuilder creates the form,
 * passes text and data source to Setup, runs it and takes ResultText after OK. Setup has to come
 * before exec, because the type, data set and source kind it stores steer FillList, InsertItem,
 * the first activation and the check on OK. FillList loads the current tab, a delegate paints it,
 * and InsertItem turns a chosen entry into text at the caret. The window's placement is read in
 * the constructor and written in the destructor.
 */
#include "app/designer/expression/ExprFrm.h"

#include "app/designer/expression/wzSynHighlighterWZRScript.h"
#include "app/dialogs/GetFile.h"
#include "app/services/AppStartup.h"
#include "app/services/DialogKit.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileText.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzAlign.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzSplitter.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzHelpUtils.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportFunctions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportParams.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QStringDecoder>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace tabulix {

namespace {

constexpr int kExprClientWidth = 593;
constexpr int kExprClientHeight = 470;
// The smallest window of 600 x 460 with its frame.
constexpr int kExprMinWidth = 600 - 8;
constexpr int kExprMinHeight = 460 - 31;
constexpr int kExprMargin = 6;
constexpr int kExprToolbarHeight = 29;
constexpr int kExprButtonPanelHeight = 41;
constexpr int kExprItemsHeight = 215;
constexpr int kExprOperatorHeight = 25;
constexpr int kExprSplitterMin = 120;
constexpr int kExprSeparatorHeight = 7;

// Stands in the catalogue as an ordinary item. The delegate draws it as a line and InsertItem
// ignores it, so both have to compare with this same text.
const QString kExprSeparator = QStringLiteral("---");
const QString kExprPlacement = QStringLiteral("Placement");

// Whether the window was placed once in this run of the program.
bool exprPlacedOnce = false;

// Blanks and control characters go, as the language's texts trim them.
QString exprTrimRight(const QString &text)
{
    // Everything up to code 32 goes, which includes tab, carriage return and line feed, so "a+b
    // \r\n" becomes "a+b". A no-break space has a higher code and stays.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).unicode() <= 32)
        --end;
    return text.left(end);
}

QString exprTrimLeft(const QString &text)
{
    // A text of nothing but blanks runs the index to the end and gives an empty string.
    qsizetype start = 0;
    while (start < text.size() && text.at(start).unicode() <= 32)
        ++start;
    return text.mid(start);
}

QString exprTrim(const QString &text)
{
    return exprTrimLeft(exprTrimRight(text));
}

QString exprQuoted(const QString &value)
{
    // Quotes inside the value are doubled, so O'Neil becomes 'O''Neil'. An empty value gives two
    // quotes side by side, which is the mark InsertItem searches for after it has inserted a
    // function.
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The outermost window above the owner: the program's main window when the
// builder is opened from one of its windows.
QWidget *exprMainWindow(QWidget *owner)
{
    // The window of an owned dialog still has its owner as parent widget, so the loop climbs from
    // dialog to dialog until a window has no parent. The result is null without an owner.
    QWidget *top = owner ? owner->window() : nullptr;
    while (top && top->parentWidget())
        top = top->parentWidget()->window();
    return top;
}

QString exprFileFilter()
{
    return GetLngText(207, QStringLiteral("Text files (*.txt)|*.txt")) + QLatin1Char('|')
           + GetLngText(204, QStringLiteral("All files (*.*)|*.*"));
}

// The settings a shared file dialog had before the builder used it; its
// folder stays as chosen.
class TExprDialogState {
public:
    explicit TExprDialogState(TWZOpenDialog *dialog)
        : m_dialog(dialog), m_filter(dialog->Filter), m_title(dialog->Title), m_defaultExt(dialog->DefaultExt),
          m_fileName(dialog->FileName), m_filterIndex(dialog->FilterIndex)
    {
    }
    // Restoring in the destructor covers every way out of the block: a chosen file, a cancelled
    // dialog and an exception.
    ~TExprDialogState()
    {
        m_dialog->Filter = m_filter;
        m_dialog->Title = m_title;
        m_dialog->DefaultExt = m_defaultExt;
        m_dialog->FileName = m_fileName;
        m_dialog->FilterIndex = m_filterIndex;
    }
    // A copy would restore the settings a second time, possibly over newer ones.
    TExprDialogState(const TExprDialogState &) = delete;
    TExprDialogState &operator=(const TExprDialogState &) = delete;

private:
    // Not owned. The dialog has to outlive this object, which exprChooseFile ensures by declaring
    // its own dialog first.
    TWZOpenDialog *m_dialog;
    QString m_filter, m_title, m_defaultExt, m_fileName;
    int m_filterIndex;
};

// Asks for a text file in the main window's open or save dialog (one of
// the builder's own without them); the chosen file's folder becomes the
// folder of both. Empty when cancelled.
QString exprChooseFile(bool save)
{
    const TSharedFileDialogs shared = SharedFileDialogs();
    std::unique_ptr<TWZOpenDialog> own;
    TWZOpenDialog *dialog = save ? static_cast<TWZOpenDialog *>(shared.Save) : shared.Open;
    if (!dialog) {
        if (save) {
            own = std::make_unique<TWZSaveDialog>();
            // A save dialog made here has to be told to ask before it replaces a file; a shared
            // one keeps the options it came with.
            own->Options |= ofOverwritePrompt;
        } else {
            own = std::make_unique<TWZOpenDialog>();
        }
        dialog = own.get();
    }
    // Declared outside the block because the dialog's own FileName is put back when the block
    // ends.
    QString fileName;
    {
        const TExprDialogState keep(dialog);
        dialog->Filter = exprFileFilter();
        dialog->FilterIndex = 1;
        dialog->DefaultExt = save ? QStringLiteral("txt") : dialog->DefaultExt;
        dialog->Title = save ? GetLngText(212, QStringLiteral("Save Text"))
                             : GetLngText(213, QStringLiteral("Load Text"));
        dialog->FileName.clear();
        // The empty string is the sign of a cancelled dialog for both callers. The folders stay as
        // they were.
        if (!dialog->Execute())
            return QString();
        fileName = dialog->FileName;
    }
    const QString folder = QFileInfo(fileName).absolutePath();
    // The dialog used may be one of the shared two, which then gets the same folder twice without
    // effect. A missing shared dialog is null and skipped.
    for (TWZOpenDialog *each :
         {dialog, static_cast<TWZOpenDialog *>(shared.Open), static_cast<TWZOpenDialog *>(shared.Save)})
        if (each)
            each->InitialDir = folder;
    return fileName;
}

// Draws the catalogue's items: names in bold, the rest in regular type, the
// separators as dotted lines.
class TExprItemDelegate : public QStyledItemDelegate {
public:
    // The list is the delegate's parent and so destroys it. The form is asked for the current tab
    // and the type column at paint time.
    TExprItemDelegate(TExprFrm *form, QListWidget *list) : QStyledItemDelegate(list), m_form(form), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Separator rows are 7 pixels high and text rows follow the font, so the list must not
        // assume uniform item sizes.
        if (index.data().toString() == kExprSeparator)
            return QSize(m_list->viewport()->width(), kExprSeparatorHeight);
        return QSize(m_list->viewport()->width(), QFontMetrics(m_list->font()).height() + 4);
    }

    // How an item is split into bold and regular parts depends on the current tab, whose index is
    // compared with the et constants. The order in which the tabs are added has to agree with
    // those constants.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString text = index.data().toString();
        const QRect rect = option.rect;
        const int listWidth = m_list->viewport()->width();
        painter->save();
        if (text == kExprSeparator) {
            QPen pen(QColor(128, 128, 128));
            pen.setStyle(Qt::DotLine);
            painter->setPen(pen);
            const int y = rect.top() + rect.height() / 2;
            painter->drawLine(rect.left(), y, rect.left() + listWidth * 2 / 3, y);
            painter->restore();
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &palette = m_list->palette();
        painter->fillRect(rect, selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
        painter->setPen(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
        QFont regular = m_list->font();
        QFont bold = regular;
        bold.setBold(true);
        const QFontMetrics boldMetrics(bold);
        const int left = rect.left() + 2;
        const auto draw = [&](const QFont &font, int x, const QString &part) {
            painter->setFont(font);
            // QRect::right() is the last pixel inside the rectangle, so 1 is added to reach the
            // full width from x to the edge.
            painter->drawText(QRect(x, rect.top(), rect.right() - x + 1, rect.height()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part);
        };
        const int tab = m_form->Pages->currentIndex();
        if (tab == etFields || tab == etParams) {
            const qsizetype sep = text.indexOf(QStringLiteral(" : "));
            const QString name = sep < 0 ? text : text.left(sep);
            draw(bold, left, name);
            if (sep >= 0) {
                // The types line up in one column as long as the list has at least 16 pixels to
                // the right of it. With a column of 120, a list narrower than 136 puts the type
                // straight after its name instead.
                const int column = m_form->TypeColumn();
                const int x = listWidth < column + 16 ? left + boldMetrics.horizontalAdvance(name)
                                                      : rect.left() + column;
                draw(regular, x, text.mid(sep));
            }
        } else if (tab == etFunctions) {
            // "abs(x)" is drawn as a bold "abs" followed by a regular "(x)"; an entry without a
            // bracket, such as "date", is bold throughout.
            const qsizetype paren = text.indexOf(QLatin1Char('('));
            const QString name = paren < 0 ? text : text.left(paren);
            draw(bold, left, name);
            if (paren >= 0)
                draw(regular, left + boldMetrics.horizontalAdvance(name), text.mid(paren));
        } else {
            draw(bold, left, text);
        }
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.rect = rect;
            focus.state = option.state;
            focus.backgroundColor = palette.color(QPalette::Highlight);
            m_list->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_list);
        }
        painter->restore();
    }

private:
    TExprFrm *m_form;
    QListWidget *m_list;
};

TwzSoftButton *makeExprToolButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon, int index)
{
    auto *button = new TwzSoftButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(25, 25);
    button->SetFlat(true);
    button->SetGlyph(parent->style()->standardIcon(icon, nullptr, parent).pixmap(16, 16).toImage());
    // Buttons of 25 pixels at steps of 26 leave a gap of one pixel: index 0 stands at 6, index 1
    // at 32, index 4 at 110. FormResize takes its margin from the button at index 0.
    button->move(kExprMargin + index * 26, 2);
    return button;
}

// A hint without the first "&" of its text.
QString exprHint(int id, const char *english)
{
    // The texts are shared with button captions, where "&" marks the access key; a tool tip would
    // show it, so "&Load..." becomes "Load...".
    QString text = GetLngText(id, QString::fromLatin1(english));
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        text.remove(amp, 1);
    return text;
}

} // namespace

// Each line is a comment, so the template has no effect until the user changes it. FormActivate
// puts it into an empty print script, and OKBtnClick recognises it when it was left as it is.
const QString &TExprFrm::PrintScriptTemplate()
{
    static const QString text = QStringLiteral(
        "//Uncomment needed line(s) below and specify expression instead of '...'\r\n"
        "  //LEFT := ...;\r\n"
        "  //TOP := ...;\r\n"
        "  //HEIGHT := ...;\r\n"
        "  //WIDTH := ...;\r\n"
        "  //VISIBLE := ...;\r\n");
    return text;
}

// An entry with a bracket goes through FunctionCall, which replaces the parameter names by default
// values; one without is inserted as it stands. The part before the bracket therefore has to be
// the function's exact name.
const QStringList &TExprFrm::FunctionCatalogue()
{
    static const QStringList items = {
        // dataset values
        "dataset_row_number(StepNo, GroupLevel)", "dataset_group_number(StepNo, GroupLevel)",
        "dataset_field_val(StepNo, FieldName/FieldIndex)", "dataset_field_hex_val(StepNo, FieldName/FieldIndex)",
        "dataset_field_is_null(StepNo, FieldName/FieldIndex)", "dataset_nvl(StepNo, FieldName/FieldIndex, SubstVal)",
        "dataset_field_exists(StepNo, FieldName)", "dataset_param_val(StepNo, ParamName)", "query_res(StepNo, SqlText)",
        kExprSeparator,
        // aggregates
        "dataset_row_count(StepNo, GroupLevel)", "dataset_min(StepNo, GroupLevel, FieldName)",
        "dataset_max(StepNo, GroupLevel, FieldName)", "dataset_sum(StepNo, GroupLevel, FieldName)",
        "dataset_count(StepNo, GroupLevel, FieldName)", "dataset_avg(StepNo, GroupLevel, FieldName)", kExprSeparator,
        // conditional aggregates
        "dataset_row_count_ex(StepNo, GroupLevel, Condition)",
        "dataset_min_ex(StepNo, GroupLevel, FieldName, Condition)",
        "dataset_max_ex(StepNo, GroupLevel, FieldName, Condition)",
        "dataset_sum_ex(StepNo, GroupLevel, FieldName, Condition)",
        "dataset_count_ex(StepNo, GroupLevel, FieldName, Condition)",
        "dataset_avg_ex(StepNo, GroupLevel, FieldName, Condition)", kExprSeparator,
        // mathematics
        "abs(x)", "ceil(x)", "frac(x)", "int(x)", "max(x, y)", "min(x, y)", "round(x)", "sqrt(x)", "power(x, y)",
        "exp(x)", "ln(x)", "cos(x)", "sin(x)", "tan(x)", "atan(x)", kExprSeparator,
        // date and time
        "date", "time", "add_date_time(x, y)", "compare_date_time(Date1, Date2)", "date_time_diff(Date1, Date2)",
        "format_date_time(x, Mask)", kExprSeparator,
        // files
        "file_created(FileName)", "file_last_modified(FileName)", "file_last_accessed(FileName)", "file_size(FileName)",
        "file_version(FileName)", "extract_file_ext(FileName)", "extract_file_name(FileName)",
        "extract_file_dir(FileName)", "extract_file_path(FileName)", "file_exists(FileName)", "dir_exists(DirName)",
        kExprSeparator,
        // text and conversion
        "to_number(x)", "to_string(x)", "format_float(x, Mask)", "lpad(Str, Count, Char)", "rpad(Str, Count, Char)",
        "iif(Condition, x, y)", "upper(Str)", "lower(Str)", "capitalize(Str)", "pretty(Str)", "length(Str)",
        "pos(SubStr, Str)", "substr(Str, Index, Count)", "substr_count(Str, SubStr)", "trim(Str)", "trim_left(Str)",
        "trim_right(Str)", "string_replace(Str, SubStr, NewSubStr)", "concat(Str1, Str2)", "rgb(Red, Green, Blue)",
        "ordinal_number(x, Language, Case, Gender)", "quantitative_numeral(x, Language, Case, Gender)",
        "number_to_words(x, Language, Options)", "char(x)", kExprSeparator,
        // report and page
        "report_database_name", "report_dataset_name", "report_description", "report_author", "report_changed_by",
        "report_file_name", "page_number", "page_count", "page_height", "page_width", "page_left_margin",
        "page_right_margin", "page_top_margin", "page_bottom_margin", "internal_property(PropertyName)"};
    return items;
}

QString TExprFrm::ReportIdentifiers()
{
    return ReportFunctionNames();
}

// The order matters: the controls exist before they are styled and filled, and the form is centred
// before ReadPlacement, which uses the geometry reached so far for values that are not stored.
TExprFrm::TExprFrm(QWidget *Owner, TWZReport *Report)
    : QDialog(VisibleOwner(Owner),
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_report(Report)
{
    setObjectName(QStringLiteral("ExprFrm"));
    setModal(true);
    setWindowTitle(GetLngText(40632, QStringLiteral("Expression Builder")));
    setMinimumSize(kExprMinWidth, kExprMinHeight);
    resize(kExprClientWidth, kExprClientHeight);
    CreateControls();
    ApplyFormStyle(this);
    ApplyEditorLook();
    PagesChange(false);
    CenterFormOnOwner(this);
    ReadPlacement(Owner);
}

TExprFrm::~TExprFrm()
{
    // Done on destruction, so the placement is kept whether the builder was closed by OK or by
    // Cancel.
    CallHandler([this] { WritePlacement(); });
}

void TExprFrm::CreateControls()
{
    PnlButtons = new TwzPanel(this);
    PnlButtons->setObjectName(QStringLiteral("PnlButtons"));
    PnlButtons->setFixedHeight(kExprButtonPanelHeight);
    PnlButtons->SetSizeGrip(true);
    // The panel's lower right corner acts as a size grip; eventFilter starts the resizing when it
    // is pressed.
    PnlButtons->installEventFilter(this);
    PnlButtons->SetAlign(alBottom);
    // The button carries mrNone because OKBtnClick closes the form itself, after the text has
    // passed the check. The x of 0 is provisional; FormResize places the three buttons from the
    // right.
    OKBtn = MakeDialogButton(PnlButtons, QStringLiteral("OK"), mrNone, 0, 7);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->OnClick = [this](QObject *) { OKBtnClick(); };
    CancelBtn = MakeDialogButton(PnlButtons, GetLngText(1, QStringLiteral("Cancel")), mrCancel, 0, 7);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCancel(true);
    HelpBtn = MakeDialogButton(PnlButtons, GetLngText(2, QStringLiteral("&Help")), mrNone, 0, 7);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->OnClick = [this](QObject *) { HelpBtnClick(); };

    auto *pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("PnlMain"));
    SetControlAlign(pnlMain, alClient);

    // The lower pane first: it stacks at the bottom, the splitter above it.
    PnlItems = new TwzPanel(pnlMain);
    PnlItems->setObjectName(QStringLiteral("PnlItems"));
    PnlItems->resize(kExprClientWidth, kExprItemsHeight);
    PnlItems->SetAlign(alBottom);
    Splitter1 = new TwzSplitter(pnlMain);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->resize(kExprClientWidth, 4);
    Splitter1->SetMinSize(kExprSplitterMin);
    Splitter1->SetAlign(alBottom);
    PnlExpr = new TwzPanel(pnlMain);
    PnlExpr->setObjectName(QStringLiteral("PnlExpr"));
    PnlExpr->SetAlign(alClient);

    PnlToolbar = new TwzPanel(PnlExpr);
    PnlToolbar->setObjectName(QStringLiteral("PnlToolbar"));
    PnlToolbar->resize(kExprClientWidth, kExprToolbarHeight);
    PnlToolbar->SetAlign(alTop);
    OpenBtn = makeExprToolButton(PnlToolbar, "OpenBtn", QStyle::SP_DialogOpenButton, 0);
    OpenBtn->setToolTip(exprHint(14, "&Load..."));
    OpenBtn->OnClick = [this](QObject *) { OpenBtnClick(); };
    SaveBtn = makeExprToolButton(PnlToolbar, "SaveBtn", QStyle::SP_DialogSaveButton, 1);
    SaveBtn->setToolTip(exprHint(15, "&Save..."));
    SaveBtn->OnClick = [this](QObject *) { SaveBtnClick(); };
    UndoBtn = makeExprToolButton(PnlToolbar, "UndoBtn", QStyle::SP_ArrowLeft, 2);
    UndoBtn->setToolTip(GetLngText(516, QStringLiteral("Undo")));
    UndoBtn->OnClick = [this](QObject *) { UndoBtnClick(); };
    RedoBtn = makeExprToolButton(PnlToolbar, "RedoBtn", QStyle::SP_ArrowRight, 3);
    RedoBtn->setToolTip(GetLngText(517, QStringLiteral("Redo")));
    RedoBtn->OnClick = [this](QObject *) { RedoBtnClick(); };
    ClearBtn = makeExprToolButton(PnlToolbar, "ClearBtn", QStyle::SP_DialogResetButton, 4);
    ClearBtn->setToolTip(exprHint(12, "&Clear"));
    ClearBtn->OnClick = [this](QObject *) { ClearBtnClick(); };

    Edit1 = new TwzSynEdit(PnlExpr);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // A width of 0 hides the margins 0 to 4, so no line numbers or symbols take room beside the
    // text.
    for (int margin = 0; margin < 5; ++margin)
        Edit1->setMarginWidth(margin, 0);
    SetControlAlign(Edit1, alClient);
    SynWZRSyn1 = new TSynWZRScriptSyn(this);
    SynWZRSyn1->setObjectName(QStringLiteral("SynWZRSyn1"));
    Edit1->setLexer(SynWZRSyn1);
    Edit1->installEventFilter(this);
    // Reports changes by the program as well as typing, so the buttons follow inserted, loaded and
    // cleared texts too.
    connect(Edit1, &QsciScintilla::textChanged, this, [this] { CallHandler([this] { Edit1Change(); }); });

    struct Op {
        const char *name;
        const char *caption;
    };
    // The caption is also the text that a press inserts, so it has to be the operator exactly as
    // the language writes it.
    const Op operators[] = {{"BtnPlus", "+"},  {"BtnMinus", "-"},  {"BtnMultiply", "*"}, {"BtnDivide", "/"},
                            {"BtnPower", "^"}, {"BtnLBrace", "("}, {"BtnRBrace", ")"},   {"BtnGT", ">"},
                            {"BtnLT", "<"},    {"BtnGE", ">="},    {"BtnLE", "<="},      {"BtnE", "="},
                            {"BtnNE", "<>"},   {"BtnAnd", "and"},  {"BtnOr", "or"},      {"BtnXor", "xor"},
                            {"BtnNot", "not"}, {"BtnDiv", "div"},  {"BtnMod", "mod"}};
    int x = kExprMargin;
    for (const Op &op : operators) {
        auto *button = new TWZButton(PnlItems);
        const QString caption = QString::fromLatin1(op.caption);
        button->setObjectName(QString::fromLatin1(op.name));
        button->setText(caption);
        // Pressing an operator leaves the focus where it is.
        button->setFocusPolicy(Qt::NoFocus);
        // Captions of three letters get 32 pixels, shorter ones 26. With gaps of 2 the first
        // button stands at 6 and the second at 34, and the nineteenth ends at 566, within the
        // designed 593.
        const int width = caption.size() > 2 ? 32 : 26;
        button->setGeometry(x, kExprMargin, width, kExprOperatorHeight);
        x += width + 2;
        // The caption is captured by value because the loop variable is gone when the button is
        // pressed.
        button->OnClick = [this, caption](QObject *) { BtnPlusClick(caption); };
        OperatorButtons << button;
    }

    Pages = new QTabBar(PnlItems);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setExpanding(false);
    Pages->setDrawBase(false);
    Pages->addTab(GetLngText(40634, QStringLiteral("Functions")));
    Pages->addTab(GetLngText(40636, QStringLiteral("Database fields")));
    Pages->addTab(GetLngText(40641, QStringLiteral("SQL parameters")));
    // Connected after the tabs are added: the first tab added becomes the current one and sends
    // this signal, and PagesChange needs ItemList, which is made further down.
    connect(Pages, &QTabBar::currentChanged, this, [this](int) { CallHandler([this] { PagesChange(true); }); });
    PagesFrame = new QWidget(PnlItems);
    PagesFrame->setObjectName(QStringLiteral("PagesFrame"));
    PagesFrame->setAutoFillBackground(true);

    ItemList = new QListWidget(PagesFrame);
    ItemList->setObjectName(QStringLiteral("ItemList"));
    QFont listFont(QStringLiteral("Verdana"));
    listFont.setPixelSize(12);
    ItemList->setFont(listFont);
    ItemList->setUniformItemSizes(false);
    ItemList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ItemList->setItemDelegate(new TExprItemDelegate(this, ItemList));
    ItemList->installEventFilter(this);
    connect(ItemList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *) { CallHandler([this] { AddBtnClick(); }); });
    AddBtn = MakeDialogButton(PagesFrame, GetLngText(13, QStringLiteral("Add")), mrNone, 0, kExprMargin);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    AddBtn->setFocusPolicy(Qt::NoFocus);
    AddBtn->OnClick = [this](QObject *) { AddBtnClick(); };

    setTabOrder(Edit1, ItemList);
    setTabOrder(ItemList, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, HelpBtn);
    // Gives the buttons, tabs and list their first positions; it reads controls from all panels
    // and so has to be the last step.
    FormResize();
}

// Runs in the constructor and again from Setup for a read-only builder, because the background
// depends on m_readOnly.
void TExprFrm::ApplyEditorLook()
{
    const TCodeEditorSettings &e = MainSettings().CodeEditor;
    QFont font(e.FontName);
    // A stored size of zero or less falls back to 10 points.
    font.setPointSize(e.FontSize > 0 ? e.FontSize : 10);
    const QColor text = EditorPaletteColor(e.DefaultFGColor, palette().color(QPalette::WindowText));
    // A read-only builder shows its text on the button face.
    const QColor paper = m_readOnly ? palette().color(QPalette::Button)
                                    : EditorPaletteColor(e.DefaultBGColor, palette().color(QPalette::Base));
    Edit1->setFont(font);
    // The editor's setFont hides the one of QWidget, so the qualified call is needed to set the
    // widget's own font too.
    Edit1->QWidget::setFont(font);
    Edit1->setColor(text);
    Edit1->setPaper(paper);
    SynWZRSyn1->setDefaultFont(font);
    // Style -1 addresses the lexer's styles together. These base values have to come before the
    // loop, or they would wipe out the token colours and fonts it sets.
    SynWZRSyn1->setFont(font, -1);
    SynWZRSyn1->setDefaultColor(text);
    SynWZRSyn1->setColor(text, -1);
    SynWZRSyn1->setDefaultPaper(paper);
    SynWZRSyn1->setPaper(paper, -1);
    // The token attributes look as in the main window's SQL editor.
    const struct {
        // A row pairs a lexer style with the settings fields that hold its text colour, background
        // and font style. The fields are given as pointers to members, so one loop serves the five
        // token kinds.
        int style;
        int TCodeEditorSettings::*fg;
        int TCodeEditorSettings::*bg;
        int TCodeEditorSettings::*fontStyle;
    } attributes[] = {
        {TSynWZRScriptSyn::tkString, &TCodeEditorSettings::StrFGColor, &TCodeEditorSettings::StrBGColor,
         &TCodeEditorSettings::StrStyle},
        {TSynWZRScriptSyn::tkNumber, &TCodeEditorSettings::NumFGColor, &TCodeEditorSettings::NumBGColor,
         &TCodeEditorSettings::NumStyle},
        {TSynWZRScriptSyn::tkIdentifier, &TCodeEditorSettings::IdentFGColor, &TCodeEditorSettings::IdentBGColor,
         &TCodeEditorSettings::IdentStyle},
        {TSynWZRScriptSyn::tkKey, &TCodeEditorSettings::KeyFGColor, &TCodeEditorSettings::KeyBGColor,
         &TCodeEditorSettings::KeyStyle},
        {TSynWZRScriptSyn::tkComment, &TCodeEditorSettings::CommentFGColor, &TCodeEditorSettings::CommentBGColor,
         &TCodeEditorSettings::CommentStyle},
    };
    for (const auto &a : attributes) {
        SynWZRSyn1->setColor(EditorPaletteColor(e.*a.fg, text), a.style);
        SynWZRSyn1->setPaper(EditorPaletteColor(e.*a.bg, paper), a.style);
        SynWZRSyn1->setFont(StyledFont(font, e.*a.fontStyle), a.style);
    }
    // The lexer's styles reach the editor when it is set again.
    Edit1->setLexer(SynWZRSyn1);
}

// Has to be called once the form is built and before it is shown. The data set is kept as a plain
// pointer and read again at each change of tab, so it has to live as long as the form.
void TExprFrm::Setup(const QString &Text, TExpressionType ExprType, const QString &Caption, bool ReadOnly,
                     TDataSet *DataSet, TwzReportDataSourceType DataSourceType)
{
    if (!Caption.isEmpty())
        setWindowTitle(Caption);
    m_exprType = ExprType;
    SetEditorText(Text);
    m_readOnly = ReadOnly;
    Edit1->setReadOnly(ReadOnly);
    // Without the lower pane and its splitter the text gets their room. Load and Save stay
    // available.
    if (ReadOnly) {
        PnlItems->hide();
        Splitter1->hide();
        UndoBtn->hide();
        RedoBtn->hide();
        ClearBtn->hide();
        ApplyEditorLook();
    }

    SynWZRSyn1->SetCaseSensitive(false);
    // The pieces are joined without adding separators, so each has to bring its own trailing
    // comma.
    QString identifiers = ReportIdentifiers() + QStringLiteral("VARIABLES,");
    if (m_report)
        identifiers += m_report->ReportOptions()->VarsCommaSeparated(false, QLatin1Char('.'));
    // A print script may also set the position, size and visibility of its object, so these five
    // names count as known in this type alone.
    if (m_exprType == etyReportOnPrint)
        identifiers += QStringLiteral("LEFT,TOP,HEIGHT,WIDTH,VISIBLE,");
    // OKBtnClick hands the same list to the expression check, so highlighting and checking know
    // the same names.
    AppExprIdentifiers = identifiers;
    QString keywords = TSynWZRScriptSyn::DefaultKeyWords();
    // Cuts the default list behind "iif,", whose four characters are kept, and puts the report's
    // names in place of the rest. The default list has to contain that entry: a failed search
    // would give -1 + 4 = 3 and leave three characters.
    keywords.truncate(keywords.indexOf(QStringLiteral("iif,")) + 4);
    SynWZRSyn1->SetKeyWords(keywords + identifiers);
    SynWZRSyn1->Restyle();

    m_ds = DataSet;
    m_dataSourceType = DataSourceType;
    // The constructor filled the list before the data set and its kind were known, so it is filled
    // again here.
    PagesChange(false);
    Edit1Change();
}

// Blanks at the end are removed in any case, those at the start on request.
QString TExprFrm::ResultText(bool TrimLeft) const
{
    const QString text = exprTrimRight(Edit1->text());
    return TrimLeft ? exprTrimLeft(text) : text;
}

void TExprFrm::SetEditorText(const QString &Text)
{
    Edit1->setText(Text);
    // A text the program puts in starts the editor's history.
    Edit1->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
}

// Scintilla counts bytes of UTF-8 and the callers count characters of a QString. Reading the text
// up to the position and taking its length converts one into the other: behind the first letter of
// "é+1" Scintilla reports 2 and this gives 1.
int TExprFrm::SelStart() const
{
    const long pos = Edit1->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    return int(Edit1->text(0, int(pos)).size());
}

int TExprFrm::SelEnd() const
{
    const long pos = Edit1->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    return int(Edit1->text(0, int(pos)).size());
}

// The reverse of SelStart and SelEnd: the length in UTF-8 of the text before a position is its
// byte offset. In "é+1" the characters 2 to 3 are the bytes 3 to 4. Positions outside the text are
// moved to its ends, and equal ones place the caret without a selection.
void TExprFrm::SelectChars(int From, int To)
{
    const QString text = Edit1->text();
    From = std::clamp(From, 0, int(text.size()));
    To = std::clamp(To, 0, int(text.size()));
    const long anchor = long(QStringView(text).left(From).toUtf8().size());
    const long caret = long(QStringView(text).left(To).toUtf8().size());
    Edit1->SendScintilla(QsciScintillaBase::SCI_SETSEL, anchor, caret);
}

void TExprFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window gets further show events later, for instance when it is shown again after being
    // hidden. The flag keeps the first-time steps from selecting the text and resetting its
    // modified state again.
    if (!m_activated) {
        m_activated = true;
        CallHandler([this] { FormActivate(); });
    }
}

// Completes what Setup began and needs its expression type. The whole text is selected first, so
// that typing replaces it.
void TExprFrm::FormActivate()
{
    Edit1->selectAll();
    // The fourth tab is added here and not with the others; the count keeps a second call from
    // adding it twice.
    if (Pages->count() < 4)
        Pages->addTab(GetLngText(40642, QStringLiteral("Variables")));
    if (m_exprType == etyReportOnPrint && exprTrim(Edit1->text()).isEmpty())
        SetEditorText(PrintScriptTemplate());
    Edit1->setModified(false);
    Edit1Change();
}

void TExprFrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TExprFrm::FormResize()
{
    // The constructor sets the size before CreateControls runs, so there may be nothing to place
    // yet.
    if (!OpenBtn)
        return;
    // The first tool button's x of 6 is the margin used throughout. The lower buttons are placed
    // from the right with gaps of 12: if they are 75 wide in a form of 593, Help stands at 512,
    // Cancel at 425 and OK at 338.
    const int m = OpenBtn->x();
    HelpBtn->move(PnlButtons->width() - m - HelpBtn->width(), HelpBtn->y());
    CancelBtn->move(HelpBtn->x() - 2 * m - CancelBtn->width(), CancelBtn->y());
    OKBtn->move(CancelBtn->x() - 2 * m - OKBtn->width(), OKBtn->y());

    // The expression pane keeps the splitter's minimum height; the lower
    // pane gives way.
    QWidget *pnlMain = PnlExpr->parentWidget();
    // The panes are laid out first because the test below needs their new heights. In a main area
    // of 388 with a lower pane of 300 and a splitter of 4, the expression pane would get 84; the
    // lower pane is then cut to 388 - 4 - 120 = 264 and the layout is repeated.
    AlignControls(pnlMain);
    // isVisibleTo also answers before the form is on screen. In a read-only builder the lower pane
    // is hidden and has no room to give.
    if (PnlItems->isVisibleTo(this) && PnlExpr->height() < kExprSplitterMin) {
        const int items = std::max(0, pnlMain->height() - Splitter1->height() - kExprSplitterMin);
        PnlItems->resize(PnlItems->width(), items);
        AlignControls(pnlMain);
    }

    // The tabs start below the operator buttons, at 6 + 25 + 6 = 37.
    const int tabTop = kExprMargin + kExprOperatorHeight + kExprMargin;
    const int tabWidth = PnlItems->width() - 2 * m;
    Pages->setGeometry(m, tabTop, tabWidth, Pages->sizeHint().height());
    const int frameTop = Pages->geometry().bottom() + 1;
    PagesFrame->setGeometry(m, frameTop, tabWidth, std::max(0, PnlItems->height() - frameTop - m));
    // At the designed width the frame is 593 - 12 = 581 wide, so the list gets 464 and the Add
    // button stands at 464 + 12 = 476.
    const int listWidth = tabWidth * 4 / 5;
    ItemList->setGeometry(0, 0, listWidth, PagesFrame->height());
    AddBtn->move(listWidth + 2 * m, AddBtn->y());
}

// Watches three controls: the list for Enter and the default button, the editor for Ctrl+F1, and
// the button panel for its size grip. What is not handled here goes on to the dialog.
bool TExprFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ItemList) {
        if (event->type() == QEvent::FocusIn) {
            // Enter adds the item while the list has the focus.
            OKBtn->setDefault(false);
            AddBtn->setDefault(true);
        } else if (event->type() == QEvent::FocusOut) {
            AddBtn->setDefault(false);
            OKBtn->setDefault(true);
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // The event is consumed, so the dialog's default button does not act on the same key
            // press and add the item twice. With an empty list the key passes on.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && ItemList->count() > 0) {
                CallHandler([this] { AddBtnClick(); });
                return true;
            }
        }
    } else if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::ControlModifier) {
            CallHandler([this] { HelpBtnClick(); });
            return true;
        }
    } else if (watched == PnlButtons && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The grip is taken as a square with the side of a scroll bar's width in the current
        // style. The window system does the resizing; if it declines, the press is handled as an
        // ordinary one.
        const int grip = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const QRect corner(PnlButtons->width() - grip, PnlButtons->height() - grip, grip, grip);
        if (mouse->button() == Qt::LeftButton && corner.contains(mouse->position().toPoint()) && windowHandle()
            && windowHandle()->startSystemResize(Qt::BottomEdge | Qt::RightEdge))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TExprFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        CallHandler([this] { HelpBtnClick(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

QString TExprFrm::HelpTopic() const
{
    // The topic follows the current tab; fields and parameters share the default one.
    switch (Pages->currentIndex()) {
    case etFunctions: return QStringLiteral("expression-functions");
    case etVariables: return QStringLiteral("property-on-print");
    default: return QStringLiteral("report-expressions");
    }
}

void TExprFrm::HelpBtnClick()
{
    ShowHelpTopic(HelpTopic());
}

QStringList TExprFrm::Items() const
{
    QStringList items;
    for (int i = 0; i < ItemList->count(); ++i)
        items << ItemList->item(i)->text();
    return items;
}

// After the user's click on a tab the focus moves to the list, so that Enter adds an item. Calls
// by the program pass false and leave the focus alone. The first row is selected because
// AddBtnClick acts on a selected item.
void TExprFrm::PagesChange(bool ByUser)
{
    FillList();
    if (ByUser)
        ItemList->setFocus();
    if (ItemList->count() > 0)
        ItemList->setCurrentRow(0);
}

// Builds the entries from the tab, the source kind, the data set and the report. The separator " :
// " between name and type is what the delegate and InsertItem split at, so it must not be changed
// here alone.
void TExprFrm::FillList()
{
    QStringList items;
    const int tab = Pages->currentIndex();
    if (tab == etFunctions) {
        items = FunctionCatalogue();
    } else if (tab == etFields) {
        // A source that is no database has field names fixed by its kind, so its fields are listed
        // without a data set.
        if (m_dataSourceType != rdstDB) {
            TStringList names;
            GetFileSystemFieldNames(names, m_dataSourceType);
            for (qsizetype i = 0; i < names.Count(); ++i) {
                const QString name = names.Strings(i);
                const TFieldType type = FileSystemFieldDataType(name, m_dataSourceType);
                QString item = name + QStringLiteral(" : ") + FieldTypeToName(type);
                if (type == ftString || type == ftFixedChar || type == ftWideString)
                    item += QStringLiteral("(%1)").arg(FileSystemFieldSize(name, m_dataSourceType));
                items << item;
            }
        } else if (m_ds) {
            // A closed data set without definitions has to fetch them first; one that is open or
            // already has them is used as it is.
            if (!m_ds->Active() && m_ds->FieldDefs().Count() == 0)
                m_ds->FieldDefsUpdate();
            // The names come from the data set's fields when there are some, otherwise from the
            // field definitions.
            const QStringList names = m_ds->FieldCount() > 0 ? m_ds->FieldNames() : [this] {
                QStringList defs;
                for (int i = 0; i < m_ds->FieldDefs().Count(); ++i)
                    defs << m_ds->FieldDefs()[i].Name;
                return defs;
            }();
            for (const QString &name : names) {
                // A name that has no matching definition is still listed, with the unknown type
                // and no size.
                const int index = IndexOfFieldDefUnquoted(m_ds, name);
                const TFieldDef *def = index >= 0 ? &m_ds->FieldDefs()[index] : nullptr;
                const TFieldType type = def ? def->DataType : ftUnknown;
                QString item = name + QStringLiteral(" : ") + FieldTypeToName(type);
                if (def && (type == ftString || type == ftFixedChar || type == ftWideString))
                    item += QStringLiteral("(%1)").arg(def->Size);
                items << item;
            }
        }
    } else if (tab == etParams) {
        // A data set given by the caller takes precedence over the report's parameters. If it is
        // not an SQL query, the list stays empty.
        if (m_ds) {
            if (const auto *query = qobject_cast<const TSQLQuery *>(m_ds)) {
                for (int i = 0; i < query->Params().Count(); ++i) {
                    const TParam *param = query->Params().Items(i);
                    items << param->Name() + QStringLiteral(" : ") + FieldTypeToName(param->DataType());
                }
            }
        } else if (m_report) {
            const TwzParamList *params = m_report->DataOptions()->ParamList();
            if (params && params->Count() > 0) {
                for (int i = 0; i < params->Count(); ++i)
                    items << params->GetParam(i)->Name() + QStringLiteral(" : ")
                                 + FieldTypeToName(params->GetParam(i)->DataType());
            } else {
                // With no parameter list in the report, the names are taken from the SQL text
                // itself. The leading mark of the token is dropped, so ":id" is listed as "id :
                // Unknown".
                TSQLTokens tokens;
                SQLTokenize(m_report->DataOptions()->DatasetText(), ddBdeStd, stParameter, true, false, false, 0, 0, 0,
                            tokens);
                for (const TSQLToken &token : tokens)
                    items << token.TokenString.mid(1) + QStringLiteral(" : Unknown");
            }
        }
    } else if (tab == etVariables) {
        if (m_exprType == etyReportOnPrint)
            items << QStringLiteral("LEFT") << QStringLiteral("TOP") << QStringLiteral("HEIGHT")
                  << QStringLiteral("WIDTH") << QStringLiteral("VISIBLE");
        if (m_report) {
            const QString vars = m_report->ReportOptions()->VarsCommaSeparated(true, QLatin1Char('.'));
            // Empty parts are skipped, so a comma at the end of the list adds no blank item.
            for (const QString &var : vars.split(QLatin1Char(','), Qt::SkipEmptyParts))
                items << var;
        }
    }

    ItemList->clear();
    ItemList->addItems(items);
    // Valid for fields and parameters alone, hence the reset for the other tabs.
    m_typeColumn = -1;
    if (tab == etFields || tab == etParams) {
        QFont bold = ItemList->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        int widest = 0;
        for (const QString &item : std::as_const(items)) {
            const qsizetype sep = item.indexOf(QStringLiteral(" : "));
            widest = std::max(widest, metrics.horizontalAdvance(sep < 0 ? item : item.left(sep)));
        }
        // Names are drawn bold at 2 pixels from the left, so they are measured in bold, and 2
        // pixels are left behind the longest: 80 pixels give a column of 84.
        m_typeColumn = 2 + widest + 2;
    }
}

// Turns a catalogue entry into a call that can be edited at once, with default values in place of
// the parameter names. The caller makes sure that the entry has a bracket.
QString TExprFrm::FunctionCall(const QString &Entry) const
{
    const QString name = Entry.left(Entry.indexOf(QLatin1Char('(')));
    // The report's own functions take their parameter counts from a report;
    // without one a report of the builder's own answers them.
    std::unique_ptr<TWZReport> scratch;
    TWZReport *report = m_report;
    if (!report) {
        scratch = std::make_unique<TWZReport>();
        report = scratch.get();
    }
    TWzCalculator calc;
    calc.SetExternalFunctions(ReportIdentifiers());
    // The calculator asks this callback for functions it takes from outside. The report pointer
    // may lead to scratch, which is declared before the calculator and so is destroyed after it.
    calc.SetOnGetFunctionParamCount(
        [report](TWzCalculator *sender, const QString &function, qint32 &count, TFunctionParamDefs &defs) {
            report->GetFunctionParamCount(sender, function, count, defs);
        });
    TFunctionParamDefs defs;
    const qint32 count = calc.GetFunctionParamCount(name, defs);
    // For a function without parameters, an unknown one or more than 19 parameters, the entry is
    // inserted as it stands in the catalogue.
    if (count < 1 || count > 19)
        return Entry;
    QStringList values;
    for (qint32 i = 0; i < count; ++i) {
        // A parameter without a definition gets an empty one. Text defaults are quoted and others
        // go in bare, so defaults of 1, 0 and an empty text give (1, 0, '').
        const TFunctionParamDef def = i < defs.size() ? defs.at(i) : TFunctionParamDef();
        values << (def.ParamType == fptString ? exprQuoted(def.DefaultValue) : def.DefaultValue);
    }
    return name + QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The 19 operator buttons share this handler. The tab value -1 matches no tab, so the caption is
// inserted unchanged.
void TExprFrm::BtnPlusClick(const QString &Caption)
{
    InsertItem(Caption, -1);
}

void TExprFrm::AddBtnClick()
{
    QListWidgetItem *item = ItemList->currentItem();
    if (!item || !item->isSelected())
        return;
    InsertItem(item->text(), Pages->currentIndex());
}

// Chooses the text for an item by its tab, puts it in place of the selection and sets the caret
// where the user goes on typing. After a function that takes a field or parameter name it also
// switches to the tab with those names, so the next item added fills the argument.
void TExprFrm::InsertItem(const QString &Item, int Tab)
{
    if (Item.isEmpty() || Item == kExprSeparator || Edit1->isReadOnly())
        return;
    // Cutting blanks at the end does not shift the positions before them, so the editor's
    // positions are valid here too. A caret among the removed blanks lies beyond the end, hence
    // the range checks before work.at.
    const QString work = exprTrimRight(Edit1->text());
    const int caret = std::max(0, SelStart());
    const int selEnd = std::max(caret, SelEnd());

    QString text;
    bool bareName = false;
    if (Tab == etFields || Tab == etParams) {
        const qsizetype sep = Item.indexOf(QStringLiteral(" : "));
        const QString name = sep < 0 ? Item : Item.left(sep);
        // Between the quotes of a text argument only the name goes in.
        if (caret > 0 && caret <= work.size() && work.at(caret - 1) == u'\'' && selEnd < work.size()
            && work.at(selEnd) == u'\'') {
            text = name;
            bareName = true;
        } else {
            text = (Tab == etFields ? QStringLiteral("dataset_field_val(1, '")
                                    : QStringLiteral("dataset_param_val(1, '"))
                   + name + QStringLiteral("')");
        }
    } else if (Tab == etFunctions && Item.contains(QLatin1Char('('))) {
        text = FunctionCall(Item);
    } else {
        text = Item;
    }

    // A blank separates the new text from what stands before it, so "*" behind "a+b" gives "a+b
    // *". None is added in the first two positions, after a blank or line end, or between quotes,
    // where it would become part of the name.
    if (!bareName && !text.startsWith(QLatin1Char(' ')) && caret >= 2 && caret <= work.size()) {
        const QChar before = work.at(caret - 1);
        if (before != u'\n' && before != u'\r' && before != u' ')
            text.prepend(QLatin1Char(' '));
    }

    Edit1->replaceSelectedText(text);
    // The caret goes right behind the first bracket of the inserted text: abs( inserted at 0 has
    // its bracket at 3, so the caret is set to 4.
    const qsizetype paren = text.indexOf(QLatin1Char('('));
    if (paren >= 0)
        SelectChars(caret + int(paren) + 1, caret + int(paren) + 1);
    Edit1->setFocus();

    // The steps below help with choosing a name and need an open data set to list names from.
    if (Tab != etFunctions || !m_ds || !m_ds->Active())
        return;
    // The bracket belongs to the comparison: without it "dataset_sum" would also match
    // "dataset_sum_ex".
    static const char *const withName[] = {"dataset_sum(",           "dataset_sum_ex(",    "dataset_min(",
                                           "dataset_min_ex(",        "dataset_max(",       "dataset_max_ex(",
                                           "dataset_avg(",           "dataset_avg_ex(",    "dataset_count(",
                                           "dataset_count_ex(",      "dataset_field_val(", "dataset_field_hex_val(",
                                           "dataset_field_is_null(", "dataset_nvl(",       "dataset_param_val("};
    // A blank may have been put in front above, so the text is trimmed before its start is
    // compared.
    const QString lower = exprTrim(text).toLower();
    const bool takesName = std::any_of(std::begin(withName), std::end(withName),
                                       [&lower](const char *start) { return lower.startsWith(QLatin1String(start)); });
    if (!takesName)
        return;
    // The next name chosen goes between the quotes of the text argument.
    const QString now = Edit1->text();
    const int from = SelStart();
    // In dataset_sum(1, 0, '') inserted at 0 the search starts at 12 and finds the quotes at 18,
    // so the caret goes to 19. The next field added then finds a quote on either side and inserts
    // its bare name. Without empty quotes the first character after the bracket is selected, to be
    // replaced by the next insertion.
    const qsizetype quotes = now.indexOf(QStringLiteral("''"), from);
    if (quotes >= 0)
        SelectChars(int(quotes) + 1, int(quotes) + 1);
    else
        SelectChars(from, from + 1);
    const int target = lower.startsWith(QLatin1String("dataset_param_val(")) ? etParams : etFields;
    {
        // The signal would run PagesChange as for a click by the user and move the focus to the
        // list. It is blocked, and the call below fills the list while the editor keeps the focus.
        const QSignalBlocker blocker(Pages);
        Pages->setCurrentIndex(target);
    }
    PagesChange(false);
}

// A text of blanks alone can be neither saved nor confirmed. A print script still holding the
// template counts as text, so OK is available for it.
void TExprFrm::Edit1Change()
{
    UndoBtn->setEnabled(Edit1->isUndoAvailable());
    RedoBtn->setEnabled(Edit1->isRedoAvailable());
    const bool hasText = !exprTrim(Edit1->text()).isEmpty();
    SaveBtn->setEnabled(hasText);
    OKBtn->setEnabled(hasText);
}

void TExprFrm::UndoBtnClick()
{
    Edit1->undo();
    Edit1Change();
}

void TExprFrm::RedoBtnClick()
{
    Edit1->redo();
    Edit1Change();
}

// The text is removed as an ordinary edit, so Undo brings it back.
void TExprFrm::ClearBtnClick()
{
    Edit1->selectAll();
    Edit1->removeSelectedText();
    Edit1->setFocus();
    Edit1Change();
}

// The file is read completely before the editor is touched, so a failure leaves the text as it
// was.
void TExprFrm::OpenBtnClick()
{
    const QString fileName = exprChooseFile(false);
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    QByteArray bytes;
    QString error;
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
    } else {
        bytes = file.readAll();
        // An error can also occur after part of the file has been read; testing it here keeps an
        // incomplete text out of the editor.
        if (file.error() != QFileDevice::NoError)
            error = file.errorString();
    }
    if (!error.isEmpty()) {
        PromptMessage(GetLngText(68, QStringLiteral("Unable to load the file.")) + QLatin1Char('\n')
                          + GetLngText(22, QStringLiteral("Message:")) + QStringLiteral("\n\n") + error,
                      QString(), MB_OK, MB_ICONSTOP);
        return;
    }
    // One step of the editor's history, so that Undo brings the text back.
    const bool readOnly = Edit1->isReadOnly();
    // The editor refuses replacements while it is read-only, so the state is lifted for the
    // loading and put back afterwards.
    Edit1->setReadOnly(false);
    Edit1->beginUndoAction();
    Edit1->selectAll();
    Edit1->replaceSelectedText(DecodeFileText(bytes));
    Edit1->endUndoAction();
    Edit1->setReadOnly(readOnly);
    Edit1->setCursorPosition(0, 0);
    Edit1Change();
}

void TExprFrm::SaveBtnClick()
{
    const QString fileName = exprChooseFile(true);
    if (fileName.isEmpty())
        return;
    // A failed write is shown as a message, and the builder stays open with its text.
    try {
        writeFileAtomically(fileName, Edit1->text().toUtf8());
    } catch (const Exception &e) {
        ShowErrorMessage(GetLngText(27, QStringLiteral("Cannot write the file.")) + QLatin1Char('\n')
                         + GetLngText(22, QStringLiteral("Message:")) + QStringLiteral("\n\n") + e.message());
    }
}

// Closes the form when the text passes the check. Otherwise it shows the message, selects the
// faulty part and keeps the form open.
void TExprFrm::OKBtnClick()
{
    // An untouched template means that no script was wanted, so the result is an empty text. Both
    // sides are trimmed because blanks and line ends around the template do not count.
    if (m_exprType == etyReportOnPrint && exprTrim(Edit1->text()) == exprTrim(PrintScriptTemplate())) {
        SetEditorText(QString());
        Edit1->setModified(false);
        done(mrOk);
        return;
    }
    qint32 errLength = 0;
    qint32 errPos = 0;
    QString errMsg;
    // On failure the check fills in the position, length and message. SelectChars takes the
    // position as characters, so position 4 with length 3 selects the characters 4 to 6.
    if (CheckExpressionsInText(Edit1->text(), ctWzReport, AppExprIdentifiers, errLength, errPos, errMsg, false)) {
        done(mrOk);
        return;
    }
    PromptMessage(errMsg, QString(), MB_OK, MB_ICONSTOP);
    SelectChars(errPos, errPos + errLength);
    Edit1->setFocus();
}

// The centred geometry of the constructor is the fallback for values that are not stored, so a
// first run keeps the form over its owner.
void TExprFrm::ReadPlacement(QWidget *Owner)
{
    const QRect own = geometry();
    const auto value = [](const char *name, int fallback) {
        return ReadRegInteger(kExprPlacement, QString::fromLatin1(name), fallback);
    };
    const int left = value("ExprLeft", own.left());
    const int top = value("ExprTop", own.top());
    // The right and bottom values are left + width and top + height, one more than QRect::right()
    // and bottom(). A window at 100 with width 593 is stored as 100 and 693, and the difference
    // gives 593 again. WritePlacement has to use the same rule.
    const int right = value("ExprRight", own.left() + own.width());
    const int bottom = value("ExprBottom", own.top() + own.height());
    QRect stored(left, top, right - left, bottom - top);
    const bool maximized = ReadRegBool(kExprPlacement, QStringLiteral("ExprMaximized"), false);
    // At the first opening in a run the main window may be on another monitor than the stored
    // placement. The builder then takes the whole work area of the main window's monitor, or of
    // the primary one when there is no main window. Later openings use the stored placement as it
    // is.
    if (!exprPlacedOnce) {
        exprPlacedOnce = true;
        const QList<TMonitorInfo> monitors = Monitors();
        QWidget *main = exprMainWindow(Owner);
        int target = main ? MonitorFromRect(main->frameGeometry()) : -1;
        if (target < 0)
            target = PrimaryMonitor();
        if (target >= 0 && MonitorFromRect(stored) != target)
            stored = monitors.at(target).WorkArea;
    }
    // An empty or reversed rectangle is ignored and the centred geometry stays.
    if (stored.width() > 0 && stored.height() > 0)
        setGeometry(stored);
    // Set after the geometry, so that leaving the maximized state returns to the stored size.
    if (maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TExprFrm::WritePlacement()
{
    // For a maximized window the size it would return to is stored, together with the flag, so the
    // next opening can restore both. If that size is empty, the current geometry is used.
    const QRect normal = isMaximized() && !normalGeometry().isEmpty() ? normalGeometry() : geometry();
    WriteRegInteger(kExprPlacement, QStringLiteral("ExprLeft"), normal.left());
    WriteRegInteger(kExprPlacement, QStringLiteral("ExprTop"), normal.top());
    WriteRegInteger(kExprPlacement, QStringLiteral("ExprRight"), normal.left() + normal.width());
    WriteRegInteger(kExprPlacement, QStringLiteral("ExprBottom"), normal.top() + normal.height());
    WriteRegBool(kExprPlacement, QStringLiteral("ExprMaximized"), isMaximized());
}

bool ShowExpressionBuilder(QString &Text, TExpressionType ExprType, const QString &Caption, QWidget *Owner,
                           bool ReadOnly, TDataSet *DataSet, TwzReportDataSourceType DataSourceType,
                           bool TrimLeftResult, TWZReport *Report)
{
    // The form can be destroyed with its owner while it runs; the pointer is then null and the
    // call counts as cancelled.
    QPointer<TExprFrm> form = new TExprFrm(Owner, Report);
    TDialogDeleter guard(form);
    form->Setup(Text, ExprType, Caption, ReadOnly, DataSet, DataSourceType);
    const int result = form->exec();
    if (!form || result != mrOk)
        return false;
    // Read while the form still exists; the guard deletes it on return. On any result but OK the
    // caller's text is left unchanged.
    Text = form->ResultText(TrimLeftResult);
    return true;
}

// Makes the next opening compare the monitors again, as the first one in a run does.
void ForgetExpressionBuilderPlacementCheck()
{
    exprPlacedOnce = false;
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_ExprFrm.cpp"
