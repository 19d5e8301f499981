/*
 * Runs a tabbed wizard in two modes that share its pages: one builds a report and saves it to a
 * file or a repository, the other collects the settings of a repository to register. The entry
 * functions at the end create the form, run it modally and copy the results out. ConnectionAttrs,
 * the dataset DS and the data options of the report R carry the first step's choice to the later
 * ones. GoTo moves between the pages and keeps the step number and button captions in line with
 * them. Work outside the form goes through the callbacks of m_context, which are tested before
 * use.
 */
#include "app/dialogs/wizard/AddWizard.h"

#include "app/dialogs/ImportFields.h"
#include "app/dialogs/OpenFrm.h"
#include "app/services/CommandLine.h"
#include "app/services/MainSettings.h"
#include "app/services/ReportGenerator.h"
#include "app/services/myutils.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Printer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzDBGridEx.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/expressions/wzPascalParser.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzcommon/foundation/wzHelpUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzcommon/foundation/wzPrinterUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportParams.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSizeGrip>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace tabulix {

namespace addwizard {

// The wizard created last. The constructor keeps the former value in m_previous and the destructor
// puts it back, so a wizard opened over another one hands the place back when it goes. Null while
// no wizard exists.
TAddWizardFrm *g_current = nullptr;

// Marks a list entry as a calculated field; nothing else in the lists tells the two kinds apart.
// IsCalculated compares it with the lower-cased entry, so it has to stay in lower case itself.
const QString kCalcPrefix = QStringLiteral("vez_expr");
// Both the least height of the data grid and the height it gets when DatasetKindClick brings it
// back after the XML kind.
constexpr int kGridMinHeight = 60;
constexpr int kStepMinHeight = 348;

QString Lng(int id, const QString &text)
{
    return GetLngText(id, text);
}

QString Colon(int id, const QString &text)
{
    return Lng(id, text) + QLatin1Char(':');
}

void ShowError(const QString &text)
{
    PromptMessage(text, QString(), MB_OK, MB_ICONSTOP);
}

bool IsCalculated(const QString &entry)
{
    return entry.toLower().startsWith(kCalcPrefix);
}

// An entry as it is handed on: up to its first " : ".
QString EntryName(const QString &entry)
{
    // The search takes the first separator: "ID : Integer" gives "ID", and an entry without one is
    // returned whole.
    const int at = int(entry.indexOf(QStringLiteral(" : ")));
    return at < 0 ? entry : entry.left(at);
}

// Brings an expression into the form the target list holds: one line, wrapped in the prefix. "a+b"
// becomes "vez_expr(a+b)", while text that already starts with the prefix is not wrapped a second
// time. EditExprBtnClick takes the wrapping off before editing and calls this again afterwards.
QString NormaliseExpression(const QString &text)
{
    const QString escaped = EscapeLineBreaks(text.trimmed());
    return IsCalculated(escaped) ? escaped : kCalcPrefix + QLatin1Char('(') + escaped + QLatin1Char(')');
}

// Strips one pair of double quotes and then one pair of single quotes. A name in single quotes
// inside double quotes loses both pairs; with the nesting the other way round the double quotes
// stay, because their turn has passed. The length test keeps a lone quote character from counting
// as both ends.
QString Dequoted(QString name)
{
    for (const QChar quote : {QLatin1Char('"'), QLatin1Char('\'')}) {
        if (name.size() >= 2 && name.startsWith(quote) && name.endsWith(quote))
            name = name.mid(1, name.size() - 2);
    }
    return name;
}

// The owner-drawn field lists: the name in bold at 2 pixels, the type after
// the widest name, calculated fields in navy.
class TFieldItemDelegate : public QStyledItemDelegate {
public:
    // The list is the parent, so the delegate goes with it and m_list stays valid as long as the
    // delegate lives.
    explicit TFieldItemDelegate(QListWidget *list) : QStyledItemDelegate(list), m_list(list) {}
    // The type of a field's name; the width of the list's widest name; the
    // names are drawn greyed (the report's fields while a blank report is
    // asked for).
    std::function<int()> NameWidth;
    // This and the other two callbacks may be left empty: paint tests them first. They are asked
    // anew at each painting, so the owner just changes its own state and repaints the list.
    std::function<bool()> Greyed;
    std::function<QString(const QString &)> TypeText;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The height comes from the list's own font plus 2 pixels. The lists use uniform item
        // sizes, so one height must do for every row.
        return {option.rect.width(), QFontMetrics(m_list->font()).height() + 2};
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString text = index.data().toString();
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &pal = m_list->palette();
        QColor fg = pal.color(QPalette::Text);
        if (selected) {
            painter->fillRect(option.rect, pal.color(QPalette::Highlight));
            fg = pal.color(QPalette::HighlightedText);
        } else {
            painter->fillRect(option.rect, pal.color(QPalette::Base));
            // The order of the tests sets the rank of the colours: a selected row takes the
            // highlight colours, then a calculated entry is navy even while the list is greyed,
            // and greying reaches the plain names that remain.
            if (IsCalculated(text))
                fg = ColorToQColor(clNavy);
            else if (Greyed && Greyed())
                fg = ColorToQColor(clGrayText);
        }
        QFont bold = m_list->font();
        bold.setBold(true);
        painter->setPen(fg);
        painter->setFont(bold);
        QRect r = option.rect.adjusted(2, 0, 0, 0);
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        // A calculated entry has no field definition to look a type up in, so its row ends with
        // the text.
        if (IsCalculated(text) || !TypeText)
            return;
        const QString type = TypeText(text);
        if (type.isEmpty())
            return;
        const int maxW = NameWidth ? NameWidth() : 0;
        // The types line up in one column: with a widest name of 100 pixels they start at 108, and
        // since names start at 2 the smallest gap is 6. In a list less than 120 pixels wide (115 -
        // 20 = 95, below 100) that column would leave hardly any room, so the type follows its own
        // name instead. The width has to be measured in bold, as MaxNameWidth does, because the
        // names are drawn in bold.
        int x = maxW + 8;
        if (m_list->width() - 20 < maxW)
            x = QFontMetrics(bold).horizontalAdvance(text) + 8;
        painter->setFont(m_list->font());
        painter->drawText(option.rect.adjusted(x, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                          type);
    }

private:
    QListWidget *m_list;
};

TwzSoftButton *SoftButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint)
{
    auto *button = new TwzSoftButton(parent);
    button->setObjectName(name);
    button->SetCaption(caption);
    // Captions of up to three characters, such as "...", ">>" and "Up", get the narrow 28 pixel
    // button; longer ones, such as "Load", "Down" and "f(x)+", get 80.
    button->setFixedSize(caption.size() > 3 ? 80 : 28, 24);
    SetHint(button, hint);
    return button;
}

TWZButton *DialogButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new TWZButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    // A minimum and not a fixed width: a longer translated caption can still widen the button.
    button->setMinimumWidth(88);
    // A click takes the focus from the editor, as the step rules expect.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

TWZCombobox *ListCombo(QWidget *parent, const QString &name)
{
    auto *combo = new TWZCombobox(parent);
    combo->setObjectName(name);
    combo->SetStyle(csDropDownList);
    return combo;
}

// The little pictures of the view schemas and orientations, drawn here.
QPixmap SchemaPicture(int schema)
{
    QPixmap pixmap(150, 110);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    const QColor heads[] = {QColor(0x33, 0x66, 0x99), QColor(0x80, 0x80, 0x80), QColor(0x55, 0x33, 0x66),
                            QColor(0x40, 0x40, 0x40), QColor(0x2e, 0x7d, 0x32), QColor(0xa0, 0xa0, 0xa0)};
    // The clamp guards the array of six colours. A number outside 0 to 5 borrows the nearest
    // colour, while the shape tests below still see the number as it was passed.
    const QColor head = heads[std::clamp(schema, 0, 5)];
    p.setPen(Qt::NoPen);
    // The shadow is the head's rectangle moved by 4 pixels right and down. It must be painted
    // before the head, which then covers all of it but the two edges.
    if (schema == rvsShadowed) {
        p.setBrush(QColor(0xc0, 0xc0, 0xc0));
        p.drawRect(14, 14, 126, 18);
    }
    p.setBrush(head);
    if (schema == rvsRounded)
        p.drawRoundedRect(10, 10, 126, 18, 6, 6);
    else
        p.drawRect(10, 10, 126, 18);
    // Five rows 14 pixels apart start at 36, so the last one is at 92 and its grey band, if drawn,
    // ends at 103, inside the 110 pixels of the picture.
    for (int row = 0; row < 5; ++row) {
        const int y = 36 + row * 14;
        if (schema == rvsGrayed && row % 2 == 0)
            p.fillRect(10, y - 2, 126, 13, QColor(0xe8, 0xe8, 0xe8));
        p.setBrush(QColor(0x60, 0x60, 0x60));
        for (int col = 0; col < 3; ++col)
            p.drawRect(14 + col * 42, y + 3, 30, 4);
        if (schema == rvsClassic || schema == rvsElegant) {
            // The pen is set for the rule line alone and taken away again; left on, it would
            // outline the text bars of the rows that follow.
            p.setPen(QColor(0xb0, 0xb0, 0xb0));
            p.drawLine(10, y + 11, 136, y + 11);
            p.setPen(Qt::NoPen);
        }
    }
    return pixmap;
}

QPixmap OrientationPixmap(bool landscape)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // The same sheet of 40 by 56 pixels, upright or turned on its side, centred across the 64
    // pixels of the picture: 12 + 40 + 12 or 4 + 56 + 4.
    const QRect sheet = landscape ? QRect(4, 14, 56, 40) : QRect(12, 4, 40, 56);
    p.drawRect(sheet);
    p.setFont(QFont(QApplication::font().family(), 16, QFont::Bold));
    p.drawText(sheet, Qt::AlignCenter, QStringLiteral("A"));
    return pixmap;
}

} // namespace addwizard

using namespace addwizard;

// A number box whose text is its one store of the value: Value parses it on demand and stepBy
// rewrites it. The limits bind stepping, not typing. ReadOnlyText is set on the line edit and not
// on the spin box, so the arrows of a read-only box still work, and stepping is then the user's
// way to change it.
TWizardNumberEdit::TWizardNumberEdit(double Minimum, double Maximum, double Step, int Decimals, bool ReadOnlyText,
                                     QWidget *parent)
    : QAbstractSpinBox(parent), m_min(Minimum), m_max(Maximum), m_step(Step), m_decimals(Decimals)
{
    lineEdit()->setReadOnly(ReadOnlyText);
    setAccelerated(false);
}

void TWizardNumberEdit::SetText(const QString &text)
{
    lineEdit()->setText(text);
}

QString TWizardNumberEdit::Text() const
{
    return lineEdit()->text();
}

// Parses the text by the default locale and throws when it is empty or not a number; with no
// decimals a text such as "2.5" is refused as well. The result is not held against m_min and
// m_max. Callers must expect the exception: Finish reads its numbers before it changes anything.
double TWizardNumberEdit::Value() const
{
    bool ok = false;
    const QString t = Text().trimmed();
    const double v = m_decimals == 0 ? double(QLocale().toInt(t, &ok)) : QLocale().toDouble(t, &ok);
    if (!ok) {
        throw Exception(m_decimals == 0 ? QStringLiteral("'%1' is not a valid integer value").arg(t)
                                        : QStringLiteral("'%1' is not a valid floating point value").arg(t));
    }
    return v;
}

// Steps from the number in the box, taking unreadable text as 0, and then clamps. With a step of
// 0.1 a margin of 14 goes to 14.1 and is shown with two decimals; a column count with unreadable
// text goes 0 + 1 = 1. Whole numbers are written without group separators, so 1000 stays "1000".
void TWizardNumberEdit::stepBy(int steps)
{
    bool ok = false;
    const QString t = Text().trimmed();
    double v = m_decimals == 0 ? double(QLocale().toInt(t, &ok)) : QLocale().toDouble(t, &ok);
    if (!ok)
        v = 0;
    v = std::clamp(v + steps * m_step, m_min, m_max);
    SetText(m_decimals == 0 ? QString::number(qRound(v)) : QLocale().toString(v, 'f', m_decimals));
}

// Accepts whatever is typed, so the box neither blocks nor corrects the user in the middle of a
// number. The check waits until Value is called.
QValidator::State TWizardNumberEdit::validate(QString &, int &) const
{
    return QValidator::Acceptable;
}

// Both arrows stay on at the limits, since the base class knows nothing of m_min and m_max. A step
// past a limit does no harm: stepBy clamps it back.
QAbstractSpinBox::StepEnabled TWizardNumberEdit::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}

TAddWizardFrm *TAddWizardFrm::Current()
{
    return g_current;
}

// Builds the whole form before it is shown, in report mode; PrepareRepositoryMode changes it
// afterwards for the other mode. The order matters: the pages create the widgets that the later
// lines fill and connect. The database callback is handed out before DSCombo exists, which works
// because it reads the member when it is called and not when it is set.
TAddWizardFrm::TAddWizardFrm(QWidget *Owner, TAddWizardContext Context)
    : QDialog(Owner), ConnectionAttrs(std::make_unique<TConnectionAttrs>()), m_context(std::move(Context))
{
    setObjectName(QStringLiteral("AddWizardFrm"));
    setWindowTitle(Lng(40951, QStringLiteral("New report template")));
    setSizeGripEnabled(false);
    setMinimumSize(600, 530);
    resize(640, 600);
    m_previous = g_current;
    g_current = this;
    // The SQL macros of the system take the dialect of the wizard's database.
    m_previousCombo = SetWizardDatabaseCombo([this]() -> std::optional<QString> { return DSCombo->Text(); });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    Steps = new QTabWidget(Splitter);
    Steps->setObjectName(QStringLiteral("Steps"));
    Steps->setMinimumHeight(kStepMinHeight);
    // Only Next and Back change the step: clicks on the tabs are refused.
    Steps->tabBar()->installEventFilter(this);
    Steps->tabBar()->setFocusPolicy(Qt::NoFocus);

    // The rows become tabs in this order, and the tab index is what the Step constants and GoTo
    // work with, so a row may not be moved without them. An id of 0 means a caption without
    // translation.
    const struct {
        int id;
        const char *caption;
        void (TAddWizardFrm::*build)(QWidget *);
    } steps[] = {{4029, "Data source", &TAddWizardFrm::BuildDatabaseStep},
                 {40636, "Database fields", &TAddWizardFrm::BuildFieldsStep},
                 {20362, "Objects", &TAddWizardFrm::BuildSchemaStep},
                 {40004, "Printer", &TAddWizardFrm::BuildPrinterStep},
                 {40402, "Page", &TAddWizardFrm::BuildPageStep},
                 {40079, "Report Properties", &TAddWizardFrm::BuildPropertiesStep},
                 {0, "Repository Name", &TAddWizardFrm::BuildReposNameStep}};
    for (const auto &step : steps) {
        auto *page = new QWidget(Steps);
        const QString caption = QString::fromLatin1(step.caption);
        Steps->addTab(page, step.id ? Lng(step.id, caption) : caption);
        (this->*step.build)(page);
    }
    // The name page belongs to repository mode; PrepareRepositoryMode shows it and hides the
    // report pages instead.
    Steps->setTabVisible(StepReposName, false);

    DataSource = new TDataSource(this);
    // Created after Steps, which places it below the tabs in the splitter. The stretch factors
    // give extra height to the tabs, and the grid keeps its own.
    DBGrid = new TwzDBGridEx(Splitter);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->SetDataSource(DataSource);
    DBGrid->SetReadOnly(true);
    DBGrid->SetLogoText(Lng(40954, QStringLiteral("Data Browser")));
    DBGrid->SetFieldNameColumnCaption(Lng(30005, QStringLiteral("Field")));
    DBGrid->SetFieldValueColumnCaption(Lng(30006, QStringLiteral("Value")));
    DBGrid->setMinimumHeight(kGridMinHeight);
    DBGrid->OnRecordViewChange = [this](QObject *) {
        if (m_context.RecordViewChange)
            m_context.RecordViewChange();
    };
    // One half of the link between grid and field lists. GridColEnter selects the list entry of
    // the column entered; FollowField works the other way.
    DBGrid->OnColEnter = [this](QObject *) { GridColEnter(); };
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);
    connect(Splitter, &QSplitter::splitterMoved, this, [this] {
        if (!DS || !DS->Active())
            DBGrid->update();
    });
    outer->addWidget(Splitter, 1);

    auto *buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("ButtonPanel"));
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 6, 0, 2);
    BackBtn = DialogButton(buttons, QStringLiteral("BackBtn"), Lng(4, QStringLiteral("&Back")));
    NextBtn = DialogButton(buttons, QStringLiteral("NextBtn"), Lng(3, QStringLiteral("&Next")));
    CancelBtn = DialogButton(buttons, QStringLiteral("CancelBtn"), Lng(1, QStringLiteral("Cancel")));
    HelpBtn = DialogButton(buttons, QStringLiteral("HelpBtn"), Lng(2, QStringLiteral("&Help")));
    // Return goes on to the next step: a query typed on the first steps is
    // never lost to Cancel. Cancel never takes the default over, not even
    // when it gets the focus from a Next button turned off under it (the
    // Fields step before any field is chosen): Return then does nothing.
    NextBtn->setDefault(true);
    CancelBtn->setAutoDefault(false);
    row->addStretch(1);
    row->addWidget(BackBtn);
    row->addWidget(NextBtn);
    row->addSpacing(16);
    row->addWidget(CancelBtn);
    row->addWidget(HelpBtn);
    row->addStretch(1);
    row->addWidget(new QSizeGrip(buttons), 0, Qt::AlignBottom | Qt::AlignRight);
    outer->addWidget(buttons);
    connect(BackBtn, &QPushButton::clicked, this, [this] { CallHandler([this] { StepBack(); }); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { CallHandler([this] { StepNext(); }); });
    // Goes to the overridden reject, which refuses while the editor has the focus. A mouse click
    // still gets through, because the button takes the focus first.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });

    // The editor: the main window's look and completion.
    TMainSettings &settings = MainSettings();
    Memo->SetSQLCompletion(settings.SQLCompletion);
    // Completion of field and table names depends on the general switch: with SQLCompletion off
    // both are off, whatever their own settings say.
    Memo->SetFNamesCompletion(settings.SQLCompletion && settings.FieldNamesCompletion);
    Memo->SetTNamesCompletion(settings.SQLCompletion && settings.TableNamesCompletion);
    Memo->SetSQLCompletionText(QStringLiteral("SELECT"));
    if (m_context.AttachEditor)
        m_context.AttachEditor(Memo);

    // A report has six steps. This is called after the pages exist, because it reads widgets on
    // them.
    SetStepButtons(QStringLiteral("1"), QStringLiteral("6"));
    ApplyFormStyle(this);
    ViewSchemaList->setCurrentRow(0);
    UpdateViewSchemaPicture();
    // The setting is an index into the 19 character sets of the list. A stored value beyond the
    // list, say 30, falls back to the last entry, 18, and a negative one to the first.
    CharsetCombo->setCurrentIndex(std::clamp(settings.DefaultCharset, 0, CharsetCombo->count() - 1));
    PageNumberingBox->setChecked(settings.ReportPageNumbering);
    TemplateNameBox->setChecked(settings.ReportIncludeTemplateFile);
    AuthorEdit->setText(settings.ReportAuthor);
    FillPrinters();
    // Words, not the values' names; Finish reads the index.
    FormatCombo->addItems({Lng(706, QStringLiteral("Text")), QStringLiteral("Binary")});
    FormatCombo->setCurrentIndex(0);
    DuplexCombo->addItem(QStringLiteral("None"));
    // The row number is the mode: 0 for none and 1 to 3 for the rest. Finish passes the index
    // straight to IntToDuplexMode, so no entry may be put in between.
    for (int mode = 1; mode <= 3; ++mode)
        DuplexCombo->addItem(DuplexModeName(mode));
    DuplexCombo->setCurrentIndex(0);
    SrcFieldListMaxW = 0;
    TrgFieldListMaxW = 0;
    // The report exists from the start because its data options hold the dataset's kind, text and
    // parameters between the steps. Finish moves those options into a fresh report.
    R = std::make_unique<TWZReport>();
    // Fills the database box. It chooses nothing yet, as the box was empty; showEvent picks the
    // first database.
    UpdateMRUDBList();
    Steps->setCurrentIndex(StepDatabase);
}

// Undoes in turn what the constructor hooked up outside the form: the current wizard, the database
// callback and the attached editor. Then the dataset is let go.
TAddWizardFrm::~TAddWizardFrm()
{
    // If another wizard has become the current one in the meantime, its entry is left alone.
    if (g_current == this)
        g_current = m_previous;
    SetWizardDatabaseCombo(m_previousCombo);
    if (m_context.AttachEditor)
        m_context.AttachEditor(nullptr);
    // The grid's data source has to drop the dataset before it is closed and freed, or the grid
    // would be left with a pointer to an object that is gone.
    DataSource->SetDataSet(nullptr);
    if (DS) {
        // An exception may not leave a destructor: it would end the program.
        try {
            DS->Close();
        } catch (...) { // NOLINT(bugprone-empty-catch): closing a dataset that goes anyway
        }
        DS.reset();
    }
    R.reset();
}

// --- building the steps --------------------------------------------------------------------

void TAddWizardFrm::BuildDatabaseStep(QWidget *page)
{
    // Rows of the grid from top to bottom: repository choice, database, connection details,
    // dataset kind, table name, editor. The table name and the editor take turns, as
    // DatasetKindClick shows one or the other, and the editor's row takes the spare height.
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 8);

    ReposPanel = new QWidget(page);
    ReposPanel->setObjectName(QStringLiteral("ReposPanel"));
    auto *reposGrid = new QGridLayout(ReposPanel);
    reposGrid->setContentsMargins(0, 0, 0, 6);
    RBtnFolder = new QRadioButton(Lng(20081, QStringLiteral("Folder with report files:")), ReposPanel);
    RBtnFolder->setObjectName(QStringLiteral("RBtnFolder"));
    RBtnFolder->setChecked(true);
    FolderEdit = new QLineEdit(ReposPanel);
    FolderEdit->setObjectName(QStringLiteral("FolderEdit"));
    FolderBtn = SoftButton(ReposPanel, QStringLiteral("FolderBtn"), QStringLiteral("..."), QString());
    RBtnDatabase = new QRadioButton(Lng(20082, QStringLiteral("Database with reports in BLOB field:")), ReposPanel);
    RBtnDatabase->setObjectName(QStringLiteral("RBtnDatabase"));
    auto *reposGroup = new QButtonGroup(ReposPanel);
    reposGroup->addButton(RBtnFolder);
    reposGroup->addButton(RBtnDatabase);
    auto *folderPic = new QLabel(ReposPanel);
    folderPic->setPixmap(QPixmap::fromImage(ControlImage(38)));
    auto *dbPic = new QLabel(ReposPanel);
    dbPic->setPixmap(QPixmap::fromImage(ControlImage(23)));
    reposGrid->addWidget(folderPic, 0, 0);
    reposGrid->addWidget(RBtnFolder, 0, 1);
    reposGrid->addWidget(FolderEdit, 0, 2);
    reposGrid->addWidget(FolderBtn, 0, 3);
    reposGrid->addWidget(dbPic, 1, 0);
    reposGrid->addWidget(RBtnDatabase, 1, 1, 1, 3);
    // Stays hidden for a new report. Its folder button starts out checked, so repository mode
    // opens in folder mode, and StepLast can ask these buttons in both modes without a null test.
    ReposPanel->setVisible(false);
    grid->addWidget(ReposPanel, 0, 0, 1, 4);
    connect(RBtnFolder, &QRadioButton::clicked, this, [this] { FolderOrDatabaseClick(); });
    connect(RBtnDatabase, &QRadioButton::clicked, this, [this] { FolderOrDatabaseClick(); });
    FolderBtn->OnClick = [this](QObject *) { FolderBtnClick(); };

    LblDatabase = new QLabel(Lng(143, QStringLiteral("Database:")), page);
    DSCombo = ListCombo(page, QStringLiteral("DSCombo"));
    SetHint(DSCombo, Lng(552, QStringLiteral("Folder, connection string or alias")));
    DSCombo->OnDrawItem = [this](QObject *, TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state) {
        DrawDatabaseComboItem(DSCombo, canvas, index, rect, state, m_context.Databases);
    };
    // The activated signal comes from a choice by the user and not from setCurrentIndex. Code that
    // selects a database itself, such as showEvent, therefore has to call DSComboSelect as well.
    connect(DSCombo, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { CallHandler([this, index] { DSComboSelect(index); }); });
    DSComboBtn = SoftButton(page, QStringLiteral("DSComboBtn"), QStringLiteral("..."),
                            Lng(20010, QStringLiteral("Select data source")));
    DSComboBtn->OnClick = [this](QObject *) { CallHandler([this] { DSComboBtnClick(); }); };
    grid->addWidget(LblDatabase, 1, 0);
    grid->addWidget(DSCombo, 1, 1, 1, 2);
    grid->addWidget(DSComboBtn, 1, 3);

    auto *info = new QHBoxLayout;
    LblInterface = new QLabel(page);
    LblInterface->setObjectName(QStringLiteral("LblInterface"));
    LblDriver = new QLabel(page);
    LblDriver->setObjectName(QStringLiteral("LblDriver"));
    LblUserName = new QLabel(page);
    LblUserName->setObjectName(QStringLiteral("LblUserName"));
    info->addWidget(LblInterface);
    info->addWidget(LblDriver);
    info->addWidget(LblUserName);
    info->addStretch(1);
    grid->addLayout(info, 2, 1, 1, 3);

    LblDataset = new QLabel(Lng(144, QStringLiteral("Dataset:")), page);
    auto *kinds = new QHBoxLayout;
    RBtnQuery = new QRadioButton(Lng(556, QStringLiteral("SQL Query")), page);
    RBtnQuery->setObjectName(QStringLiteral("RBtnQuery"));
    RBtnTable = new QRadioButton(Lng(557, QStringLiteral("Table")), page);
    RBtnTable->setObjectName(QStringLiteral("RBtnTable"));
    RBtnXml = new QRadioButton(Lng(558, QStringLiteral("XML Description")), page);
    RBtnXml->setObjectName(QStringLiteral("RBtnXml"));
    auto *kindGroup = new QButtonGroup(page);
    for (QRadioButton *b : {RBtnQuery, RBtnTable, RBtnXml})
        kindGroup->addButton(b);
    RBtnQuery->setChecked(true);
    // The XML kind describes a folder listing. ApplySelectedDB turns it on, and the other two off,
    // when a file system source is chosen, and the reverse for a database.
    RBtnXml->setEnabled(false);
    for (QRadioButton *b : {RBtnQuery, RBtnTable, RBtnXml}) {
        kinds->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this] { DatasetKindClick(); });
    }
    kinds->addStretch(1);
    LoadBtn = SoftButton(page, QStringLiteral("LoadBtn"), QStringLiteral("Load"),
                         Lng(510, QStringLiteral("Load Text")));
    SaveBtn = SoftButton(page, QStringLiteral("SaveBtn"), QStringLiteral("Save"),
                         Lng(511, QStringLiteral("Save Text")));
    kinds->addWidget(LoadBtn);
    kinds->addWidget(SaveBtn);
    LoadBtn->OnClick = [this](QObject *) {
        if (m_context.LoadText)
            CallHandler([this] { m_context.LoadText(Memo); });
    };
    SaveBtn->OnClick = [this](QObject *) {
        if (m_context.SaveText)
            CallHandler([this] { m_context.SaveText(Memo); });
    };
    grid->addWidget(LblDataset, 3, 0);
    grid->addLayout(kinds, 3, 1, 1, 3);

    LblTableName = new QLabel(Lng(559, QStringLiteral("Table name:")), page);
    CmbTableName = new TWZCombobox(page);
    CmbTableName->setObjectName(QStringLiteral("CmbTableName"));
    CmbTableName->setEditable(true);
    // The filter fills the table list when the box is first pressed with the mouse, so no table
    // names are fetched for a user who stays with a query.
    CmbTableName->installEventFilter(this);
    LblTableName->setVisible(false);
    CmbTableName->setVisible(false);
    grid->addWidget(LblTableName, 4, 0);
    grid->addWidget(CmbTableName, 4, 1, 1, 3);

    Memo = new TSQLEdit(page);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->installEventFilter(this);
    Memo->setAcceptDrops(true);
    // Drops on a scrolling editor arrive at its viewport, while keys arrive at the editor itself.
    // That is why both are watched by the event filter.
    Memo->viewport()->setAcceptDrops(true);
    Memo->viewport()->installEventFilter(this);
    grid->addWidget(Memo, 5, 0, 1, 4);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(2, 1);
}

void TAddWizardFrm::BuildFieldsStep(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 8);
    LblReportField = new QLabel(Lng(20086, QStringLiteral("Field containing reports:")), page);
    CmbReportField = ListCombo(page, QStringLiteral("CmbReportField"));
    CmbReportField->setMaxVisibleItems(20);
    LblReportField->setVisible(false);
    CmbReportField->setVisible(false);
    // The report field counts in CanGoNext, so a change here may turn Next on or off. Code that
    // refills the box blocks this signal until the refill is done.
    connect(CmbReportField, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { CallHandler([this] { UpdateFieldButtons(); }); });
    grid->addWidget(LblReportField, 0, 0);
    grid->addWidget(CmbReportField, 0, 2);

    LblSrc = new QLabel(Lng(20083, QStringLiteral("Available fields:")), page);
    LblDest = new QLabel(Lng(20084, QStringLiteral("Fields to use in report:")), page);
    LblDest->setObjectName(QStringLiteral("LblDest"));
    FldList = new QListWidget(page);
    FldList->setObjectName(QStringLiteral("FldList"));
    DestFldList = new QListWidget(page);
    DestFldList->setObjectName(QStringLiteral("DestFldList"));
    for (QListWidget *list : {FldList, DestFldList}) {
        auto *delegate = new TFieldItemDelegate(list);
        delegate->TypeText = [this](const QString &name) { return FieldTypeText(name); };
        const bool target = list == DestFldList;
        // The width is read from the member while painting. A change of TrgFieldListMaxW or
        // SrcFieldListMaxW needs no call to the delegate.
        delegate->NameWidth = [this, target] { return target ? TrgFieldListMaxW : SrcFieldListMaxW; };
        if (target)
            delegate->Greyed = [this] { return BlankBox->isChecked(); };
        list->setItemDelegate(delegate);
        list->setUniformItemSizes(true);
        list->installEventFilter(this);
        // Fires for changes by code too, such as the next field that RightBtnClick selects, so the
        // buttons and the grid column follow without a call of their own. Calculated entries have
        // no column to go to.
        connect(list, &QListWidget::currentRowChanged, this, [this, list] {
            CallHandler([this, list] {
                UpdateFieldButtons();
                if (QListWidgetItem *item = list->currentItem(); item && !IsCalculated(item->text()))
                    FollowField(item->text());
            });
        });
        // A click on the row that is already current brings no currentRowChanged, yet it can
        // change whether the item is selected, and RightBtn depends on that.
        connect(list, &QListWidget::itemClicked, this, [this] { CallHandler([this] { UpdateFieldButtons(); }); });
    }
    // A double click stands for the button and keeps its rules: while RightBtn is off, as with a
    // blank report, it does nothing.
    connect(FldList, &QListWidget::itemDoubleClicked, this, [this] {
        if (RightBtn->isEnabled())
            CallHandler([this] { RightBtnClick(); });
    });
    // EditExprBtn is on for a calculated entry alone, so a double click on a plain field has no
    // effect.
    connect(DestFldList, &QListWidget::itemDoubleClicked, this, [this] {
        if (EditExprBtn->isEnabled())
            CallHandler([this] { EditExprBtnClick(); });
    });
    grid->addWidget(LblSrc, 1, 0);
    grid->addWidget(LblDest, 1, 2);
    grid->addWidget(FldList, 2, 0);
    grid->addWidget(DestFldList, 2, 2);

    auto *moves = new QVBoxLayout;
    moves->addStretch(1);
    RightBtn = SoftButton(page, QStringLiteral("RightBtn"), QStringLiteral(">"), Lng(40955, "Add Selected Field"));
    LeftBtn = SoftButton(page, QStringLiteral("LeftBtn"), QStringLiteral("<"), Lng(40956, "Remove Selected Field"));
    AllBtn = SoftButton(page, QStringLiteral("AllBtn"), QStringLiteral(">>"), Lng(40957, "Add All Fields"));
    ClearBtn = SoftButton(page, QStringLiteral("ClearBtn"), QStringLiteral("<<"), Lng(40958, "Remove All Fields"));
    for (TwzSoftButton *b : {RightBtn, LeftBtn, AllBtn, ClearBtn})
        moves->addWidget(b);
    moves->addStretch(1);
    grid->addLayout(moves, 2, 1);
    RightBtn->OnClick = [this](QObject *) { CallHandler([this] { RightBtnClick(); }); };
    LeftBtn->OnClick = [this](QObject *) { CallHandler([this] { LeftBtnClick(); }); };
    AllBtn->OnClick = [this](QObject *) { CallHandler([this] { AllBtnClick(); }); };
    ClearBtn->OnClick = [this](QObject *) { CallHandler([this] { ClearBtnClick(); }); };

    auto *side = new QVBoxLayout;
    UpBtn = SoftButton(page, QStringLiteral("UpBtn"), QStringLiteral("Up"), Lng(20166, "Move Up"));
    DownBtn = SoftButton(page, QStringLiteral("DownBtn"), QStringLiteral("Down"), Lng(20167, "Move Down"));
    AddExprBtn = SoftButton(page, QStringLiteral("AddExprBtn"), QStringLiteral("f(x)+"),
                            Lng(40959, "Add Calculated Field"));
    EditExprBtn = SoftButton(page, QStringLiteral("EditExprBtn"), QStringLiteral("f(x)"),
                             Lng(40960, "Edit Calculated Field"));
    DelExprBtn = SoftButton(page, QStringLiteral("DelExprBtn"), QStringLiteral("f(x)-"),
                            Lng(40961, "Remove Calculated Field"));
    for (TwzSoftButton *b : {UpBtn, DownBtn, AddExprBtn, EditExprBtn, DelExprBtn})
        side->addWidget(b);
    side->addStretch(1);
    grid->addLayout(side, 2, 3);
    UpBtn->OnClick = [this](QObject *) { CallHandler([this] { UpBtnClick(); }); };
    DownBtn->OnClick = [this](QObject *) { CallHandler([this] { DownBtnClick(); }); };
    AddExprBtn->OnClick = [this](QObject *) { CallHandler([this] { AddExprBtnClick(); }); };
    EditExprBtn->OnClick = [this](QObject *) { CallHandler([this] { EditExprBtnClick(); }); };
    DelExprBtn->OnClick = [this](QObject *) { CallHandler([this] { DelExprBtnClick(); }); };

    BlankBox = new QCheckBox(QStringLiteral("Blank report"), page);
    BlankBox->setObjectName(QStringLiteral("BlankBox"));
    SetHint(BlankBox, Lng(40969, QStringLiteral("Blank report")));
    connect(BlankBox, &QCheckBox::clicked, this, [this] { CallHandler([this] { BlankBoxClick(); }); });
    grid->addWidget(BlankBox, 3, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
}

void TAddWizardFrm::BuildSchemaStep(QWidget *page)
{
    // Kept because ShowObjectsNotice takes a picture of the whole page and lays a label over it.
    SchemaPage = page;
    auto *box = new QVBoxLayout(page);
    box->setContentsMargins(8, 8, 8, 8);
    LblSchema = new QLabel(Lng(40962, QStringLiteral("Specify how to create report objects for the selected fields:")),
                           page);
    box->addWidget(LblSchema);
    StyleGroup = new QGroupBox(Lng(40963, QStringLiteral("Style")), page);
    auto *style = new QHBoxLayout(StyleGroup);
    ViewSchemaList = new QListWidget(StyleGroup);
    ViewSchemaList->setObjectName(QStringLiteral("ViewSchemaList"));
    // The row number serves as the view schema in SchemaPicture and in GenerateReportObjects. The
    // order here is therefore part of the meaning and not just of the look.
    const std::pair<int, const char *> schemas[] = {{20363, "Modern"},   {20364, "Classic"}, {20365, "Elegant"},
                                                    {20366, "Shadowed"}, {20367, "Rounded"}, {20368, "Grayed"}};
    for (const auto &[id, text] : schemas)
        ViewSchemaList->addItem(Lng(id, QString::fromLatin1(text)));
    ViewSchemaList->setMaximumWidth(160);
    ViewSchemaPicture = new QLabel(StyleGroup);
    ViewSchemaPicture->setObjectName(QStringLiteral("ViewSchemaPicture"));
    style->addWidget(ViewSchemaList);
    style->addWidget(ViewSchemaPicture, 1, Qt::AlignCenter);
    connect(ViewSchemaList, &QListWidget::currentRowChanged, this, [this] { UpdateViewSchemaPicture(); });
    box->addWidget(StyleGroup, 1);

    NameGroup = new QGroupBox(Lng(40964, QStringLiteral("Object Name Schema")), page);
    auto *names = new QGridLayout(NameGroup);
    const struct {
        int id;
        const char *text, *a, *b;
    } choices[] = {{40965, "Based on object type", "Label14", "DBText21"},
                   {40966, "Based on field name", "CustomerName1", "PaymentDate"},
                   {40967, "Based on object type and field name", "Label_CustomerName", "DBText_PaymentDate"}};
    // As with the view schemas, the index of the button is the value: Finish looks for the checked
    // one and passes its number on.
    for (int i = 0; i < 3; ++i) {
        NameSchema[i] = new QRadioButton(Lng(choices[i].id, QString::fromLatin1(choices[i].text)), NameGroup);
        NameSchema[i]->setObjectName(QStringLiteral("NameSchema%1").arg(i));
        names->addWidget(NameSchema[i], i, 0);
        names->addWidget(new QLabel(QString::fromLatin1(choices[i].a), NameGroup), i, 1);
        names->addWidget(new QLabel(QString::fromLatin1(choices[i].b), NameGroup), i, 2);
    }
    auto *nameGroup = new QButtonGroup(NameGroup);
    for (QRadioButton *b : NameSchema)
        nameGroup->addButton(b);
    NameSchema[0]->setChecked(true);
    box->addWidget(NameGroup);

    // Not added to the layout on purpose of its use: ShowObjectsNotice places it by hand over the
    // finished page, where a layout would give it a row of its own.
    ObjectsNotice = new QLabel(page);
    ObjectsNotice->setObjectName(QStringLiteral("ObjectsNotice"));
    ObjectsNotice->setVisible(false);
}

void TAddWizardFrm::BuildPrinterStep(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 8);
    PrinterCombo = ListCombo(page, QStringLiteral("PrinterCombo"));
    SelectPrinterBox = new QCheckBox(Lng(40640, QStringLiteral("Select the printer when loading template")), page);
    SelectPrinterBox->setObjectName(QStringLiteral("SelectPrinterBox"));
    DuplexCombo = ListCombo(page, QStringLiteral("DuplexCombo"));
    BinCombo = ListCombo(page, QStringLiteral("BinCombo"));
    grid->addWidget(new QLabel(Colon(40004, QStringLiteral("Printer")), page), 0, 0);
    grid->addWidget(PrinterCombo, 0, 1);
    grid->addWidget(SelectPrinterBox, 1, 1);
    grid->addWidget(new QLabel(Colon(40013, QStringLiteral("Duplex mode")), page), 2, 0);
    grid->addWidget(DuplexCombo, 2, 1);
    grid->addWidget(new QLabel(Colon(40014, QStringLiteral("Paper source")), page), 3, 0);
    grid->addWidget(BinCombo, 3, 1);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);
    // FillPrinters chooses the first printer by code, which does not bring this signal, and so it
    // calls PrinterChange itself.
    connect(PrinterCombo, qOverload<int>(&QComboBox::activated), this,
            [this] { CallHandler([this] { PrinterChange(); }); });
}

void TAddWizardFrm::BuildPageStep(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 8);
    auto *margins = new QGroupBox(Lng(40034, QStringLiteral("Margins in mm")), page);
    auto *mg = new QGridLayout(margins);
    // Each row holds the address of the member that receives the new box, so one loop makes the
    // four margins. Finish reads them through those members.
    const struct {
        int id;
        const char *text;
        TWizardNumberEdit **edit;
        const char *name;
    } edits[] = {{40036, "Left", &LeftMargin, "LeftMargin"},
                 {40037, "Right", &RightMargin, "RightMargin"},
                 {40038, "Top", &TopMargin, "TopMargin"},
                 {40035, "Bottom", &BottomMargin, "BottomMargin"}};
    int r = 0;
    for (const auto &e : edits) {
        // The limits of -3000 and 3000 apply to the arrows. The text is open to typing, so a
        // number outside them or an unreadable text can reach Value.
        auto *edit = new TWizardNumberEdit(-3000, 3000, 0.1, 2, false, margins);
        edit->setObjectName(QString::fromLatin1(e.name));
        edit->SetText(QStringLiteral("14"));
        *e.edit = edit;
        mg->addWidget(new QLabel(Lng(e.id, QString::fromLatin1(e.text)).trimmed(), margins), r, 0);
        mg->addWidget(edit, r, 1);
        ++r;
    }
    ClearMarginsBox = new QCheckBox(Lng(40031, QStringLiteral("Clear margins")), margins);
    ClearMarginsBox->setObjectName(QStringLiteral("ClearMarginsBox"));
    ClearMarginsBox->setChecked(true);
    mg->addWidget(ClearMarginsBox, r, 0, 1, 2);
    grid->addWidget(margins, 0, 0, 2, 1);

    auto *orientation = new QGroupBox(Lng(40039, QStringLiteral("Orientation")), page);
    auto *og = new QGridLayout(orientation);
    PortraitBtn = new QRadioButton(Lng(40084, QStringLiteral("Portrait")), orientation);
    PortraitBtn->setObjectName(QStringLiteral("PortraitBtn"));
    LandscapeBtn = new QRadioButton(Lng(40085, QStringLiteral("Landscape")), orientation);
    LandscapeBtn->setObjectName(QStringLiteral("LandscapeBtn"));
    auto *orientationGroup = new QButtonGroup(orientation);
    orientationGroup->addButton(PortraitBtn);
    orientationGroup->addButton(LandscapeBtn);
    PortraitBtn->setChecked(true);
    OrientationPicture = new QLabel(orientation);
    og->addWidget(PortraitBtn, 0, 0);
    og->addWidget(LandscapeBtn, 1, 0);
    og->addWidget(OrientationPicture, 0, 1, 2, 1);
    // Both buttons are in one exclusive group, so choosing Landscape unchecks Portrait and the
    // signal of one of them is enough.
    connect(PortraitBtn, &QRadioButton::toggled, this, [this] { UpdateOrientationPicture(); });
    // Portrait was checked before the signal was connected, so the first picture has to be drawn
    // here.
    UpdateOrientationPicture();
    grid->addWidget(orientation, 0, 1);

    auto *counts = new QGridLayout;
    // The text of the three boxes here is read-only. They start inside their limits and stepBy
    // clamps, so the user cannot bring the record count out of 0 to 1000 or the column count out
    // of 1 to 100.
    auto *records = new TWizardNumberEdit(0, 1000, 1, 0, true, page);
    records->setObjectName(QStringLiteral("RecordsPerPage"));
    records->SetText(QStringLiteral("0"));
    RecordsPerPage = records;
    auto *columns = new TWizardNumberEdit(1, 100, 1, 0, true, page);
    columns->setObjectName(QStringLiteral("ColumnCount"));
    columns->SetText(QStringLiteral("1"));
    ColumnCount = columns;
    auto *space = new TWizardNumberEdit(0, 300, 0.1, 2, true, page);
    space->setObjectName(QStringLiteral("ColumnSpace"));
    space->SetText(QStringLiteral("0"));
    ColumnSpace = space;
    counts->addWidget(new QLabel(Lng(40637, QStringLiteral("Maximal record count per page")) + QLatin1Char('\n')
                                     + Lng(40638, QStringLiteral("(0 means that there are no limitations)")),
                                 page),
                      0, 0);
    counts->addWidget(records, 0, 1);
    counts->addWidget(new QLabel(Colon(40032, QStringLiteral("Column count")), page), 1, 0);
    counts->addWidget(columns, 1, 1);
    counts->addWidget(new QLabel(Colon(40033, QStringLiteral("Column space in mm")), page), 2, 0);
    counts->addWidget(space, 2, 1);
    PaperCombo = ListCombo(page, QStringLiteral("PaperCombo"));
    counts->addWidget(new QLabel(Lng(40041, QStringLiteral("Paper size:")), page), 3, 0);
    counts->addWidget(PaperCombo, 3, 1);
    grid->addLayout(counts, 1, 1);
    grid->setRowStretch(2, 1);
}

void TAddWizardFrm::BuildPropertiesStep(QWidget *page)
{
    auto *box = new QVBoxLayout(page);
    box->setContentsMargins(4, 4, 4, 4);
    PropPages = new QTabWidget(page);
    PropPages->setObjectName(QStringLiteral("PropPages"));
    box->addWidget(PropPages);

    auto *general = new QWidget(PropPages);
    auto *g = new QGridLayout(general);
    DescrMemo = new QPlainTextEdit(general);
    DescrMemo->setObjectName(QStringLiteral("DescrMemo"));
    TitleMemo = new QPlainTextEdit(general);
    TitleMemo->setObjectName(QStringLiteral("TitleMemo"));
    CharsetCombo = ListCombo(general, QStringLiteral("CharsetCombo"));
    // The index is stored in the settings and handed to CharsetFromIndex. Another order would
    // change what a stored number means.
    CharsetCombo->addItems({"ANSI", "Default", "Symbol", "Macintosh", "Shift-jis", "Hangeul", "Johab", "GB2312",
                            "ChineseBig5", "Greek", "Turkish", "Vietnamese", "Hebrew", "Arabic", "Baltic", "Cyrillic",
                            "Thai", "EastEurope", "OEM"});
    AuthorEdit = new QLineEdit(general);
    AuthorEdit->setObjectName(QStringLiteral("AuthorEdit"));
    FormatCombo = ListCombo(general, QStringLiteral("FormatCombo"));
    // Left empty, the document title becomes the report's name on Finish.
    DocTitleEdit = new QLineEdit(general);
    DocTitleEdit->setObjectName(QStringLiteral("DocTitleEdit"));
    g->addWidget(new QLabel(Colon(40001, QStringLiteral("Description")), general), 0, 0);
    g->addWidget(DescrMemo, 0, 1, 1, 3);
    g->addWidget(new QLabel(Colon(40405, QStringLiteral("Report title")), general), 1, 0);
    g->addWidget(TitleMemo, 1, 1, 1, 3);
    g->addWidget(new QLabel(Lng(20461, QStringLiteral("Default char set:")), general), 2, 0);
    g->addWidget(CharsetCombo, 2, 1);
    g->addWidget(new QLabel(Colon(40010, QStringLiteral("Author")), general), 2, 2);
    g->addWidget(AuthorEdit, 2, 3);
    g->addWidget(new QLabel(Colon(40011, QStringLiteral("Format")), general), 3, 0);
    g->addWidget(FormatCombo, 3, 1);
    g->addWidget(new QLabel(Colon(40012, QStringLiteral("Document title")), general), 3, 2);
    g->addWidget(DocTitleEdit, 3, 3);
    g->setRowStretch(0, 1);
    g->setRowStretch(1, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    PropPages->addTab(general, Lng(20361, QStringLiteral("General")));

    auto *grouping = new QWidget(PropPages);
    auto *gg = new QGridLayout(grouping);
    for (int i = 0; i < 3; ++i) {
        GroupEdit[i] = new QLineEdit(grouping);
        GroupEdit[i]->setObjectName(QStringLiteral("GroupEdit%1").arg(i + 1));
        GroupBtn[i] = SoftButton(grouping, QStringLiteral("GroupBtn%1").arg(i + 1), QStringLiteral("..."),
                                 Lng(40632, QStringLiteral("Expression Builder")));
        // The index is captured by value: the loop variable is gone by the time the button is
        // clicked.
        GroupBtn[i]->OnClick = [this, i](QObject *) { CallHandler([this, i] { GroupBtnClick(i); }); };
        gg->addWidget(new QLabel(Lng(40002, QStringLiteral("Grouping expression")) + QStringLiteral(" %1:").arg(i + 1),
                                 grouping),
                      i, 0);
        gg->addWidget(GroupEdit[i], i, 1);
        gg->addWidget(GroupBtn[i], i, 2);
    }
    GroupHeadersBox = new QCheckBox(Lng(20372, QStringLiteral("Add group headers")), grouping);
    GroupHeadersBox->setObjectName(QStringLiteral("GroupHeadersBox"));
    GroupFootersBox = new QCheckBox(Lng(20373, QStringLiteral("Add group footers")), grouping);
    GroupFootersBox->setObjectName(QStringLiteral("GroupFootersBox"));
    gg->addWidget(GroupHeadersBox, 3, 1);
    gg->addWidget(GroupFootersBox, 4, 1);
    gg->setRowStretch(5, 1);
    PropPages->addTab(grouping, Lng(20371, QStringLiteral("Grouping records")));

    auto *additional = new QWidget(PropPages);
    auto *ag = new QVBoxLayout(additional);
    TotalsBox = new QCheckBox(Lng(20382, QStringLiteral("Add totals")), additional);
    TotalsBox->setObjectName(QStringLiteral("TotalsBox"));
    PageTotalsBox = new QCheckBox(Lng(20383, QStringLiteral("Add page totals")), additional);
    PageTotalsBox->setObjectName(QStringLiteral("PageTotalsBox"));
    PageNumberingBox = new QCheckBox(Lng(20384, QStringLiteral("Page numbering")), additional);
    PageNumberingBox->setObjectName(QStringLiteral("PageNumberingBox"));
    TemplateNameBox = new QCheckBox(Lng(20385, QStringLiteral("Add template file name")), additional);
    TemplateNameBox->setObjectName(QStringLiteral("TemplateNameBox"));
    for (QCheckBox *c : {TotalsBox, PageTotalsBox, PageNumberingBox, TemplateNameBox})
        ag->addWidget(c);
    ag->addStretch(1);
    PropPages->addTab(additional, Lng(20381, QStringLiteral("Additional")));
}

void TAddWizardFrm::BuildReposNameStep(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addWidget(new QLabel(QStringLiteral("Name:"), page), 0, 0);
    ReposNameEdit = new QLineEdit(page);
    ReposNameEdit->setObjectName(QStringLiteral("ReposNameEdit"));
    grid->addWidget(ReposNameEdit, 0, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
}

// Lists the printers with "Default printer" as the last entry. That last row stands for the
// default in PrinterChange too, so nothing may be added behind it.
void TAddWizardFrm::FillPrinters()
{
    const QStringList printers = Printer().Printers();
    PrinterCombo->clear();
    PrinterCombo->addItems(printers);
    PrinterCombo->addItem(Lng(40072, QStringLiteral("Default printer")));
    if (printers.isEmpty()) {
        PrinterCombo->setCurrentIndex(PrinterCombo->count() - 1);
    } else {
        const int current = Printer().PrinterIndex();
        // The range test comes before the list is indexed, as PrinterIndex may lie outside it.
        // With three printers and index 1 the second is chosen; with -1 the choice falls on row 3,
        // the default entry.
        const int at = current >= 0 && current < printers.size() ? int(printers.indexOf(printers[current])) : -1;
        PrinterCombo->setCurrentIndex(at >= 0 ? at : PrinterCombo->count() - 1);
    }
    PrinterChange();
}

// --- shared behaviour ------------------------------------------------------------------------

void TAddWizardFrm::UpdateMRUDBList()
{
    // The text has to be read before the box is cleared, because the refill looks the same name up
    // again.
    const QString remembered = DSCombo->Text();
    TStringList names;
    if (m_context.Databases)
        m_context.Databases->GetAliasList(names, true);
    // Clearing and refilling would otherwise report a change of the choice for each stage in
    // between.
    const QSignalBlocker blocker(DSCombo);
    DSCombo->clear();
    DSCombo->addItems(names.ToStringList());
    // The whole name must match, case included. A name that has gone gives -1, which leaves the
    // box without a choice.
    DSCombo->setCurrentIndex(DSCombo->findText(remembered, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

// Sets the buttons for step number Step of Last; the numbers are compared as text. On the last
// step Next becomes Finish, and in repository mode a name is proposed there. The page must have
// been changed before, because ShowObjectsNotice asks for the current one.
void TAddWizardFrm::SetStepButtons(const QString &Step, const QString &Last)
{
    BackBtn->setEnabled(Step != QLatin1String("1"));
    if (Step != Last) {
        NextBtn->setText(Lng(3, QStringLiteral("&Next")));
        NextBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
        ShowObjectsNotice();
    } else {
        NextBtn->setText(Lng(17, QStringLiteral("&Finish")));
        NextBtn->setIcon(QIcon());
        if (WizardType == awtRepository)
            ProposeRepositoryName();
    }
}

// The one way from step to step. The page is changed first and the buttons second, since
// SetStepButtons works on the page now shown.
void TAddWizardFrm::GoTo(int Index, const QString &Step, const QString &Last)
{
    m_stepping = true;
    Steps->setCurrentIndex(Index);
    m_stepping = false;
    SetStepButtons(Step, Last);
}

int TAddWizardFrm::CurrentStep() const
{
    return Steps->currentIndex();
}

// The number of steps in the present mode: six for a report, three for a repository in a database
// (source, fields, name) and two for one in a folder, which has no fields to choose.
QString TAddWizardFrm::StepLast() const
{
    if (WizardType == awtReport)
        return QStringLiteral("6");
    return RBtnDatabase->isChecked() ? QStringLiteral("3") : QStringLiteral("2");
}

// StepNext and reject both ask this. A key pressed while typing must not move on or close the
// wizard, whereas a mouse click has moved the focus to its button by then.
bool TAddWizardFrm::EditorFocused() const
{
    return Memo->hasFocus();
}

void TAddWizardFrm::StepBack()
{
    const int index = CurrentStep();
    // The name page is the last tab, with the report pages hidden in between, so going back cannot
    // just take one off the index. It returns to Fields for a database and to the first step for a
    // folder.
    if (index == StepReposName) {
        if (RBtnDatabase->isChecked())
            GoTo(StepFields, QStringLiteral("2"), QStringLiteral("3"));
        else
            GoTo(StepDatabase, QStringLiteral("1"), QStringLiteral("2"));
        // Back on the Fields step, Next has to obey CanGoNext again. In folder mode the first step
        // follows, where Next is on.
        NextBtn->setEnabled(index != StepReposName || !RBtnDatabase->isChecked() || CanGoNext());
        if (CurrentStep() == StepDatabase)
            NextBtn->setEnabled(true);
        return;
    }
    if (index <= StepDatabase)
        return;
    // Tab indexes start at 0 and step numbers at 1, so the index of the page being left is the
    // number of the page reached: from Printer, index 3, the way goes to index 2, which is step 3.
    GoTo(index - 1, QString::number(index), StepLast());
    // The Fields step may have turned Next off because no field was chosen. The first step has no
    // such condition and must not inherit it.
    if (index == StepFields)
        NextBtn->setEnabled(true);
}

void TAddWizardFrm::StepNext()
{
    // Keeps a key press in the editor from changing the step. Since Next accepts the focus on a
    // click, the mouse way passes this test.
    if (EditorFocused())
        return;
    switch (CurrentStep()) {
    case StepDatabase:
        // A folder needs no dataset, so it is checked here and the wizard jumps straight to the
        // name, step 2 of 2. An empty text and a path that is not a directory get the same
        // message, and the step stays.
        if (WizardType == awtRepository && RBtnFolder->isChecked()) {
            const QString folder = FolderEdit->text().trimmed();
            if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
                ShowError(Lng(106, QStringLiteral("Folder %s does not exist."))
                              .replace(QStringLiteral("%s"), FolderEdit->text()));
                FolderEdit->setFocus();
                return;
            }
            GoTo(StepReposName, QStringLiteral("2"), QStringLiteral("2"));
            return;
        }
        DatabaseStepNext();
        return;
    case StepFields:
        // For a repository the report field and the key fields must be checked before the name
        // step; for a report the choice was already covered by CanGoNext, which keeps Next off
        // without a field.
        if (WizardType == awtRepository) {
            RepositoryFieldsNext();
            return;
        }
        GoTo(StepSchema, QStringLiteral("3"), QStringLiteral("6"));
        return;
    case StepSchema: GoTo(StepPrinter, QStringLiteral("4"), QStringLiteral("6")); return;
    case StepPrinter: GoTo(StepPage, QStringLiteral("5"), QStringLiteral("6")); return;
    case StepPage:
        // The page is shown first and the description filled in afterwards. By now the dataset's
        // kind is known, from which the proposal is made.
        GoTo(StepProperties, QStringLiteral("6"), QStringLiteral("6"));
        DefaultDescription();
        return;
    case StepProperties: Finish(); return;
    case StepReposName: RepositoryFinish(); return;
    default: return;
    }
}

// --- the Database step ----------------------------------------------------------------------

void TAddWizardFrm::DSComboSelect(int Index)
{
    if (Index < 0 || !m_context.Databases)
        return;
    // The box holds names and the collection is asked for the position, so the row number in the
    // box need not be the index in Databases. A name that is not registered is ignored.
    const int at = m_context.Databases->IndexOfName(DSCombo->itemText(Index));
    if (at < 0)
        return;
    TDBConnectionInfo *info = m_context.Databases->GetItem(at);
    if (IsXMLFileConnection(*info)) {
        ShowError(Lng(45, QStringLiteral("Capability not supported for this data type.")));
        // The refused choice is taken back without a signal, so the box shows nothing selected.
        const QSignalBlocker blocker(DSCombo);
        DSCombo->setCurrentIndex(-1);
        return;
    }
    // Works on a copy, so that later changes of the attributes do not reach the registered
    // connection.
    TConnectionAttrs attrs;
    attrs.Assign(info->ConnectionAttrs());
    // With SelectDB the choice is handed over and nothing is applied here. Without it
    // ApplySelectedDB is called with HasText false, which means that no text comes with the
    // connection.
    if (m_context.SelectDB) {
        m_context.SelectDB(attrs);
    } else {
        ApplySelectedDB(attrs, QString(), false);
    }
}

void TAddWizardFrm::DSComboBtnClick()
{
    // Takes the focus out of the editor before the dialog opens.
    DSCombo->setFocus();
    TConnectionAttrs attrs;
    bool ok = false;
    if (m_context.OpenDataSource) {
        ok = m_context.OpenDataSource(attrs);
    } else {
        // The fallback when no OpenDataSource callback is given. It opens the same kind of dialog
        // directly, starting at the database kind used last.
        QString dbName;
        quint8 tab = 0;
        TOpenDataSourceContext context;
        context.Databases = m_context.Databases;
        ok = ShowOpenDataSource(this, DbKindFromName(MainSettings().LastDbKind), false, false, attrs, dbName, tab,
                                TDbEngines{grwFileSystem, grwADO, grwBDE, grwFireDAC, grwIB}, 0xFF, true, false,
                                context);
    }
    if (!ok)
        return;
    if (m_context.SelectDB) {
        m_context.SelectDB(attrs);
        return;
    }
    // A table or query picked along with the source travels as a parameter of the connection. It
    // is moved into Text and deleted from the attributes, so that it does not remain part of the
    // connection itself. HasText tells an empty text from none at all.
    const bool hasText = attrs.AttrByParam(cprTableNames) != nullptr;
    const QString text = hasText ? attrs.GetParamValue(cprTableNames) : QString();
    if (hasText)
        attrs.DeleteParam(cprTableNames);
    ApplySelectedDB(attrs, text, hasText);
}

// Takes over a connection and brings the whole first step into line with it: table list, database
// box, labels, editor text and the kinds allowed. It stores a copy, so the caller keeps its own
// attributes.
void TAddWizardFrm::ApplySelectedDB(const TConnectionAttrs &Attrs, const QString &Text, bool HasText)
{
    ConnectionAttrs->Assign(&Attrs);
    // Empties the table list of the former database. The event filter loads names when the list
    // has no entries, so the next press on the box fetches those of the new one.
    CmbTableName->clear();
    // The main window registered the database and selected it in the box;
    // without the main window only a listed name is selected.
    const int listed = DSCombo->findText(Attrs.Name().trimmed(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (listed >= 0 && DSCombo->currentIndex() != listed) {
        const QSignalBlocker blocker(DSCombo);
        DSCombo->setCurrentIndex(listed);
    }
    SetHint(DSCombo, DSCombo->Text());
    LblInterface->setText(QStringLiteral("[%1]").arg(DbEngineToName(Attrs.DBInterface())));
    // An unknown driver has no name worth showing; the label is emptied then, and so is the user
    // label without a user name.
    const QString driver = Attrs.DBDriver() == ddUnknown ? QString() : Attrs.DBDriverString();
    LblDriver->setText(driver.isEmpty() ? QString() : QStringLiteral("[%1]").arg(driver));
    LblUserName->setText(Attrs.User_Name().isEmpty() ? QString() : QStringLiteral("[%1]").arg(Attrs.User_Name()));
    if (HasText)
        Memo->setText(Text);
    const bool fileSystem = Attrs.DBInterface() == grwFileSystem;
    if (!fileSystem) {
        RBtnQuery->setEnabled(true);
        RBtnTable->setEnabled(true);
        // XML cannot stay chosen for a database, so the choice moves to Query before the XML
        // button is turned off. Table and Query keep their state.
        if (RBtnXml->isChecked())
            RBtnQuery->setChecked(true);
        RBtnXml->setEnabled(false);
        // A folder description left from a file system source is no SQL. It is recognised by its
        // tag in upper or lower case and replaced with the start of a query; other text stays.
        if (Memo->text().toUpper().contains(QStringLiteral("<DATASET>")))
            Memo->setText(QStringLiteral("SELECT "));
    } else {
        RBtnXml->setEnabled(true);
        RBtnXml->setChecked(true);
        RBtnQuery->setEnabled(false);
        RBtnTable->setEnabled(false);
        // Replaces whatever the editor holds, a text handed in with the source included, with the
        // standard description of a folder listing.
        Memo->setText(GetDefaultDatasetText(rdstFileSystem));
    }
    // setChecked does not send clicked, so the visible controls have to be brought into line by
    // this call.
    DatasetKindClick();
}

void TAddWizardFrm::ShowChosenDatabaseInfo()
{
    UpdateDbInfoLabels(*ConnectionAttrs, LblInterface, LblDriver, LblUserName);
    // A new user reads what each bracket means: "Interface: FD", not "[FD]".
    for (QLabel *label : {LblInterface, LblDriver, LblUserName})
        if (!label->text().isEmpty())
            label->setText(label->toolTip());
}

// Shows the controls of the chosen kind: the table name for a table, the editor with Load and Save
// for the other two. The grid disappears for XML. The focus goes to the input that is now in use.
void TAddWizardFrm::DatasetKindClick()
{
    const bool table = RBtnTable->isChecked();
    const bool xml = RBtnXml->isChecked();
    Memo->setVisible(!table);
    LoadBtn->setVisible(!table);
    SaveBtn->setVisible(!table);
    LblTableName->setVisible(table);
    CmbTableName->setVisible(table);
    if (xml) {
        DBGrid->setVisible(false);
    } else if (!DBGrid->isVisible()) {
        DBGrid->setVisible(true);
        // A grid coming back would otherwise get a height chosen by the splitter. Here it starts
        // at its least height: with 600 pixels in all and a handle of 5 the tabs get 535 and the
        // grid 60.
        const int total = Splitter->height();
        Splitter->setSizes({total - Splitter->handleWidth() - kGridMinHeight, kGridMinHeight});
    }
    if (table)
        CmbTableName->setFocus();
    else
        Memo->setFocus();
}

// Turns the first step's input into an open dataset and a filled field list, and returns true once
// the Fields step is shown. The order is: check the input, store it in the data options, settle
// the parameters, create and open the dataset, fill the lists, change the page. A return of false
// leaves the wizard on the first step, though the options may already hold the new kind and text.
bool TAddWizardFrm::DatabaseStepNext()
{
    const bool database = ConnectionAttrs->DBInterface() != grwFileSystem;
    if (WizardType == awtRepository && !ConnectionAttrs->Name().isEmpty() && !database) {
        // A folder listing has no report field to check.
        ShowError(Lng(45, QStringLiteral("Capability not supported for this data type.")));
        return false;
    }
    if (!database && DSCombo->Text().trimmed().isEmpty())
        DSCombo->SetNewText(QStringLiteral("<TEMPLATE_DIR>"));
    TwzReportDataOptions *options = R->DataOptions();
    // The definitions the user last confirmed with OK: Cancel in the
    // parameters dialog leaves them as they were.
    TwzParamList confirmed;
    confirmed.Assign(options->ParamList());

    // The kind decides which control supplies the text: the table box for a table, the editor for
    // a query or an XML description. Both are trimmed, so a text of blanks counts as empty below.
    TwzDatasetType kind = rdstQuery;
    QString text;
    if (RBtnTable->isChecked()) {
        kind = rdstTable;
        text = CmbTableName->currentText().trimmed();
    } else {
        kind = RBtnXml->isChecked() ? rdstXmlDescription : rdstQuery;
        text = Memo->text().trimmed();
    }
    // True when the user comes through again with the same kind and text, so that the fields
    // already chosen survive a Back and Next. It must be worked out before the new kind and text
    // are stored below, or they would be compared with themselves. On the first pass DSName is
    // empty, which gives false.
    const bool keep = ConnectionAttrs->Name() == DSCombo->Text().trimmed() && kind == options->DatasetType()
                      && text == DSName && !DSName.isEmpty();
    options->SetDatasetType(kind);
    DSName = text;

    // A missing table name gets its own message, provided a source was chosen; the other cases ask
    // for a source.
    if (ConnectionAttrs->Name().isEmpty() || DSName.isEmpty()) {
        if (RBtnTable->isChecked() && !ConnectionAttrs->Name().isEmpty()) {
            ShowError(Lng(74, QStringLiteral("Table name reguired.")));
            CmbTableName->setFocus();
        } else {
            ShowError(Lng(91, QStringLiteral("Select a data source first.")));
        }
        return false;
    }
    options->SetConnectionAttrs(ConnectionAttrs.get());
    options->SetDataSourceType(database ? rdstDB : rdstFileSystem);
    options->SetDatasetText(DSName);

    if (kind == rdstQuery) {
        // Brings the parameter list into line with the text just set. The confirmed list had to be
        // copied before this call.
        options->UpdateParams();
        if (options->ParamList()->Count() > 0) {
            TwzParamList params;
            params.Assign(options->ParamList());
            // The callback edits a copy, which is stored when it returns true. Otherwise, or
            // without a callback, the confirmed definitions come back, less those the text has
            // lost: with A and B confirmed and a text that uses B alone, A is dropped. That loop
            // runs from the end because Delete moves the later entries down.
            if (m_context.SQLParams && m_context.SQLParams(DSName, params))
                options->SetParamList(&params);
            else {
                // Cancel keeps what was confirmed before, for the parameters
                // the SQL text still has.
                for (int i = confirmed.Count() - 1; i >= 0; --i)
                    if (options->ParamList()->IndexOf(confirmed.GetParam(i)->Name()) < 0)
                        confirmed.Delete(i);
                options->SetParamList(&confirmed);
            }
        }
    } else {
        // Tables and XML descriptions have no SQL parameters, so any left from an earlier query
        // are cleared. The schema callback may then stop the step by returning false.
        options->ParamList()->Clear();
        if (m_context.CheckCreateNewSchema && !m_context.CheckCreateNewSchema(*options->ConnectionAttrs(), DSName))
            return false;
    }

    if (database) {
        options->ConnectionAttrs()->SetModified(false);
        // The old dataset is unhooked from the grid and from the options, and closed, before
        // CreateReportDataset puts another into DS. Neither of them may hold on to a dataset that
        // is about to be replaced.
        DataSource->SetDataSet(nullptr);
        if (DS) {
            try {
                DS->Close();
            } catch (...) { // NOLINT(bugprone-empty-catch): the old dataset is replaced anyway
            }
        }
        options->SetDataset(nullptr);
        // Without the callback, after a refusal or with no dataset produced there is nothing to
        // open, and the step stays.
        if (!m_context.CreateReportDataset || !m_context.CreateReportDataset(options, DS) || !DS)
            return false;
    }

    const Qt::CursorShape cursor = ScreenCursor();
    if (m_context.StatusText)
        m_context.StatusText(Lng(920, QStringLiteral("Opening dataset...")));
    SetScreenCursor(Qt::WaitCursor);
    // A local guard puts back the cursor and clears the status text on leaving the method, also
    // when Open throws. It stands before Open for that reason.
    struct Restore {
        TAddWizardFrm *w;
        Qt::CursorShape c;
        ~Restore()
        {
            SetScreenCursor(c);
            if (w->m_context.StatusText)
                w->m_context.StatusText(QString());
        }
    } restore{this, cursor};

    QStringList names;
    // Tells FieldTypeText where to look types up: in the definitions of DS, or among the fixed
    // fields of a folder listing.
    m_fieldsFromDatabase = database;
    if (database) {
        DataSource->SetDataSet(DS.get());
        // May throw, for example for a wrong query. The field lists are refilled after this point,
        // so they still hold their old entries in that case.
        DS->Open();
        for (int i = 0; i < DS->FieldCount(); ++i)
            names << DS->Fields(i)->FieldName();
    } else {
        TStringList list;
        // A folder listing needs no dataset here: its field names are fixed by the listing's kind.
        GetLegacyFileSystemFieldNames(list, dstFolderAndFile);
        names = list.ToStringList();
    }
    // For a new dataset the chosen fields, their width and the grid's columns belong to the old
    // one and are dropped.
    if (!keep) {
        DestFldList->clear();
        TrgFieldListMaxW = 0;
        DBGrid->RebuildDefaultColumns();
    }
    FldList->clear();
    FldList->addItems(names);
    if (WizardType == awtRepository) {
        // The box is refilled without signals, and -1 leaves it without a choice: the report field
        // has to be picked by the user before CanGoNext lets the step pass.
        const QSignalBlocker blocker(CmbReportField);
        CmbReportField->clear();
        CmbReportField->addItems(names);
        CmbReportField->setCurrentIndex(-1);
    }
    // Measured once after the list is filled, since the width takes a pass over all names and
    // painting asks for it with each row.
    SrcFieldListMaxW = MaxNameWidth(FldList);

    GoTo(StepFields, QStringLiteral("2"), WizardType == awtReport ? QStringLiteral("6") : QStringLiteral("3"));
    // Follows GoTo, because Next is still on from the first step and the Fields step has its own
    // condition.
    NextBtn->setEnabled(CanGoNext());
    UpdateFieldButtons();
    AllBtn->setEnabled(!BlankBox->isChecked() && FldList->count() > 0);
    return true;
}

// --- the Fields step --------------------------------------------------------------------------

int TAddWizardFrm::MaxNameWidth(const QListWidget *List) const
{
    // Measured in bold because the delegate paints names in bold; with the normal font the type
    // column could run into a long name. An empty list gives 0.
    QFont bold = List->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int width = 0;
    for (int i = 0; i < List->count(); ++i)
        width = std::max(width, int(metrics.horizontalAdvance(List->item(i)->text())));
    return width;
}

void TAddWizardFrm::RecomputeTrgWidth()
{
    TrgFieldListMaxW = MaxNameWidth(DestFldList);
}

// The text behind a field's name in the lists. An empty result, for an unknown field or while
// there is no dataset, makes the delegate draw the name alone. The size is added for the four
// string types: a string field of size 30 ends in "(30)".
QString TAddWizardFrm::FieldTypeText(const QString &Name) const
{
    TFieldType type = ftUnknown;
    int size = 0;
    if (m_fieldsFromDatabase) {
        if (!DS)
            return {};
        const int at = DS->FieldDefs().IndexOf(Name);
        if (at < 0)
            return {};
        type = DS->FieldDefs()[at].DataType;
        size = DS->FieldDefs()[at].Size;
    } else {
        type = LegacyFileSystemFieldDataType(Name, dstFolderAndFile);
        size = LegacyFileSystemFieldSize(Name, dstFolderAndFile);
    }
    QString text = FieldTypeToName(type);
    if (type == ftString || type == ftFixedChar || type == ftWideString || type == ftFixedWideChar)
        text += QStringLiteral("(%1)").arg(size);
    return text;
}

// Sets the buttons of the Fields step from the state of the two lists and the blank box. It is
// called after each change there, so the click handlers can rely on it and check little more than
// the row.
void TAddWizardFrm::UpdateFieldButtons()
{
    const bool b = BlankBox->isChecked();
    const int s = DestFldList->currentRow();
    const int c = DestFldList->count();
    const bool calculated = s >= 0 && IsCalculated(DestFldList->item(s)->text());
    AllBtn->setEnabled(!b && FldList->count() > 0);
    // The current row alone is not enough: a row can be current without being selected, and then
    // nothing would show the user which field is meant.
    RightBtn->setEnabled(!b && FldList->currentRow() >= 0 && FldList->currentItem()->isSelected());
    LeftBtn->setEnabled(!b && s >= 0 && !calculated);
    UpBtn->setEnabled(!b && s >= 1);
    // With three entries, rows 0 and 1 can move down and row 2 cannot; Up is the mirror case and
    // needs row 1 or later.
    DownBtn->setEnabled(!b && s >= 0 && s < c - 1);
    AddExprBtn->setEnabled(!b);
    EditExprBtn->setEnabled(!b && calculated);
    DelExprBtn->setEnabled(!b && calculated);
    // Remove All leaves calculated fields in place, so it is offered when at least one plain field
    // is there to remove.
    bool anyPlain = false;
    for (int i = 0; i < c && !anyPlain; ++i)
        anyPlain = !IsCalculated(DestFldList->item(i)->text());
    ClearBtn->setEnabled(anyPlain);
    // List signals can arrive while another page is shown, where Next follows that page's own
    // rules.
    if (CurrentStep() == StepFields)
        NextBtn->setEnabled(CanGoNext());
}

// The condition for leaving the Fields step. A blank report needs no fields. Otherwise at least
// one field must be chosen, and in repository mode, where the chosen fields are the keys, the
// field holding the reports as well.
bool TAddWizardFrm::CanGoNext() const
{
    if (BlankBox->isChecked())
        return true;
    if (DestFldList->count() == 0)
        return false;
    return WizardType == awtReport || CmbReportField->currentIndex() >= 0;
}

// Adds the field at Index to the target list unless it is there already, which brings a beep.
// Index must be a valid row. The caller learns the outcome from the entry count.
void TAddWizardFrm::AddField(int Index)
{
    const QString name = FldList->item(Index)->text();
    for (int i = 0; i < DestFldList->count(); ++i) {
        if (DestFldList->item(i)->text() == name) {
            QApplication::beep();
            return;
        }
    }
    DestFldList->addItem(name);
}

void TAddWizardFrm::RightBtnClick()
{
    const int index = FldList->currentRow();
    if (index < 0)
        return;
    const int before = DestFldList->count();
    AddField(index);
    // The count is unchanged, so the field was a duplicate and the selection stays where it is.
    if (DestFldList->count() == before)
        return;
    RecomputeTrgWidth();
    auto selected = [this](int i) {
        const QString name = FldList->item(i)->text();
        for (int j = 0; j < DestFldList->count(); ++j) {
            if (DestFldList->item(j)->text() == name)
                return true;
        }
        return false;
    };
    // Moves on to the next field not yet chosen, first downwards and then upwards, so that
    // repeated clicks work through the list. With A to D, where D is already chosen, adding C
    // finds nothing below and goes back up to B.
    int next = -1;
    for (int i = index + 1; i < FldList->count() && next < 0; ++i) {
        if (!selected(i))
            next = i;
    }
    for (int i = index - 1; i >= 0 && next < 0; --i) {
        if (!selected(i))
            next = i;
    }
    if (next >= 0) {
        FldList->setCurrentRow(next);
    } else {
        // All fields are taken. Clearing the row and the selection turns RightBtn off in the
        // update below.
        FldList->setCurrentRow(-1);
        FldList->clearSelection();
    }
    UpdateFieldButtons();
}

void TAddWizardFrm::LeftBtnClick()
{
    const int s = DestFldList->currentRow();
    if (s < 0)
        return;
    // takeItem removes the entry and hands it to the caller, who has to delete it.
    delete DestFldList->takeItem(s);
    RecomputeTrgWidth();
    UpdateFieldButtons();
}

// Adds the fields that are missing, in source order, behind those already chosen; the order the
// user gave the latter is kept. Duplicates are passed over silently, without the beep of AddField.
void TAddWizardFrm::AllBtnClick()
{
    for (int i = 0; i < FldList->count(); ++i) {
        const QString name = FldList->item(i)->text();
        bool present = false;
        for (int j = 0; j < DestFldList->count() && !present; ++j)
            present = DestFldList->item(j)->text() == name;
        if (!present)
            DestFldList->addItem(name);
    }
    FldList->setCurrentRow(-1);
    FldList->clearSelection();
    RecomputeTrgWidth();
    UpdateFieldButtons();
}

void TAddWizardFrm::ClearBtnClick()
{
    // Runs from the end, so that taking an entry out does not shift the rows still to be visited.
    for (int i = DestFldList->count() - 1; i >= 0; --i) {
        if (!IsCalculated(DestFldList->item(i)->text()))
            delete DestFldList->takeItem(i);
    }
    // What is left are calculated entries, which are painted without a type. There is no column to
    // line up, so no width is needed.
    TrgFieldListMaxW = 0;
    UpdateFieldButtons();
}

void TAddWizardFrm::UpBtnClick()
{
    const int s = DestFldList->currentRow();
    if (s < 1)
        return;
    // The same item is taken out and put back, not copied. Taking it moves the current row
    // elsewhere, so the row is set again afterwards and repeated clicks carry the same field on.
    QListWidgetItem *item = DestFldList->takeItem(s);
    DestFldList->insertItem(s - 1, item);
    DestFldList->setCurrentRow(s - 1);
    UpdateFieldButtons();
}

void TAddWizardFrm::DownBtnClick()
{
    const int s = DestFldList->currentRow();
    if (s < 0 || s >= DestFldList->count() - 1)
        return;
    QListWidgetItem *item = DestFldList->takeItem(s);
    // The position counts in the list without the item: from A, B, C with A taken out, B, C
    // remain, and inserting at 1 gives B, A, C.
    DestFldList->insertItem(s + 1, item);
    DestFldList->setCurrentRow(s + 1);
    UpdateFieldButtons();
}

void TAddWizardFrm::AddExprBtnClick()
{
    if (!m_context.ExpressionBuilder)
        return;
    QString text;
    // DS may be null here, as a folder listing has no dataset; the builder gets the kind of source
    // along with it. A false result leaves the list as it was.
    if (!m_context.ExpressionBuilder(this, awekCreateField, DS.get(), R->DataOptions()->DataSourceType(), text))
        return;
    DestFldList->addItem(NormaliseExpression(text));
    DestFldList->setCurrentRow(DestFldList->count() - 1);
    UpdateFieldButtons();
}

void TAddWizardFrm::EditExprBtnClick()
{
    QListWidgetItem *item = DestFldList->currentItem();
    if (!item || !IsCalculated(item->text()) || !m_context.ExpressionBuilder)
        return;
    // The reverse of NormaliseExpression: the user edits the bare expression with its line breaks,
    // "a+b" and not "vez_expr(a+b)". The result is wrapped again before it goes back into the same
    // row.
    QString text = ExtractWrappedExpression(UnescapeLineBreaks(item->text()), kCalcPrefix);
    if (!m_context.ExpressionBuilder(this, awekCreateField, DS.get(), R->DataOptions()->DataSourceType(), text))
        return;
    item->setText(NormaliseExpression(text));
    UpdateFieldButtons();
}

void TAddWizardFrm::DelExprBtnClick()
{
    const int s = DestFldList->currentRow();
    if (s < 0)
        return;
    delete DestFldList->takeItem(s);
    UpdateFieldButtons();
}

// A blank report turns the target list off but does not empty it, so unchecking the box brings the
// earlier choice back. The viewport is repainted because the delegate asks BlankBox for the grey
// colour.
void TAddWizardFrm::BlankBoxClick()
{
    const bool blank = BlankBox->isChecked();
    LblDest->setEnabled(!blank);
    DestFldList->setEnabled(!blank);
    DestFldList->viewport()->update();
    UpdateFieldButtons();
}

// Moves the grid to the column of the field selected in a list. Without an open dataset in a
// visible grid there is nothing to follow.
void TAddWizardFrm::FollowField(const QString &Name)
{
    if (!DBGrid->isVisible() || !DS || !DS->Active())
        return;
    for (int i = 0; i < DBGrid->ColumnCount(); ++i) {
        if (DBGrid->Columns(i)->FieldName().compare(Name, Qt::CaseInsensitive) == 0) {
            DBGrid->SetSelectedIndex(i);
            return;
        }
    }
}

void TAddWizardFrm::GridColEnter()
{
    // The test for the focus also breaks the circle: when FollowField moves the column, the focus
    // is in a list and not in the grid, so this returns at once.
    if (!DBGrid->hasFocus() || CurrentStep() != StepFields)
        return;
    TField *field = DBGrid->SelectedField();
    if (!field)
        return;
    const QString name = field->FieldName();
    for (int i = 0; i < FldList->count(); ++i) {
        if (FldList->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) {
            // Without the blocker the new row would call FollowField, which would set the grid's
            // column again while the grid is reporting it.
            const QSignalBlocker blocker(FldList);
            FldList->setCurrentRow(i);
        }
    }
    for (int i = 0; i < DestFldList->count(); ++i) {
        const QString entry = DestFldList->item(i)->text();
        if (!IsCalculated(entry) && entry.compare(name, Qt::CaseInsensitive) == 0) {
            const QSignalBlocker blocker(DestFldList);
            DestFldList->setCurrentRow(i);
        }
    }
    UpdateFieldButtons();
}

// --- Objects, Printer and Page steps -----------------------------------------------------------

void TAddWizardFrm::UpdateViewSchemaPicture()
{
    // With no row selected the picture shows schema 0, the same fallback that Finish uses.
    ViewSchemaPicture->setPixmap(SchemaPicture(std::max(0, ViewSchemaList->currentRow())));
}

void TAddWizardFrm::UpdateOrientationPicture()
{
    OrientationPicture->setPixmap(OrientationPixmap(LandscapeBtn && LandscapeBtn->isChecked()));
}

// Covers the Objects step with a notice when a blank report was asked for, and uncovers it
// otherwise. SetStepButtons calls it on each step but the last, so it leaves at once when another
// page is shown.
void TAddWizardFrm::ShowObjectsNotice()
{
    if (CurrentStep() != StepSchema)
        return;
    const bool blank = BlankBox->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(LblSchema), static_cast<QWidget *>(StyleGroup),
                       static_cast<QWidget *>(ViewSchemaList), static_cast<QWidget *>(NameGroup)})
        w->setEnabled(!blank);
    for (QRadioButton *b : NameSchema)
        b->setEnabled(!blank);
    if (!blank) {
        ObjectsNotice->setVisible(false);
        return;
    }
    // The old notice has to be hidden before the picture is taken, or it would be part of it. The
    // controls were greyed above, so the picture shows them greyed under the text.
    ObjectsNotice->setVisible(false);
    SchemaPage->ensurePolished();
    // The notice is one opaque picture: the page as it looks now with the text painted on top. The
    // inner block ends the painter before the pixmap is used.
    QPixmap surface = SchemaPage->grab();
    {
        QPainter p(&surface);
        QFont font = this->font();
        font.setBold(true);
        font.setPointSize(22);
        p.setFont(font);
        p.setPen(ColorToQColor(clMenuHighlight));
        p.drawText(surface.rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                   Lng(40968, QStringLiteral("You chose not to create report objects automatically")));
    }
    ObjectsNotice->setGeometry(SchemaPage->rect());
    ObjectsNotice->setPixmap(surface);
    ObjectsNotice->setVisible(true);
    ObjectsNotice->raise();
}

// Refills paper sources and paper sizes for the chosen printer. With no printer installed both
// lists stay as they are.
void TAddWizardFrm::PrinterChange()
{
    if (Printer().Printers().isEmpty())
        return;
    int index = PrinterCombo->currentIndex();
    // The last row is the "Default printer" entry, which the printer functions know as -1. With
    // three printers, rows 0 to 2 are passed on and row 3 becomes -1.
    if (index >= PrinterCombo->count() - 1)
        index = -1;
    TStringList bins;
    GetPrinterBins(&bins, index);
    BinCombo->clear();
    BinCombo->addItems(bins.ToStringList());
    TPaperInfos papers;
    GetPrinterPaperInfos(papers, index);
    PaperCombo->clear();
    for (const TPaperInfo &paper : papers) {
        // Paper sizes come in tenths of a millimetre: 2100 by 2970 is shown as "A4  (210x297 mm)".
        // Finish finds the end of the name by the two blanks and the bracket, so the format must
        // not change on one side alone.
        PaperCombo->addItem(QStringLiteral("%1  (%2x%3 mm)")
                                .arg(paper.name())
                                .arg(qRound(paper.papersize.x() / 10.0))
                                .arg(qRound(paper.papersize.y() / 10.0)));
    }
    // Leaves the paper open. Finish then passes an empty name, unless the user picks a size.
    PaperCombo->setCurrentIndex(-1);
}

void TAddWizardFrm::GroupBtnClick(int Index)
{
    GroupEdit[Index]->setFocus();
    if (!m_context.ExpressionBuilder)
        return;
    // The builder starts from the present text and overwrites the box when it is confirmed; after
    // a cancel the typed expression stands.
    QString text = GroupEdit[Index]->text();
    if (m_context.ExpressionBuilder(this, awekReport, DS.get(), R->DataOptions()->DataSourceType(), text))
        GroupEdit[Index]->setText(text);
}

void TAddWizardFrm::DefaultDescription()
{
    // A description that is already there is kept, so the user's text survives going back and
    // forth between the steps.
    if (!DescrMemo->toPlainText().trimmed().isEmpty())
        return;
    QString kind;
    if (ConnectionAttrs->DBInterface() == grwFileSystem)
        kind = QStringLiteral("File system");
    else if ((DS
              && QString::fromLatin1(DS->metaObject()->className())
                     .contains(QLatin1String("table"), Qt::CaseInsensitive))
             || R->DataOptions()->DatasetType() == rdstTable)
        kind = QStringLiteral("Table");
    else
        kind = QStringLiteral("Query");
    DescrMemo->setPlainText(kind + QStringLiteral(" based report for\r\n") + DSCombo->Text());
}

// --- Finish ------------------------------------------------------------------------------------

QString TAddWizardFrm::JoinKeyValues(const QStringList &Lines)
{
    // Joins values with semicolons. A value that contains a semicolon or a quote is put in quotes,
    // with inner quotes doubled, so the parts can be told apart again: a;b and c"d and e give
    // "a;b";"c""d";e.
    QStringList parts;
    for (const QString &line : Lines) {
        if (line.contains(QLatin1Char(';')) || line.contains(QLatin1Char('"'))) {
            QString quoted = line;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            parts << QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            parts << line;
        }
    }
    return parts.join(QLatin1Char(';'));
}

// Builds the report from the widgets of all steps and stores it, in the current repository when
// that lives in a database, else in a file chosen by the user. The wizard closes with accept after
// storing. A cancelled dialog returns and leaves the form open for another try.
void TAddWizardFrm::Finish()
{
    TMainSettings &settings = MainSettings();
    // Read every number first: a bad one stops Finish before anything is set.
    const double left = LeftMargin->Value();
    const double right = RightMargin->Value();
    const double top = TopMargin->Value();
    const double bottom = BottomMargin->Value();
    const double space = ColumnSpace->Value();
    const int records = int(RecordsPerPage->Value());
    const int columns = int(ColumnCount->Value());

    // These choices are remembered as defaults for the next wizard. They are set before saving, so
    // they hold even if the user cancels the save dialog.
    settings.DefaultCharset = CharsetCombo->currentIndex();
    settings.ReportPageNumbering = PageNumberingBox->isChecked();
    settings.ReportIncludeTemplateFile = TemplateNameBox->isChecked();

    TStringList fields;
    for (int i = 0; i < DestFldList->count(); ++i)
        fields.Add(EntryName(DestFldList->item(i)->text()));
    // A Finish after a cancelled save dialog builds the report again: a fresh
    // one, so that the objects of the first try are not made twice.
    {
        auto fresh = std::make_unique<TWZReport>();
        // The connection, kind, text and parameters settled in the first step live in the old
        // report's data options and have to be carried over before it is dropped.
        fresh->DataOptions()->Assign(R->DataOptions());
        R = std::move(fresh);
    }
    R->DataOptions()->SetDataset(DS.get());

    TwzReportReportOptions *ro = R->ReportOptions();
    ro->SetFontCharset(CharsetFromIndex(CharsetCombo->currentIndex()));
    ro->SetAuthor(AuthorEdit->text());
    ro->SetDescription(DescrMemo->toPlainText());
    ro->SetGroupingExpression1(GroupEdit[0]->text());
    ro->SetGroupingExpression2(GroupEdit[1]->text());
    ro->SetGroupingExpression3(GroupEdit[2]->text());
    ro->SetDocumentTitle(DocTitleEdit->text());
    ro->SetFormat(FormatCombo->currentIndex() == 1 ? rfBinary : rfText);
    ro->SetPrinterName(PrinterCombo->currentText());
    ro->SetSelectPrinter(SelectPrinterBox->isChecked());
    ro->SetPaperSourceName(BinCombo->currentText());
    ro->SetDuplexMode(IntToDuplexMode(DuplexCombo->currentIndex()));

    TwzReportPageOptions *po = R->PageOptions();
    po->SetLandscape(LandscapeBtn->isChecked());
    const QString paper = PaperCombo->currentIndex() >= 0 ? PaperCombo->currentText() : QString();
    // Cuts the measurements off again: in "A4  (210x297 mm)" the separator is at 2, which leaves
    // "A4". With no paper chosen the text is empty, nothing is found and the empty name is passed.
    const int cut = int(paper.indexOf(QStringLiteral("  (")));
    po->SetPaperSizeName(cut < 0 ? paper : paper.left(cut));
    po->SetClearMargins(ClearMarginsBox->isChecked());
    po->SetRecordsPerPage(records);
    po->SetColumnCount(columns);
    po->SetColumnSpaceMM(float(space));
    po->SetLeftMarginMM(float(left));
    po->SetRightMarginMM(float(right));
    po->SetTopMarginMM(float(top));
    po->SetBottomMarginMM(float(bottom));

    int nameSchema = 0;
    for (int i = 0; i < 3; ++i) {
        if (NameSchema[i]->isChecked())
            nameSchema = i;
    }
    // The title serves twice below: as the text itself and, by being empty or not, as the switch
    // for having a title at all.
    const QString title = TitleMemo->toPlainText();
    GenerateReportObjects(BlankBox->isChecked(), &fields, title, std::max(0, ViewSchemaList->currentRow()), nameSchema,
                          !title.isEmpty(), TemplateNameBox->isChecked(), TotalsBox->isChecked(),
                          GroupHeadersBox->isChecked(), GroupFootersBox->isChecked(), PageTotalsBox->isChecked(),
                          PageNumberingBox->isChecked(), *R);

    // A repository in a database takes the report itself; without one, or with one in a folder,
    // the report goes to a file further down.
    TwzReportRepository *repository = m_context.CurrentRepository ? m_context.CurrentRepository() : nullptr;
    if (repository && repository->DbInterface() != grwFileSystem) {
        TStringList values;
        // Repeats until the report is added or the user cancels. The values live outside the loop,
        // so a failed try brings the dialog back with what was entered.
        for (;;) {
            const bool ok = m_context.ImportReportFields
                                ? m_context.ImportReportFields(this, repository, values)
                                : ShowImportReportFields(this, irmCreateTemplate, values, QString(), repository);
            if (!ok)
                return;
            QString error;
            bool added = false;
            // An empty document title is taken from the first key value. DocTitleEdit itself stays
            // empty, so another try with changed values sets the title anew.
            if (DocTitleEdit->text().trimmed().isEmpty() && values.Count() > 0)
                R->ReportOptions()->SetDocumentTitle(values.ValueFromIndex(0));
            // A refusal can come as a false result or as an exception; both end in the same
            // message, with a general one when no reason is given.
            try {
                added = repository->AddReport(&values, QString(), QString(), R.get(), error);
            } catch (const Exception &e) {
                error = e.message();
            }
            if (added)
                break;
            ShowError(error.isEmpty() ? QStringLiteral("The report could not be added to the repository.") : error);
        }
        RepositoryKeyFieldValues = JoinKeyValues(values.ToStringList());
        accept();
        return;
    }

    // The caller's dialog is borrowed if there is one. Otherwise own holds a local one and frees
    // it when Finish returns.
    std::unique_ptr<TWZSaveDialog> own;
    TWZSaveDialog *dialog = m_context.SaveDlg;
    if (!dialog) {
        own = std::make_unique<TWZSaveDialog>(this);
        dialog = own.get();
    }
    dialog->Title = Lng(40076, QStringLiteral("Save Report Template"));
    dialog->Filter = Lng(243, QStringLiteral("Dynamic report templates (*.dtt)|*.dtt")) + QLatin1Char('|')
                     + Lng(204, QStringLiteral("All files (*.*)|*.*"));
    dialog->FilterIndex = 1;
    dialog->DefaultExt = QStringLiteral("dtt");
    // A borrowed dialog may still hold the name from an earlier use.
    dialog->FileName.clear();
    if (repository && QFileInfo(repository->DirectoryName()).isDir())
        dialog->InitialDir = repository->DirectoryName();
    // Recorded before the dialog runs, so the database is proposed next time by showEvent even
    // when the saving is cancelled.
    settings.LastAddWizardDBName = DSCombo->Text();
    settings.LastAddWizardDBEngine = R->DataOptions()->ConnectionAttrs()->DBInterface();
    if (!dialog->Execute())
        return;
    // Without a title of its own the document takes the file's name less the last extension:
    // "sales.north.dtt" gives "sales.north".
    if (DocTitleEdit->text().trimmed().isEmpty())
        R->ReportOptions()->SetDocumentTitle(QFileInfo(dialog->FileName).completeBaseName());
    // If saving throws, the lines below are not reached: FileName stays unset and the wizard is
    // not accepted.
    R->SaveToFile(dialog->FileName);
    FileName = dialog->FileName;
    accept();
}

// --- repository mode --------------------------------------------------------------------------

void TAddWizardFrm::PrepareRepositoryMode()
{
    // Turns the finished report wizard into the one that registers a repository. It must run
    // before exec, because showEvent, StepLast and CanGoNext decide by WizardType. The target list
    // now holds the key fields, so calculated fields and the blank report are taken away.
    WizardType = awtRepository;
    setWindowTitle(Lng(20080, QStringLiteral("Register Repository")));
    for (QWidget *w : {static_cast<QWidget *>(AddExprBtn), static_cast<QWidget *>(EditExprBtn),
                       static_cast<QWidget *>(DelExprBtn), static_cast<QWidget *>(BlankBox)})
        w->setVisible(false);
    LblDest->setWordWrap(true);
    LblDest->setText(Lng(20085, QStringLiteral("Key fields:")) + QLatin1Char('\n')
                     + Lng(20087, QStringLiteral("(must uniquely identify a record)")));
    ReposPanel->setVisible(true);
    LblReportField->setVisible(true);
    CmbReportField->setVisible(true);
    // Hides the tabs from Fields to Properties. FolderOrDatabaseClick shows Fields again when the
    // repository is in a database.
    for (int i = StepFields; i <= StepProperties; ++i)
        Steps->setTabVisible(i, false);
    Steps->setTabVisible(StepReposName, true);
    Steps->setTabText(StepReposName, QStringLiteral("Repository Name"));
    // Folder mode is the starting choice, so there are two steps until the user picks a database.
    SetStepButtons(QStringLiteral("1"), QStringLiteral("2"));
}

// Sets the background along with the state, so an input that is off looks like the window behind
// it. Both colours come from the application's palette, which means that turning it on again
// restores the normal look.
void TAddWizardFrm::SetEnabledColored(QWidget *Control, bool On)
{
    Control->setEnabled(On);
    QPalette pal = Control->palette();
    pal.setColor(QPalette::Base,
                 On ? QApplication::palette().color(QPalette::Base) : QApplication::palette().color(QPalette::Window));
    Control->setPalette(pal);
}

// Switches the first step between folder and database: inputs, the Fields tab and the number of
// steps. The two sets of controls exclude each other.
void TAddWizardFrm::FolderOrDatabaseClick()
{
    const bool database = RBtnDatabase->isChecked();
    Steps->setTabVisible(StepFields, database);
    SetEnabledColored(FolderEdit, !database);
    FolderBtn->setEnabled(!database);
    SetEnabledColored(DSCombo, database);
    DSComboBtn->setEnabled(database);
    SetEnabledColored(Memo, database);
    LoadBtn->setEnabled(database);
    SaveBtn->setEnabled(database);
    for (QWidget *w : {static_cast<QWidget *>(LblDatabase), static_cast<QWidget *>(LblDataset),
                       static_cast<QWidget *>(LblTableName), static_cast<QWidget *>(CmbTableName)})
        w->setEnabled(database);
    // Which dataset kinds are open depends on the engine of the chosen connection, as in
    // ApplySelectedDB. A name that is not registered counts as a database.
    bool fileSystem = false;
    if (database && m_context.Databases) {
        const int at = m_context.Databases->IndexOfName(DSCombo->Text());
        fileSystem = at >= 0 && m_context.Databases->GetItem(at)->ConnectionAttrs()->DBInterface() == grwFileSystem;
    }
    RBtnQuery->setEnabled(database && !fileSystem);
    RBtnTable->setEnabled(database && !fileSystem);
    RBtnXml->setEnabled(database && fileSystem);
    SetStepButtons(QStringLiteral("1"), database ? QStringLiteral("3") : QStringLiteral("2"));
    if (database)
        DSCombo->setFocus();
    else
        FolderEdit->setFocus();
}

void TAddWizardFrm::FolderBtnClick()
{
    if (!m_context.ChooseFolder)
        return;
    QString start;
    TwzReportRepository *repository = m_context.CurrentRepository ? m_context.CurrentRepository() : nullptr;
    // The folder dialog starts at the current repository if that is a folder, else with an empty
    // path.
    if (repository && repository->IsFolder())
        start = repository->DirectoryName();
    QString folder;
    if (m_context.ChooseFolder(start, folder))
        FolderEdit->setText(folder);
}

void TAddWizardFrm::RepositoryFieldsNext()
{
    // Checks two things before the name step: the report field must be able to hold a report, and
    // it must not be one of the key fields.
    const QString reportField = CmbReportField->currentText();
    TField *field = DS ? DS->FindField(reportField) : nullptr;
    const TFieldType type = field ? field->DataType() : ftUnknown;
    // Large object and memo types pass, and so do strings of at least 250 characters; one of 249
    // is refused. A field that was not found leaves the type unknown, so the size is not asked of
    // a null pointer.
    const bool suitable = type == ftBlob || type == ftMemo || type == ftOraClob || type == ftWideMemo
                          || (type == ftString && field->Size() >= 250);
    if (!suitable) {
        ShowError(Lng(80, QStringLiteral("Incorrect field type.")));
        CmbReportField->setFocus();
        return;
    }
    for (int i = 0; i < DestFldList->count(); ++i) {
        // Names are compared without regard to case. The offending entry is selected, so the user
        // can remove it at once.
        if (EntryName(DestFldList->item(i)->text()).compare(reportField, Qt::CaseInsensitive) == 0) {
            ShowError(Lng(92, QStringLiteral("The field containing reports must not be present in key fields.")));
            DestFldList->setFocus();
            DestFldList->setCurrentRow(i);
            return;
        }
    }
    GoTo(StepReposName, QStringLiteral("3"), QStringLiteral("3"));
}

// Fills the name box on the last step if it is empty; a name typed or proposed before is kept.
void TAddWizardFrm::ProposeRepositoryName()
{
    if (!ReposNameEdit->text().isEmpty())
        return;
    if (RBtnFolder->isChecked()) {
        const QString folder = RemoveTrailingBackslash(FolderEdit->text().trimmed());
        QString last = QDir::fromNativeSeparators(folder);
        // The path ends in its last folder after the separators at the end are cut, so
        // "/data/reports/" proposes "reports". One character is left in place, so a bare "/" does
        // not vanish in the loop.
        while (last.size() > 1 && last.endsWith(QLatin1Char('/')))
            last.chop(1);
        ReposNameEdit->setText(last.mid(last.lastIndexOf(QLatin1Char('/')) + 1));
        return;
    }
    TDBDrv drv = ddUnknown;
    if (m_context.Databases) {
        const int at = m_context.Databases->IndexOfName(DSCombo->Text());
        if (at >= 0)
            drv = m_context.Databases->GetItem(at)->ConnectionAttrs()->DBDriver();
    }
    QString table;
    if (RBtnTable->isChecked()) {
        table = CmbTableName->currentText().trimmed();
    } else {
        // The text may hold several statements; the first one that yields a table name is used.
        // The driver is passed along because SQL dialects differ.
        for (const QString &statement : Memo->text().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            table = GetQueryTableName(statement, drv);
            if (!table.isEmpty())
                break;
        }
    }
    // The parts are database, table and report field: "Sales", "Orders" and "Body" give "Sales
    // Orders.Body", and without a table name "Sales Body".
    QString name = DSCombo->Text().trimmed() + QLatin1Char(' ');
    if (!table.isEmpty())
        name += Dequoted(table) + QLatin1Char('.');
    ReposNameEdit->setText(name + CmbReportField->currentText());
}

void TAddWizardFrm::RepositoryFinish()
{
    const QString name = ReposNameEdit->text().trimmed();
    if (name.isEmpty()) {
        ShowError(Lng(99, QStringLiteral("Name required.")));
        ReposNameEdit->setFocus();
        return;
    }
    // Names must be unique among the repositories. Without a list to ask, the name is taken as it
    // is.
    if (m_context.Repositories && m_context.Repositories->IndexOfName(name) >= 0) {
        ShowError(Lng(63, QStringLiteral("A repository '%s' already exists.")).replace(QStringLiteral("%s"), name));
        ReposNameEdit->setFocus();
        return;
    }
    accept();
}

QString TAddWizardFrm::ResultName() const
{
    return ReposNameEdit->text().trimmed();
}

QString TAddWizardFrm::ResultFolder() const
{
    return RBtnFolder->isChecked() ? FolderEdit->text().trimmed() : QString();
}

// A folder repository reports the XML kind, the same one a file system source has, whatever the
// kind buttons show.
TwzDatasetType TAddWizardFrm::ResultDatasetType() const
{
    if (RBtnFolder->isChecked() || RBtnXml->isChecked())
        return rdstXmlDescription;
    return RBtnTable->isChecked() ? rdstTable : rdstQuery;
}

QString TAddWizardFrm::ResultDatasetText() const
{
    if (RBtnFolder->isChecked())
        return {};
    return RBtnTable->isChecked() ? CmbTableName->currentText() : Memo->text();
}

// The chosen fields, in their list order, as one text such as "ID;Version". A folder has no key
// fields, so entries left from an earlier try in database mode are not returned.
QString TAddWizardFrm::ResultKeyFieldNames() const
{
    if (RBtnFolder->isChecked())
        return {};
    QStringList names;
    for (int i = 0; i < DestFldList->count(); ++i)
        names << EntryName(DestFldList->item(i)->text());
    return names.join(QLatin1Char(';'));
}

TDbEngine TAddWizardFrm::ResultDBInterface() const
{
    if (RBtnFolder->isChecked())
        return grwFileSystem;
    // The registered connection is asked first, by the name in the box; the attributes stored in
    // the wizard serve when that name is not registered.
    if (m_context.Databases) {
        const int at = m_context.Databases->IndexOfName(DSCombo->Text());
        if (at >= 0)
            return m_context.Databases->GetItem(at)->ConnectionAttrs()->DBInterface();
    }
    return ConnectionAttrs->DBInterface();
}

// --- window events ------------------------------------------------------------------------------

void TAddWizardFrm::HelpBtnClick()
{
    ShowHelpTopic(WizardType == awtReport ? QStringLiteral("creating-reports") : QStringLiteral("report-repositories"));
}

// Chooses the first database. This waits until the form is shown, because the entry functions set
// the mode after the constructor. m_shownOnce keeps a later hide and show from undoing the user's
// choice.
void TAddWizardFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The database last used here, else the one of the main window, else
    // the first registered one.
    const auto find = [this](const QString &name) {
        return name.isEmpty() ? -1 : DSCombo->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    };
    int index = find(MainSettings().LastAddWizardDBName);
    if (index < 0 && WizardType == awtReport && m_context.Databases) {
        // Only a database the wizard can read is proposed.
        const auto usable = [this](int i) {
            // Index -1 has to be caught first, since there is no row to ask. XML file connections
            // are left out because DSComboSelect would refuse them with a message.
            const int at = i < 0 ? -1 : m_context.Databases->IndexOfName(DSCombo->itemText(i));
            return at >= 0 && !IsXMLFileConnection(*m_context.Databases->GetItem(at));
        };
        index = m_context.CurrentDatabaseName ? find(m_context.CurrentDatabaseName()) : -1;
        // Tries the rows from the top until one is usable. If the current database is an XML file
        // in row 0 and "Sales" is in row 1, the loop passes row 0 and stops at 1. If none fits,
        // the line below gives up with -1.
        for (int i = 0; !usable(index) && i < DSCombo->count(); ++i)
            index = i;
        if (!usable(index))
            index = -1;
    }
    if (index >= 0) {
        // Setting the index does not send activated, so the connection has to be applied by the
        // call that follows.
        DSCombo->setCurrentIndex(index);
        CallHandler([this, index] { DSComboSelect(index); });
    }
    // Has to come last: applying a database turns the dataset kinds on, and in folder mode they
    // must be off again.
    if (WizardType == awtRepository)
        FolderOrDatabaseClick();
}

void TAddWizardFrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The notice is in no layout, so it has to follow the page's size here. Resizes during
    // construction can come before the label exists, hence the null test.
    if (ObjectsNotice && ObjectsNotice->isVisible())
        ObjectsNotice->setGeometry(SchemaPage->rect());
}

// Escape reaches this method as well, and in the editor it must not throw away the text being
// typed. The Cancel button takes the focus when clicked and so passes.
void TAddWizardFrm::reject()
{
    if (EditorFocused())
        return;
    QDialog::reject();
}

// Calls the base version of reject directly. The inherited closeEvent would use the overridden
// one, which refuses while the editor has the focus.
void TAddWizardFrm::closeEvent(QCloseEvent *event)
{
    // The window's close button closes the wizard wherever the focus is.
    if (isVisible())
        QDialog::reject();
    event->accept();
}

bool TAddWizardFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Steps->tabBar()) {
        // Returning true swallows the event, so neither the mouse, the wheel nor a key can change
        // the tab behind the back of GoTo and its checks.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress: return true;
        default: break;
        }
    }
    // Loads the table names on the first press, while the list is still empty, and lets the event
    // go on so that the box opens as usual. ApplySelectedDB clears the list when the database
    // changes.
    if (watched == CmbTableName && event->type() == QEvent::MouseButtonPress && CmbTableName->count() == 0
        && m_context.TableList) {
        CallHandler([this] {
            QString error;
            const Qt::CursorShape cursor = ScreenCursor();
            SetScreenCursor(Qt::WaitCursor);
            const QStringList tables = m_context.TableList(DSCombo->Text(), error);
            SetScreenCursor(cursor);
            if (!error.isEmpty()) {
                ShowError(error);
                return;
            }
            // Adding entries to an empty box selects the first of them, which would overwrite a
            // name already typed. It is read before and put back after.
            const QString text = CmbTableName->currentText();
            CmbTableName->addItems(tables);
            CmbTableName->setEditText(text);
        });
    }
    // The place of the type column depends on the width of the list, so a resize must repaint the
    // rows in full and not just the newly exposed part.
    if ((watched == FldList || watched == DestFldList) && event->type() == QEvent::Resize) {
        static_cast<QListWidget *>(watched)->viewport()->update();
    }
    // Return adds the field here. Passed on, it would press Next, the default button of the
    // dialog.
    if (watched == FldList && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return && RightBtn->isEnabled()) {
        CallHandler([this] { RightBtnClick(); });
        return true;
    }
    if (watched == Memo && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl and slash toggles comments when text is selected; without a selection the key goes
        // on to the editor.
        if (key->key() == Qt::Key_Slash && (key->modifiers() & Qt::ControlModifier) && Memo->hasSelectedText()) {
            Memo->CommentOrUncommentSelection();
            return true;
        }
    }
    if (Memo && watched == Memo->viewport() && m_context.LoadFile) {
        // The enter and the move events both have to be accepted, or Qt sends no drop. Both event
        // classes derive from QDropEvent, which makes the cast valid. Data without addresses is
        // left to the editor.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDropEvent *>(event);
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            // Of the files dropped, the first is loaded.
            auto *drop = static_cast<QDropEvent *>(event);
            for (const QUrl &url : drop->mimeData()->urls()) {
                // Addresses that are not local files are passed over, and the loop ends with the
                // first file that is one. The drop is taken either way, so the editor does not
                // insert the address as text.
                if (url.isLocalFile()) {
                    const QString file = url.toLocalFile();
                    CallHandler([this, &file] { m_context.LoadFile(Memo, file); });
                    break;
                }
            }
            drop->acceptProposedAction();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- entry points ------------------------------------------------------------------------------

bool ShowNewReportWizard(QWidget *Owner, const TAddWizardContext &Context, QString &FileName,
                         QString &RepositoryKeyFieldValues)
{
    // Runs the report mode. FileName is set after saving to a file and RepositoryKeyFieldValues
    // after adding to a repository in a database. On a cancel neither output is touched.
    auto wizard = std::make_unique<TAddWizardFrm>(Owner, Context);
    wizard->WizardType = awtReport;
    wizard->setWindowTitle(Lng(40951, QStringLiteral("New report template")));
    wizard->Steps->setTabVisible(TAddWizardFrm::StepReposName, false);
    if (wizard->exec() != QDialog::Accepted)
        return false;
    FileName = wizard->FileName;
    RepositoryKeyFieldValues = wizard->RepositoryKeyFieldValues;
    return true;
}

// Runs the repository mode and collects the results through the Result methods, which know what a
// folder leaves empty. Result is assigned as a whole at the end, so a cancel leaves it as it was.
// Nothing is registered here; that is up to the caller.
bool ShowRegisterRepositoryWizard(QWidget *Owner, const TAddWizardContext &Context, TRegisteredRepository &Result)
{
    auto wizard = std::make_unique<TAddWizardFrm>(Owner, Context);
    wizard->PrepareRepositoryMode();
    if (wizard->exec() != QDialog::Accepted)
        return false;
    TRegisteredRepository result;
    result.Name = wizard->ResultName();
    result.DBInterface = wizard->ResultDBInterface();
    result.Folder = wizard->ResultFolder();
    // The connection name and the report field have a meaning for a database alone. In folder mode
    // the box may still show a name, which must not get into the result.
    if (!wizard->RBtnFolder->isChecked()) {
        result.DBConnectionInfoName = wizard->DSCombo->Text();
        result.ReportFieldName = wizard->CmbReportField->currentText();
    }
    result.DatasetType = wizard->ResultDatasetType();
    result.DatasetText = wizard->ResultDatasetText();
    result.KeyFieldNames = wizard->ResultKeyFieldNames();
    Result = result;
    return true;
}

} // namespace tabulix
