// The expression builder: its catalogues over a SQLite table (and the same
// table on PostgreSQL), how chosen items go into the text, the check on OK,
// the read-only form, files, placement and pictures.

#include "app/designer/expression/ExprFrm.h"
#include "app/designer/expression/wzSynHighlighterWZRScript.h"
#include "app/dialogs/GetFile.h"
#include "platform/data/SqlDataSet.h"
#include "platform/os/UserPrompt.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/ServerClients.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzSplitter.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzHelpUtils.h"
#include "wzreport/engine/wzReportParams.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace tabulix::test {
namespace {

// The column types are picked so that the builder shows a different type name for each: LargeInt,
// WideString(40), Float, Date, WideMemo and Blob. Tests rely on the order as well as the names,
// for instance on price being list row 2.
const char *const kExprTable = "CREATE TABLE items (id INTEGER, name VARCHAR(40), price REAL, sold DATE, note TEXT, "
                               "pic BLOB)";

// Byte positions equal character positions in these ASCII texts.
void selectBytes(TwzSynEdit *editor, int from, int to)
{
    // The first position is the anchor and the second becomes the caret, so equal positions just
    // place the caret. A real range is replaced by whatever is inserted next.
    editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, long(from), long(to));
}

int caretOf(TwzSynEdit *editor)
{
    // The result is a byte offset, which matches a character offset only while the text before the
    // caret is ASCII.
    return int(editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
}

// The darkest pixels of a list row: the text's ink.
bool isInk(QRgb p)
{
    // The limit lies below 128, so the mid-grey dots of a separator line do not count as ink, and
    // neither do the paler edges of smoothed letters.
    return qGray(p) < 110;
}

// Returns the x of the last ink pixel in the row, or -1 when there is none. Rows are scanned top
// to bottom, so each hit has to be compared with the largest x so far.
int rightmostInk(const QImage &image, QRect row, int fromX = 0)
{
    // Clipping to the image keeps pixel() within valid coordinates when a row is partly scrolled
    // out of view.
    row &= image.rect();
    int found = -1;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = std::max(row.left(), fromX); x <= row.right(); ++x)
            if (isInk(image.pixel(x, y)))
                found = std::max(found, x);
    return found;
}

// Scans column by column, unlike rightmostInk, so the first ink pixel met is already the leftmost
// and the search can stop there. Returns -1 when nothing from fromX on is ink.
int leftmostInk(const QImage &image, QRect row, int fromX)
{
    row &= image.rect();
    for (int x = std::max(row.left(), fromX); x <= row.right(); ++x)
        for (int y = row.top(); y <= row.bottom(); ++y)
            if (isInk(image.pixel(x, y)))
                return x;
    return -1;
}

// Owns everything a builder window refers to: the report, the connection, the query and the
// windows themselves. Tests get plain pointers from the helpers and must not delete them.
class ExpressionBuilderGui : public AppGuiTest {
protected:
    void SetUp() override
    {
        AppGuiTest::SetUp();
        QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
        // The move to the main window's monitor is done once and then remembered beyond the window
        // that did it. Resetting that memory makes each test start as if no builder had been
        // opened yet.
        ForgetExpressionBuilderPlacementCheck();
        report = std::make_unique<TWZReport>();
        // The report keeps its variable names in capitals.
        report->ReportOptions()->SetVariables({QStringLiteral("TOTAL=0"), QStringLiteral("COUNT=1")});
    }
    void TearDown() override
    {
        // The windows go first because they were given the report and perhaps the query. The query
        // then goes before the connection it runs on, and the report can go once no window uses
        // it.
        forms.clear();
        query.reset();
        connection.reset();
        report.reset();
        // A test may have registered dialogs that were its own local variables, so the shared
        // pointers to them are dropped here.
        SetSharedFileDialogs({});
    }

    // Shows a builder without a modal loop, so the test can act on it directly. Several windows
    // may be open in one test; the returned pointer stays valid when the vector grows, because
    // only the owning pointers move.
    TExprFrm *open(const QString &text, TExpressionType type = etyReport, TDataSet *ds = nullptr,
                   TwzReportDataSourceType source = rdstDB, bool readOnly = false)
    {
        forms.push_back(std::make_unique<TExprFrm>(nullptr, report.get()));
        TExprFrm *frm = forms.back().get();
        // Setup comes before the window is shown, since the text, the expression type and the data
        // source decide what the window displays.
        frm->Setup(text, type, QString(), readOnly, ds, source);
        showActive(frm);
        // Handles the events queued by showing, so layout and focus have settled before the test
        // measures or types.
        QCoreApplication::processEvents();
        return frm;
    }

    // The SQLite fixture table, open through the program's own query.
    TSQLQuery *openSQLite(const QString &sql = QStringLiteral("SELECT * FROM items"))
    {
        const QString file = home.path(QStringLiteral("items.db"));
        // The table is created only when the database is not there yet, because a second CREATE
        // TABLE for the same name would fail.
        if (!QFile::exists(file)) {
            EXPECT_TRUE(createSQLiteTable(file, QString::fromLatin1(kExprTable)));
        }
        connection = std::make_unique<TSQLConnection>();
        connection->SetDriverName(QStringLiteral("QSQLITE"));
        connection->DatabaseName = file;
        connection->Open();
        query = std::make_unique<TSQLQuery>();
        query->SetConnection(connection.get());
        query->SetSQL(sql);
        // The query is handed back closed. Callers set parameter types and values first and then
        // open it, and some tests need it closed.
        return query.get();
    }

    // Clicks the operator button with a caption.
    static void clickOperator(TExprFrm *frm, const QString &caption)
    {
        // Matches the full caption, so ">" does not pick ">=". The first match is clicked and the
        // function returns; reaching the end of the loop means the button is missing and fails the
        // test.
        for (TWZButton *button : frm->OperatorButtons)
            if (button->text() == caption)
                return clickButton(button);
        FAIL() << "no operator button " << caption.toStdString();
    }

    // Selects an entry by its complete text, such as "price : Float", without adding it. The tab
    // is switched first because Items() gives the list of the current tab.
    void choose(TExprFrm *frm, int tab, const QString &item)
    {
        frm->Pages->setCurrentIndex(tab);
        const int row = int(frm->Items().indexOf(item));
        // A failed assertion leaves only this helper, so the calling test continues with whatever
        // row was selected before.
        ASSERT_GE(row, 0) << item.toStdString();
        frm->ItemList->setCurrentRow(row);
    }

    QString keep(QWidget *widget, const QString &name)
    {
        // Pending paint and layout events are handled first, so the picture shows the state the
        // test has just set up. The path of the stored picture is returned.
        QCoreApplication::processEvents();
        return keepArtefact(grabImage(widget), QStringLiteral("expression-builder"), name);
    }

    std::unique_ptr<TWZReport> report;
    std::unique_ptr<TSQLConnection> connection;
    std::unique_ptr<TSQLQuery> query;
    std::vector<std::unique_ptr<TExprFrm>> forms;
};

// ShowExpressionBuilder run modally; `drive` acts on the window once its
// loop runs and must close it.
bool runBuilder(QString &text, TExpressionType type, TWZReport *report, const std::function<void(TExprFrm *)> &drive,
                bool trimLeft = false)
{
    // The zero timer is queued before the modal call and fires inside its event loop. The captured
    // references stay valid because this function is still blocked in ShowExpressionBuilder at
    // that time.
    QTimer::singleShot(0, [&] {
        auto *frm = qobject_cast<TExprFrm *>(QApplication::activeModalWidget());
        // If some other modal window came up, it is closed after the failure is recorded;
        // otherwise its loop would keep the test waiting.
        if (!frm) {
            ADD_FAILURE() << "no builder window";
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        drive(frm);
        // When OK was refused the window is still open at this point. Rejecting it ends the loop
        // and makes the call return false, which is how callers recognise a refused text.
        if (frm->isVisible())
            frm->reject();
    });
    QWidget owner;
    return ShowExpressionBuilder(text, type, QString(), &owner, false, nullptr, rdstDB, trimLeft, report);
}

TEST_F(ExpressionBuilderGui, FunctionsTabHoldsTheCatalogueDrawnBoldAndRegular)
{
    TExprFrm *frm = open(QString());
    const QStringList items = frm->Items();
    // The total includes the separators: 99 rows, of which 7 are "---", leave 92 entries that can
    // be chosen. Adding a function to the catalogue shifts the row numbers used below and in other
    // tests.
    ASSERT_EQ(items.size(), 99);
    EXPECT_EQ(items.count(QStringLiteral("---")), 7);
    QList<int> separators;
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i) == QLatin1String("---"))
            separators << i;
    EXPECT_EQ(separators, (QList<int>{9, 16, 23, 39, 46, 58, 83}));
    EXPECT_EQ(items.first(), QLatin1String("dataset_row_number(StepNo, GroupLevel)"));
    EXPECT_EQ(items.last(), QLatin1String("internal_property(PropertyName)"));
    EXPECT_EQ(frm->ItemList->currentRow(), 0);

    // Item heights: separators 7 pixels, the others the text's height plus 4.
    const int textHeight = QFontMetrics(frm->ItemList->font()).height();
    // Row 9 is the first separator and row 1 an ordinary entry, as the positions checked above
    // show.
    EXPECT_EQ(frm->ItemList->visualItemRect(frm->ItemList->item(9)).height(), 7);
    EXPECT_EQ(frm->ItemList->visualItemRect(frm->ItemList->item(1)).height(), textHeight + 4);

    // A selected or current row would be painted in highlight colours, which would upset the
    // search for dark ink.
    frm->ItemList->setCurrentRow(-1);
    frm->ItemList->clearSelection();
    QCoreApplication::processEvents();
    const QImage image = grabImage(frm->ItemList->viewport());
    QFont bold = frm->ItemList->font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics regular(frm->ItemList->font());
    // The name bold, the arguments regular right after it.
    const QString entry = QStringLiteral("dataset_group_number(StepNo, GroupLevel)");
    const QRect row = frm->ItemList->visualItemRect(frm->ItemList->item(1));
    // The expected end is the row's left edge, a margin of 2 pixels, the name measured in bold and
    // the arguments measured in regular type.
    const int expected = row.left() + 2 + boldMetrics.horizontalAdvance(QStringLiteral("dataset_group_number"))
                         + regular.horizontalAdvance(QStringLiteral("(StepNo, GroupLevel)"));
    // Makes sure the next check can tell the difference: an entry drawn bold all through would end
    // more than 6 pixels away, well outside the tolerance of 3.
    ASSERT_GT(std::abs(boldMetrics.horizontalAdvance(entry) + 2 - expected), 6);
    EXPECT_NEAR(rightmostInk(image, row), expected, 3);
    // An entry without arguments is bold all through.
    ASSERT_EQ(items.at(40), QLatin1String("date"));
    // Row 40 lies far down the list, so it is scrolled to the top before a second picture is
    // taken. Item rectangles are relative to the viewport and must be read again after scrolling.
    frm->ItemList->scrollToItem(frm->ItemList->item(40), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    const QImage lower = grabImage(frm->ItemList->viewport());
    const QRect dateRow = frm->ItemList->visualItemRect(frm->ItemList->item(40));
    EXPECT_NEAR(rightmostInk(lower, dateRow),
                dateRow.left() + 2 + boldMetrics.horizontalAdvance(QStringLiteral("date")), 2);
    // A separator: a grey dotted line across two thirds of the list.
    ASSERT_EQ(items.at(46), QLatin1String("---"));
    const QRect sep = frm->ItemList->visualItemRect(frm->ItemList->item(46));
    // Scrolling row 40 to the top must also have brought row 46 fully into view, or the pixel
    // counts below would say nothing about the line.
    ASSERT_LT(sep.bottom(), lower.height());
    const int width = frm->ItemList->viewport()->width();
    // The middle of the 7 pixel row, that is its top plus 3.
    const int y = sep.top() + sep.height() / 2;
    const int grey = countPixels(lower, QRect(0, y, width * 2 / 3, 1), qRgb(128, 128, 128));
    // The two limits together mean dotted. In a list 300 pixels wide, more than 50 and fewer than
    // 200 of the first 200 pixels must be grey; a solid line would reach 200 and a missing one 0.
    EXPECT_GT(grey, width / 6);
    EXPECT_LT(grey, width * 2 / 3);
    // Counting starts 2 pixels past the two-thirds mark, which leaves room for rounding at the end
    // of the line.
    EXPECT_EQ(countPixels(lower, QRect(width * 2 / 3 + 2, y, width, 1), qRgb(128, 128, 128)), 0);
    keep(frm, QStringLiteral("functions"));
}

TEST_F(ExpressionBuilderGui, DatabaseFieldsListNamesTypesAndSizesAtOneColumn)
{
    TSQLQuery *ds = openSQLite();
    ds->Open();
    TExprFrm *frm = open(QString(), etyReport, ds);
    // The tab constants serve as page indexes, so the order of the pages has to match their
    // values.
    frm->Pages->setCurrentIndex(etFields);
    EXPECT_EQ(frm->Items(), (QStringList{"id : LargeInt", "name : WideString(40)", "price : Float", "sold : Date",
                                         "note : WideMemo", "pic : Blob"}));
    // The list has the focus after the user changed the tab.
    EXPECT_TRUE(frm->ItemList->hasFocus());

    // No row may be highlighted while the ink is measured.
    frm->ItemList->clearSelection();
    frm->ItemList->setCurrentRow(-1);
    QCoreApplication::processEvents();
    const QImage image = grabImage(frm->ItemList->viewport());
    QFont bold = frm->ItemList->font();
    bold.setBold(true);
    int widest = 0;
    for (const char *name : {"id", "name", "price", "sold", "note", "pic"})
        widest = std::max(widest, QFontMetrics(bold).horizontalAdvance(QString::fromLatin1(name)));
    // The type column follows from the widest bold name with 2 pixels on either side. A name 40
    // pixels wide would put it at 44.
    EXPECT_EQ(frm->TypeColumn(), 2 + widest + 2);
    // Every type starts at the column: the colon after its blank.
    QList<int> colons;
    for (int i = 0; i < frm->ItemList->count(); ++i) {
        const QRect row = frm->ItemList->visualItemRect(frm->ItemList->item(i));
        const QString name = frm->Items().at(i).section(QStringLiteral(" : "), 0, 0);
        // The measured rectangle ends at the type column, so only the name's ink is found and not
        // that of the type text after it.
        EXPECT_NEAR(rightmostInk(image, QRect(row.left(), row.top(), frm->TypeColumn(), row.height())),
                    2 + QFontMetrics(bold).horizontalAdvance(name), 2);
        colons << leftmostInk(image, row, frm->TypeColumn());
    }
    // Every colon is compared with the first one; if all are equal, the types line up whatever the
    // length of the names.
    EXPECT_EQ(colons.count(colons.first()), colons.size());
    // The type text begins with a blank, so its first ink appears one blank's width after the
    // column.
    EXPECT_NEAR(colons.first(), frm->TypeColumn() + QFontMetrics(frm->ItemList->font()).horizontalAdvance(u' '), 2);
    keep(frm, QStringLiteral("database-fields"));
}

TEST_F(ExpressionBuilderGui, FolderListingWithoutDatasetListsTheFixedFields)
{
    TExprFrm *frm = open(QString(), etyReport, nullptr, rdstFileSystem);
    frm->Pages->setCurrentIndex(etFields);
    QStringList expected;
    for (const char *name : {"FileFolderMark", "FullPath", "ItemSize", "ItemLastModified", "ItemCreated",
                             "ItemLastAccessed", "ItemName", "ItemType"}) {
        const QString n = QString::fromLatin1(name);
        // Type and size come from the same functions the program offers for these fields, so this
        // list checks the names, their order and the formatting rather than the types themselves.
        const TFieldType type = FileSystemFieldDataType(n, rdstFileSystem);
        // Only string fields carry a size in brackets; the others show the bare type name.
        expected << n + " : " + FieldTypeToName(type)
                        + (type == ftString ? QStringLiteral("(%1)").arg(FileSystemFieldSize(n, rdstFileSystem))
                                            : QString());
    }
    EXPECT_EQ(frm->Items(), expected);
    // These two literal checks pin down results that the computed list above would accept in any
    // form.
    EXPECT_TRUE(frm->Items().contains(QStringLiteral("ItemSize : Integer")));
    EXPECT_TRUE(frm->Items().at(1).startsWith(QStringLiteral("FullPath : String(")));

    // A database report without a dataset has no fields to offer.
    TExprFrm *db = open(QString());
    db->Pages->setCurrentIndex(etFields);
    EXPECT_TRUE(db->Items().isEmpty());
}

// Shows the order of precedence: the parameters of a given dataset, then the report's own
// parameter list, and last the names found in the report's SQL text.
TEST_F(ExpressionBuilderGui, SqlParametersComeFromDatasetReportListOrSqlText)
{
    // The query is never opened here, so its parameters have to be known from the SQL text alone.
    TSQLQuery *ds = openSQLite(QStringLiteral("SELECT * FROM items WHERE id = :id AND name = :who"));
    TExprFrm *withDataset = open(QString(), etyReport, ds);
    withDataset->Pages->setCurrentIndex(etParams);
    EXPECT_EQ(withDataset->Items(), (QStringList{"id : " + FieldTypeToName(ds->Params().Items(0)->DataType()),
                                                 "who : " + FieldTypeToName(ds->Params().Items(1)->DataType())}));

    // The SQL text names first and second while the list holds region and since. The two sets
    // differ on purpose, so the result shows which source was used.
    report->DataOptions()->SetDatasetText(QStringLiteral("SELECT * FROM t WHERE a = :first AND b = :second"));
    TwzParamList params;
    params.Add(QStringLiteral("region"), QString(), QString(), false, true, ftString, QString());
    params.Add(QStringLiteral("since"), QString(), QString(), false, true, ftDate, QString());
    report->DataOptions()->SetParamList(&params);
    TExprFrm *withList = open(QString());
    withList->Pages->setCurrentIndex(etParams);
    EXPECT_EQ(withList->Items(), (QStringList{"region : String", "since : Date"}));

    const TwzParamList none;
    // With an empty list the builder falls back to the names after the colons in the SQL text.
    // Nothing there tells their types, hence Unknown.
    report->DataOptions()->SetParamList(&none);
    TExprFrm *fromText = open(QString());
    fromText->Pages->setCurrentIndex(etParams);
    EXPECT_EQ(fromText->Items(), (QStringList{"first : Unknown", "second : Unknown"}));
    keep(fromText, QStringLiteral("sql-parameters"));
}

TEST_F(ExpressionBuilderGui, VariablesTabListsTargetsAndReportVariables)
{
    TExprFrm *expression = open(QString());
    ASSERT_EQ(expression->Pages->count(), 4);
    EXPECT_EQ(expression->Pages->tabText(etVariables), QLatin1String("Variables"));
    expression->Pages->setCurrentIndex(etVariables);
    // Report variables appear with the prefix VARIABLES. and in the order in which SetUp defined
    // them.
    EXPECT_EQ(expression->Items(), (QStringList{"VARIABLES.TOTAL", "VARIABLES.COUNT"}));

    // A print script may assign to properties of the printed item, so five targets come before the
    // variables. A plain expression window does not list them.
    TExprFrm *script = open(QString(), etyReportOnPrint);
    script->Pages->setCurrentIndex(etVariables);
    EXPECT_EQ(script->Items(),
              (QStringList{"LEFT", "TOP", "HEIGHT", "WIDTH", "VISIBLE", "VARIABLES.TOTAL", "VARIABLES.COUNT"}));
    // Variables are bold: the name's ink ends where bold type ends.
    script->ItemList->clearSelection();
    script->ItemList->setCurrentRow(-1);
    QCoreApplication::processEvents();
    const QImage image = grabImage(script->ItemList->viewport());
    QFont bold = script->ItemList->font();
    bold.setBold(true);
    // Row 5 is the first report variable, after the five assignable properties in rows 0 to 4.
    const QRect row = script->ItemList->visualItemRect(script->ItemList->item(5));
    EXPECT_NEAR(rightmostInk(image, row), 2 + QFontMetrics(bold).horizontalAdvance(QStringLiteral("VARIABLES.TOTAL")),
                2);
    keep(script, QStringLiteral("variables"));
}

TEST_F(ExpressionBuilderGui, ChosenItemsGoIntoTheTextAtTheCaret)
{
    // One insertion: the starting text, the selection as byte positions, the tab and entry to add,
    // and the text and caret expected afterwards.
    struct Case {
        const char *text;
        int selStart;
        int selEnd;
        int tab; // -1: an operator button
        const char *item;
        const char *result;
        int caret;
    };
    // The operator rows fix the blank rule: "ab" gets a blank before "+", but a single character,
    // a line break or an existing blank does not, and a selection is replaced. A field chosen
    // between the quotes of a call is inserted as a bare name; elsewhere it brings the whole call.
    // The caret lands after the opening bracket when there are arguments: "x + " is 4 characters
    // and "dataset_field_val(" is 18, which gives 22. Without arguments it lands at the end, as
    // with date at 4.
    const Case cases[] = {
        {"a", 1, 1, -1, "+", "a+", 2},
        {"ab", 2, 2, -1, "+", "ab +", 4},
        {"a\n", 2, 2, -1, "+", "a\n+", 3},
        {"ab ", 3, 3, -1, "and", "ab and", 6},
        {"a b", 0, 1, -1, "(", "( b", 1},
        {"dataset_field_val(1, '')", 22, 22, etFields, "name : WideString(40)", "dataset_field_val(1, 'name')", 26},
        {"x +", 3, 3, etFields, "price : Float", "x + dataset_field_val(1, 'price')", 22},
        {"", 0, 0, etParams, "id : Integer", "dataset_param_val(1, 'id')", 18},
        {"", 0, 0, etFunctions, "upper(Str)", "upper('')", 6},
        {"1 +", 3, 3, etFunctions, "format_date_time(x, Mask)", "1 + format_date_time(date, 'mm/dd/yyyy')", 21},
        {"", 0, 0, etFunctions, "iif(Condition, x, y)", "iif(False, 1, 0)", 4},
        {"", 0, 0, etFunctions, "date", "date", 4},
        {"", 0, 0, etFunctions, "page_number", "page_number", 11},
        {"", 0, 0, etVariables, "VARIABLES.TOTAL", "VARIABLES.TOTAL", 15},
    };
    TSQLQuery *ds = openSQLite(QStringLiteral("SELECT * FROM items WHERE id = :id"));
    // The type set here is what the parameters tab shows, which is why the table above expects "id
    // : Integer". The value must also be set before the query is opened.
    ds->Params().Items(0)->SetDataType(ftInteger);
    ds->Params().Items(0)->SetValue(QVariant(1));
    ds->Open();
    TExprFrm *frm = open(QString(), etyReport, ds);
    for (const Case &c : cases) {
        // One window serves all cases; replacing the text and setting the selection gives each
        // case its own starting point.
        frm->Edit1->setText(QString::fromLatin1(c.text));
        selectBytes(frm->Edit1, c.selStart, c.selEnd);
        if (c.tab < 0) {
            clickOperator(frm, QString::fromLatin1(c.item));
        } else {
            choose(frm, c.tab, QString::fromLatin1(c.item));
            clickButton(frm->AddBtn);
            // An ordinary insertion leaves the user on the same tab. The calls that move on to
            // another tab have their own test.
            EXPECT_EQ(frm->Pages->currentIndex(), c.tab) << c.item;
        }
        EXPECT_EQ(frm->Edit1->text(), QString::fromLatin1(c.result)) << c.text << " + " << c.item;
        EXPECT_EQ(caretOf(frm->Edit1), c.caret) << c.text << " + " << c.item;
    }
}

TEST_F(ExpressionBuilderGui, AggregateOnAnOpenDatasetWaitsForItsFieldBetweenTheQuotes)
{
    TSQLQuery *ds = openSQLite(QStringLiteral("SELECT * FROM items WHERE id = :id"));
    ds->Params().Items(0)->SetDataType(ftInteger);
    ds->Params().Items(0)->SetValue(QVariant(1));
    ds->Open();
    TExprFrm *frm = open(QString(), etyReport, ds);
    choose(frm, etFunctions, QStringLiteral("dataset_sum(StepNo, GroupLevel, FieldName)"));
    clickButton(frm->AddBtn);
    EXPECT_EQ(frm->Edit1->text(), QLatin1String("dataset_sum(1, 0, '')"));
    // The caret stands between the quotes: "dataset_sum(" takes 12 characters and "1, 0, '"
    // another 7, which makes 19.
    EXPECT_EQ(caretOf(frm->Edit1), 19);
    EXPECT_EQ(frm->Pages->currentIndex(), int(etFields));
    EXPECT_EQ(frm->Items().value(2), QLatin1String("price : Float"));
    // The caret is already between the quotes, so adding the field puts in just its name and
    // completes the call without a nested dataset_field_val.
    frm->ItemList->setCurrentRow(2);
    clickButton(frm->AddBtn);
    EXPECT_EQ(frm->Edit1->text(), QLatin1String("dataset_sum(1, 0, 'price')"));

    // A parameter call moves on to the parameters.
    frm->Edit1->setText(QStringLiteral("1 +"));
    selectBytes(frm->Edit1, 3, 3);
    choose(frm, etFunctions, QStringLiteral("dataset_param_val(StepNo, ParamName)"));
    clickButton(frm->AddBtn);
    EXPECT_EQ(frm->Pages->currentIndex(), int(etParams));
    // The id parameter is the only one in this query, so row 0 completes the call with 'id'.
    frm->ItemList->setCurrentRow(0);
    clickButton(frm->AddBtn);
    EXPECT_EQ(frm->Edit1->text(), QLatin1String("1 + dataset_param_val(1, 'id')"));

    // With the dataset closed the call is only inserted.
    ds->Close();
    frm->Edit1->setText(QString());
    choose(frm, etFunctions, QStringLiteral("dataset_sum(StepNo, GroupLevel, FieldName)"));
    clickButton(frm->AddBtn);
    EXPECT_EQ(frm->Edit1->text(), QLatin1String("dataset_sum(1, 0, '')"));
    EXPECT_EQ(caretOf(frm->Edit1), 12);
    EXPECT_EQ(frm->Pages->currentIndex(), int(etFunctions));
}

TEST_F(ExpressionBuilderGui, EnterAndDoubleClickAddButSeparatorsDoNot)
{
    TExprFrm *frm = open(QString());
    choose(frm, etFunctions, QStringLiteral("date"));
    frm->ItemList->setFocus();
    // While the list has the focus, Add is the default button, so Return inserts the entry instead
    // of confirming the window.
    EXPECT_TRUE(frm->AddBtn->isDefault());
    QTest::keyClick(frm->ItemList, Qt::Key_Return);
    EXPECT_EQ(frm->Edit1->text(), QLatin1String("date"));
    // After an insertion the focus returns to the editor and OK becomes the default button again.
    EXPECT_TRUE(frm->Edit1->hasFocus());
    EXPECT_TRUE(frm->OKBtn->isDefault());

    choose(frm, etFunctions, QStringLiteral("time"));
    const QRect rect = frm->ItemList->visualItemRect(frm->ItemList->currentItem());
    doubleClick(frm->ItemList->viewport(), rect.center());
    // The second word is added at the caret left after "date", with the blank that keeps the two
    // words apart.
    EXPECT_EQ(frm->Edit1->text(), QLatin1String("date time"));

    // Row 9 is a separator. It can be made the current row, but neither Return nor the Add button
    // may insert its dashes.
    frm->ItemList->setCurrentRow(9);
    QTest::keyClick(frm->ItemList, Qt::Key_Return);
    QTest::mouseClick(frm->AddBtn, Qt::LeftButton);
    EXPECT_EQ(frm->Edit1->text(), QLatin1String("date time"));
}

TEST_F(ExpressionBuilderGui, BuilderKeywordsAddTheReportsIdentifiers)
{
    TExprFrm *script = open(QString(), etyReportOnPrint);
    // The list is built in a fixed order: the common report identifiers, then VARIABLES and the
    // variable names, then the assignable properties. Each name is followed by a comma, including
    // the last.
    EXPECT_TRUE(
        script->AppExprIdentifiers.endsWith(QLatin1String("VARIABLES,TOTAL,COUNT,LEFT,TOP,HEIGHT,WIDTH,VISIBLE,")));
    EXPECT_TRUE(script->AppExprIdentifiers.startsWith(TExprFrm::ReportIdentifiers()));
    TSynWZRScriptSyn *lexer = script->SynWZRSyn1;
    // The words are deliberately written in mixed case, since the highlighter must recognise
    // keywords whatever their case.
    for (const char *word : {"dataset_sum", "PAGE_NUMBER", "Total", "count", "left", "VISIBLE", "variables", "iif"})
        EXPECT_TRUE(lexer->IsKeyword(QString::fromLatin1(word))) << word;
    EXPECT_FALSE(lexer->IsKeyword(QStringLiteral("foo")));

    TExprFrm *expression = open(QString());
    // LEFT is a keyword only where it can be assigned, so a plain expression window must not
    // highlight it, while the report's variables are known in both.
    EXPECT_FALSE(expression->SynWZRSyn1->IsKeyword(QStringLiteral("LEFT")));
    EXPECT_TRUE(expression->SynWZRSyn1->IsKeyword(QStringLiteral("total")));
    EXPECT_FALSE(expression->AppExprIdentifiers.contains(QLatin1String("LEFT")));
}

TEST_F(ExpressionBuilderGui, OkChecksTheTextAndShowsTheErrorSpan)
{
    QString text = QStringLiteral("1 + foo(2)");
    bool stayed = false;
    QString selected;
    // The modal call returns false because the driver cancels after the refused OK. The values
    // captured in between show the state right after the refusal.
    EXPECT_FALSE(runBuilder(text, etyReport, report.get(), [&](TExprFrm *frm) {
        QTest::mouseClick(frm->OKBtn, Qt::LeftButton);
        stayed = frm->isVisible();
        selected = frm->Edit1->selectedText();
        QTest::mouseClick(frm->CancelBtn, Qt::LeftButton);
    }));
    EXPECT_TRUE(stayed);
    // The unknown name is selected in the editor, so the error is visible at its place in the
    // text.
    EXPECT_EQ(selected, QLatin1String("foo"));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts.first().Message, QLatin1String("CalcErr-00020: Unknown identifier 'foo'."));
    EXPECT_EQ(prompts.first().Icon, MB_ICONSTOP);
    // Cancel leaves the caller's text.
    EXPECT_EQ(text, QLatin1String("1 + foo(2)"));

    struct Case {
        TExpressionType type;
        const char *text;
        bool trimLeft;
        bool accepted;
        const char *result;
    };
    // In the accepted rows trailing blanks and line ends are cut, while leading blanks go only
    // when trimLeft is set. The open bracket is refused. "LEFT := 5;" is refused as a report
    // expression, but an assignment is accepted as a print script. A refused text comes back
    // unchanged, because the caller's string is written only on acceptance.
    const Case cases[] = {
        {etyReport, "  VARIABLES.total + 1 \r\n", false, true, "  VARIABLES.total + 1"},
        {etyReport, "  page_number  ", true, true, "page_number"},
        {etyReport, "(1 + 2", false, false, "(1 + 2"},
        {etyReport, "LEFT := 5;", false, false, "LEFT := 5;"},
        {etyReportOnPrint, "LEFT := 5;\r\nVISIBLE := count > 1;", false, true, "LEFT := 5;\r\nVISIBLE := count > 1;"},
        {etyReportCreateFields, "upper('x')", false, true, "upper('x')"},
    };
    for (const Case &c : cases) {
        // Messages are cleared for each case, so the count below is exactly what this one OK
        // produced.
        prompts.clear();
        QString value = QString::fromLatin1(c.text);
        // The driver presses OK only. If the text is refused, runBuilder closes the window itself
        // and the result is false.
        const bool accepted = runBuilder(
            value, c.type, report.get(), [](TExprFrm *frm) { QTest::mouseClick(frm->OKBtn, Qt::LeftButton); },
            c.trimLeft);
        EXPECT_EQ(accepted, c.accepted) << c.text;
        EXPECT_EQ(prompts.size(), c.accepted ? 0 : 1) << c.text;
        EXPECT_EQ(value, QString::fromLatin1(c.result)) << c.text;
    }
}

TEST_F(ExpressionBuilderGui, EmptyTextsDisableOkAndPrintScriptsOfferTheTemplate)
{
    // The length of the built-in template is pinned, so an accidental change to its text shows up
    // here.
    EXPECT_EQ(TExprFrm::PrintScriptTemplate().size(), 169);
    // Blanks and line ends alone count as empty, just like a text of no characters.
    for (const char *blank : {"", "  \r\n "}) {
        TExprFrm *frm = open(QString::fromLatin1(blank));
        EXPECT_FALSE(frm->OKBtn->isEnabled()) << blank;
        EXPECT_FALSE(frm->SaveBtn->isEnabled()) << blank;
        // A single typed character is enough to enable both buttons again.
        QTest::keyClicks(frm->Edit1, QStringLiteral("x"));
        EXPECT_TRUE(frm->OKBtn->isEnabled());
        EXPECT_TRUE(frm->SaveBtn->isEnabled());
    }

    // The unchanged template confirms an empty script.
    QString script;
    QString shown;
    EXPECT_TRUE(runBuilder(script, etyReportOnPrint, report.get(), [&](TExprFrm *frm) {
        shown = frm->Edit1->text();
        QTest::mouseClick(frm->OKBtn, Qt::LeftButton);
    }));
    EXPECT_EQ(shown, TExprFrm::PrintScriptTemplate());
    // The template is only a suggestion: if it is confirmed unchanged, the caller gets an empty
    // script back and not the template's text.
    EXPECT_EQ(script, QString());
    EXPECT_TRUE(prompts.isEmpty());

    // An edited template is checked like any script.
    script.clear();
    EXPECT_TRUE(runBuilder(script, etyReportOnPrint, report.get(), [&](TExprFrm *frm) {
        frm->Edit1->append(QStringLiteral("TOP := 3;"));
        QTest::mouseClick(frm->OKBtn, Qt::LeftButton);
    }));
    // The appended statement starts on its own line, because the template ends with a line break.
    // The edited text is returned whole, with the template's lines in front.
    EXPECT_TRUE(script.endsWith(QLatin1String("  //VISIBLE := ...;\r\nTOP := 3;")));
}

TEST_F(ExpressionBuilderGui, UndoRedoFollowTheEditorAndUndoBringsClearedTextBack)
{
    TExprFrm *frm = open(QStringLiteral("start"));
    EXPECT_FALSE(frm->UndoBtn->isEnabled());
    EXPECT_FALSE(frm->RedoBtn->isEnabled());
    // Loading the initial text must not count as an edit, or a freshly opened window would look
    // changed.
    EXPECT_FALSE(frm->Edit1->isModified());
    // The whole text is selected when the window opens.
    EXPECT_EQ(frm->Edit1->selectedText(), QLatin1String("start"));
    // Typing replaces the selected text, so the result is "ab" and not "startab".
    QTest::keyClicks(frm->Edit1, QStringLiteral("ab"));
    EXPECT_EQ(frm->Edit1->text(), QLatin1String("ab"));
    EXPECT_TRUE(frm->UndoBtn->isEnabled());
    // Clearing goes through the editor's history as well, which is what allows Undo to bring the
    // text back.
    clickButton(frm->ClearBtn);
    EXPECT_EQ(frm->Edit1->text(), QString());
    EXPECT_FALSE(frm->OKBtn->isEnabled());
    clickButton(frm->UndoBtn);
    EXPECT_EQ(frm->Edit1->text(), QLatin1String("ab"));
    EXPECT_TRUE(frm->RedoBtn->isEnabled());
    clickButton(frm->RedoBtn);
    EXPECT_EQ(frm->Edit1->text(), QString());
    // The first undo takes back the clearing, and the others go back past the typing to the
    // initial text. There Undo becomes disabled, so the user cannot step behind what the window
    // was given.
    clickButton(frm->UndoBtn);
    clickButton(frm->UndoBtn);
    clickButton(frm->UndoBtn);
    // The history starts with the text the window was given.
    EXPECT_EQ(frm->Edit1->text(), QLatin1String("start"));
    EXPECT_FALSE(frm->UndoBtn->isEnabled());
}

TEST_F(ExpressionBuilderGui, ReadOnlyBuilderHidesTheLowerPaneAndShowsButtonFace)
{
    TExprFrm *frm = open(QStringLiteral("1 + 2"), etyReport, nullptr, rdstDB, true);
    EXPECT_TRUE(frm->Edit1->isReadOnly());
    // The casts give the different widget classes one common type, which the braced list needs for
    // the loop variable.
    for (QWidget *hidden : {static_cast<QWidget *>(frm->PnlItems), static_cast<QWidget *>(frm->Splitter1),
                            static_cast<QWidget *>(frm->UndoBtn), static_cast<QWidget *>(frm->RedoBtn),
                            static_cast<QWidget *>(frm->ClearBtn)})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    for (QWidget *shown : {static_cast<QWidget *>(frm->OpenBtn), static_cast<QWidget *>(frm->SaveBtn),
                           static_cast<QWidget *>(frm->OKBtn), static_cast<QWidget *>(frm->CancelBtn),
                           static_cast<QWidget *>(frm->HelpBtn)})
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    // The editor fills the pane above the buttons.
    EXPECT_GT(frm->Edit1->height(), frm->height() - 41 - 29 - 10);
    const QImage image = grabImage(frm->Edit1);
    const QColor face = frm->palette().color(QPalette::Button);
    // The pixel is taken in the middle and 20 pixels above the bottom edge, far below the single
    // line of text, so it shows the background and not a letter.
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 20).rgb(), face.rgb());
    // The operator buttons go with the lower pane, and typing changes
    // nothing in a text that is only shown.
    EXPECT_FALSE(frm->OperatorButtons.first()->isVisible());
    QTest::keyClicks(frm->Edit1, QStringLiteral("+"));
    EXPECT_EQ(frm->Edit1->text(), QLatin1String("1 + 2"));
    keep(frm, QStringLiteral("read-only"));

    // The counter-check: an editable window must not have the button colour at the same place,
    // otherwise the comparison above would prove nothing.
    TExprFrm *normal = open(QStringLiteral("1 + 2"));
    const QImage paper = grabImage(normal->Edit1);
    EXPECT_NE(paper.pixelColor(paper.width() / 2, paper.height() - 20).rgb(), face.rgb());
}

TEST_F(ExpressionBuilderGui, WindowTextsAndCaption)
{
    TExprFrm *frm = open(QString());
    EXPECT_EQ(frm->windowTitle(), QLatin1String("Expression Builder"));
    const std::pair<QWidget *, const char *> hints[] = {{frm->OpenBtn, "Load..."},
                                                        {frm->SaveBtn, "Save..."},
                                                        {frm->UndoBtn, "Undo"},
                                                        {frm->RedoBtn, "Redo"},
                                                        {frm->ClearBtn, "Clear"}};
    // Compares the tool tip of each picture button, which carries no caption that could be checked
    // instead.
    for (const auto &[button, hint] : hints)
        EXPECT_EQ(button->toolTip(), QLatin1String(hint));
    EXPECT_EQ(frm->OKBtn->text(), QLatin1String("OK"));
    EXPECT_EQ(frm->CancelBtn->text(), QLatin1String("Cancel"));
    EXPECT_EQ(frm->HelpBtn->text(), QLatin1String("&Help"));
    EXPECT_EQ(frm->AddBtn->text(), QLatin1String("Add"));
    QStringList tabs;
    for (int i = 0; i < frm->Pages->count(); ++i)
        tabs << frm->Pages->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Functions", "Database fields", "SQL parameters", "Variables"}));
    QStringList operators;
    for (const TWZButton *button : frm->OperatorButtons)
        operators << button->text();
    // Joining the captions checks the number and order of the operator buttons in a single
    // comparison.
    EXPECT_EQ(operators.join(u' '), QLatin1String("+ - * / ^ ( ) > < >= <= = <> and or xor not div mod"));

    // A caption given replaces the window's own.
    QString text = QStringLiteral("1");
    QString caption;
    // runBuilder passes no caption, so the modal call is driven by hand here. The title is read
    // while the window is open, and closing it counts as a cancel.
    QTimer::singleShot(0, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            caption = modal->windowTitle();
            modal->close();
        }
    });
    QWidget owner;
    EXPECT_FALSE(ShowExpressionBuilder(text, etyReport, QStringLiteral("Expression"), &owner, false, nullptr, rdstDB,
                                       false, report.get()));
    EXPECT_EQ(caption, QLatin1String("Expression"));
    EXPECT_EQ(text, QLatin1String("1"));
}

TEST_F(ExpressionBuilderGui, HelpTopicFollowsTheTab)
{
    QList<QUrl> opened;
    // The opener takes the place of the real one and only records the address, so no browser is
    // started. Returning true reports the topic as opened.
    SetHelpOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    SetOnlineHelp(true);
    SetOnlineHelpBaseAddress(QStringLiteral("https://help.example.org/tabulix"));
    TExprFrm *frm = open(QString());
    // One topic per tab in page order. The field and parameter tabs share a topic, so the same
    // entry appears twice.
    const char *const topics[] = {"expression-functions", "report-expressions", "report-expressions",
                                  "property-on-print"};
    for (int tab = 0; tab < 4; ++tab) {
        frm->Pages->setCurrentIndex(tab);
        QTest::keyClick(frm->Edit1, Qt::Key_F1);
        // Each key press must open exactly one topic: one address after the first tab, four after
        // the last.
        ASSERT_EQ(opened.size(), tab + 1);
        EXPECT_TRUE(opened.last().toString().contains(QLatin1String(topics[tab]))) << topics[tab];
    }
    // F1 with Ctrl also opens a help page, which makes the fifth address.
    QTest::keyClick(frm->Edit1, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(opened.size(), 5);
    // These settings outlive the test, and the opener refers to a local list, so all three are
    // reset before the function ends.
    SetHelpOpener({});
    SetOnlineHelp(false);
    SetOnlineHelpBaseAddress(QString());
}

TEST_F(ExpressionBuilderGui, PicturesOfEachTab)
{
    TSQLQuery *ds = openSQLite();
    ds->Open();
    // The text contains a call, a variable, strings, a comment in braces and a line comment, so
    // the pictures show the highlighting of each.
    TExprFrm *frm = open(QStringLiteral("iif(VARIABLES.total > 1, 'many', 'one') { a note }\n// the end"), etyReport,
                         ds);
    const char *const names[] = {"tab-functions", "tab-database-fields", "tab-sql-parameters", "tab-variables"};
    for (int tab = 0; tab < 4; ++tab) {
        frm->Pages->setCurrentIndex(tab);
        const QString path = keep(frm, QString::fromLatin1(names[tab]));
        EXPECT_TRUE(QFile::exists(path));
    }
    // The lower pane and the buttons lie inside the window at its first size.
    EXPECT_LE(frm->AddBtn->mapTo(frm, QPoint(frm->AddBtn->width(), 0)).x(), frm->width());
    EXPECT_GE(frm->OKBtn->mapTo(frm, QPoint()).x(), frm->width() / 2);
    // The button row is symmetrical: the gap to the right of Help equals the gap to the left of
    // Load.
    EXPECT_EQ(frm->width() - frm->HelpBtn->mapTo(frm, QPoint(frm->HelpBtn->width(), 0)).x(), frm->OpenBtn->x());
    EXPECT_EQ(frm->ItemList->width(), frm->PagesFrame->width() * 4 / 5);
    // Shrunk below a tall lower pane, the expression pane keeps its 120
    // pixels and the lower pane gives way.
    frm->PnlItems->resize(frm->PnlItems->width(), 320);
    frm->resize(frm->minimumWidth(), frm->minimumHeight());
    QCoreApplication::processEvents();
    EXPECT_EQ(frm->PnlExpr->height(), 120);
    // The lower pane gets what is left after the splitter and the fixed 120 pixels. With a parent
    // 400 pixels high and a splitter of 5, that would be 275.
    EXPECT_EQ(frm->PnlItems->height(), frm->PnlExpr->parentWidget()->height() - frm->Splitter1->height() - 120);
    keep(frm, QStringLiteral("smallest"));
}

// Files: what Save writes is read back by Python; Load reads UTF-8 with and
// without a mark and ANSI text, and reports a file it cannot read.
class ExpressionBuilderInterop : public ExpressionBuilderGui {};

TEST_F(ExpressionBuilderInterop, SaveWritesUtf8AndLoadReadsEncodings)
{
    TWZOpenDialog openDialog;
    TWZSaveDialog saveDialog;
    // This filter belongs to another use of the shared dialog. It is set so that the test can show
    // that saving a text does not overwrite it.
    saveDialog.Filter = QStringLiteral("Templates|*.dtt");
    SetSharedFileDialogs({&openDialog, &saveDialog});
    QString answer;
    QList<FileRequest> requests;
    // Answers each file request with the current value of answer and records it, so no dialog
    // appears. The path is read by reference and must be set before the button is clicked.
    ScopedFileRequestHandler files([&](const FileRequest &request) -> std::optional<QString> {
        requests << request;
        return answer;
    });

    QDir().mkpath(home.path(QStringLiteral("texts")));
    // The text holds characters of one, two, three and four bytes in UTF-8 as well as a Windows
    // line end, so a loss in any of these lengths would show.
    const QString text = QString::fromUtf8(
        "iif(a > 1, '\xc3\xa9t\xc3\xa9 \xe2\x9c\x93', '\xf0\x9f\x98\x80')\r\n// two");
    TExprFrm *frm = open(text);
    answer = home.path(QStringLiteral("texts/saved.txt"));
    clickButton(frm->SaveBtn);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.last().kind, FileRequest::Save);
    EXPECT_EQ(requests.last().title, QLatin1String("Save Text"));
    EXPECT_EQ(requests.last().filter, QLatin1String("Text files (*.txt)|*.txt|All files (*.*)|*.*"));
    // The chosen folder becomes the folder of both dialogs; their own
    // settings stay.
    EXPECT_EQ(openDialog.InitialDir, home.path(QStringLiteral("texts")));
    EXPECT_EQ(saveDialog.InitialDir, home.path(QStringLiteral("texts")));
    EXPECT_EQ(saveDialog.Filter, QLatin1String("Templates|*.dtt"));

    // A separate program reads the raw bytes and decodes them strictly, so the writer is not
    // checked by the program's own reader. A byte order mark would appear as an extra code feff
    // and fail the comparison.
    const ProgramRun run = runWithTimeLimit(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys; t = open(sys.argv[1], 'rb').read().decode('utf-8', 'strict'); "
                        "print(' '.join('%x' % ord(c) for c in t))"),
         answer},
        30000);
    ASSERT_TRUE(run.succeeded()) << run.err.toStdString();
    QStringList codes;
    // Converting to full code points makes a character outside the basic plane count once, as it
    // does in Python, and not as two surrogates.
    for (const uint c : text.toUcs4())
        codes << QString::number(c, 16);
    EXPECT_EQ(QString::fromLatin1(run.out).trimmed(), codes.join(u' '));

    struct Case {
        const char *name;
        QByteArray bytes;
        QString expected;
    };
    // The same accented letter arrives as plain UTF-8, as UTF-8 with a mark, and as the single
    // byte e9, which is not valid UTF-8 before a quote and so must be read as ANSI. The UTF-16
    // sample needs its length of 8 spelled out because it contains zero bytes. Its literal is
    // split because "\xfe" would otherwise take in the following "a", and "\0" the following "1".
    const Case cases[] = {
        {"plain.txt", QByteArray("upper('\xc3\xa9')"), QString::fromUtf8("upper('\xc3\xa9')")},
        {"marked.txt", QByteArray("\xef\xbb\xbfupper('\xc3\xa9')"), QString::fromUtf8("upper('\xc3\xa9')")},
        {"ansi.txt", QByteArray("upper('\xe9')"), QString::fromUtf8("upper('\xc3\xa9')")},
        {"utf16.txt",
         QByteArray("\xff\xfe"
                    "a\0+\0"
                    "1\0",
                    8),
         QStringLiteral("a+1")},
    };
    for (const Case &c : cases) {
        answer = home.path(QStringLiteral("texts/")) + QString::fromLatin1(c.name);
        QFile file(answer);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing writes out the buffered bytes before the program opens the same path.
        file.close();
        clickButton(frm->OpenBtn);
        EXPECT_EQ(frm->Edit1->text(), c.expected) << c.name;
        EXPECT_EQ(requests.last().kind, FileRequest::Open);
        EXPECT_EQ(requests.last().title, QLatin1String("Load Text"));
    }
    EXPECT_TRUE(prompts.isEmpty());
    // Loading is one step Undo takes back.
    clickButton(frm->UndoBtn);
    EXPECT_EQ(frm->Edit1->text(), QString::fromUtf8("upper('\xc3\xa9')"));

    answer = home.path(QStringLiteral("texts/missing.txt"));
    clickButton(frm->OpenBtn);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts.first().Message.startsWith(QLatin1String("Unable to load the file.\nMessage:\n\n")));
    // The message has to go on after the fixed heading, so the user also learns the reason.
    EXPECT_GT(prompts.first().Message.size(), QStringLiteral("Unable to load the file.\nMessage:\n\n").size());
    EXPECT_EQ(prompts.first().Icon, MB_ICONSTOP);
    // A failed load must leave the text in the editor as it was.
    EXPECT_EQ(frm->Edit1->text(), QString::fromUtf8("upper('\xc3\xa9')"));

    // A file that cannot be written is reported and nothing is left behind.
    answer = home.path(QStringLiteral("no-such-folder/saved.txt"));
    clickButton(frm->SaveBtn);
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts.last().Message.startsWith(QLatin1String("Cannot write the file.")));
    EXPECT_FALSE(QFile::exists(answer));
}

TEST_F(ExpressionBuilderInterop, PlacementIsKeptAndMovedToTheMainWindowsMonitorOnce)
{
    // Replaces the real screens with a fixed pair, so the expected positions do not depend on the
    // machine.
    ScopedMonitors monitors(twoMonitors());
    QWidget main;
    main.setGeometry(100, 100, 600, 400);
    // Stored on the second monitor.
    WriteRegInteger(QStringLiteral("Placement"), QStringLiteral("ExprLeft"), 1200);
    WriteRegInteger(QStringLiteral("Placement"), QStringLiteral("ExprTop"), 100);
    WriteRegInteger(QStringLiteral("Placement"), QStringLiteral("ExprRight"), 1900);
    WriteRegInteger(QStringLiteral("Placement"), QStringLiteral("ExprBottom"), 650);
    {
        TExprFrm first(&main, report.get());
        // The first builder after the reset notices that its stored place is on a different
        // monitor from the main window and uses this default rectangle instead.
        EXPECT_EQ(first.geometry(), QRect(0, 0, 1024, 740));
    }
    // A window stores its place when it is destroyed, so the first one has replaced these values
    // and they must be written again.
    WriteRegInteger(QStringLiteral("Placement"), QStringLiteral("ExprLeft"), 1200);
    WriteRegInteger(QStringLiteral("Placement"), QStringLiteral("ExprTop"), 100);
    WriteRegInteger(QStringLiteral("Placement"), QStringLiteral("ExprRight"), 1900);
    WriteRegInteger(QStringLiteral("Placement"), QStringLiteral("ExprBottom"), 650);
    {
        TExprFrm later(&main, report.get());
        // The check has been used up, so the same stored place on the second monitor is now taken
        // as it is.
        EXPECT_EQ(later.geometry(), QRect(1200, 100, 700, 550));
        later.setGeometry(QRect(210, 120, 640, 500));
    }
    // Reads the settings with an independent parser, after the block has destroyed the window and
    // its place has been stored.
    const ProgramRun run = runWithTimeLimit(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import configparser, sys; c = configparser.ConfigParser(); c.read(sys.argv[1]); "
                        "p = c['Placement']; "
                        "print(p['ExprLeft'], p['ExprTop'], p['ExprRight'], p['ExprBottom'], p['ExprMaximized'])"),
         SettingsStoreFile(AppEnvironment().MajorVersion)},
        30000);
    ASSERT_TRUE(run.succeeded()) << run.err.toStdString();
    // The stored right and bottom are left plus width and top plus height: 210 + 640 = 850 and 120
    // + 500 = 620. The final 0 means not maximized.
    EXPECT_EQ(QString::fromLatin1(run.out).trimmed().toLower(), QLatin1String("210 120 850 620 0"));
    {
        TExprFrm again(&main, report.get());
        EXPECT_EQ(again.geometry(), QRect(210, 120, 640, 500));
    }
}

// The same table on PostgreSQL: the types and sizes listed agree with what
// the server's own client describes.
class ExpressionBuilderDb : public ExpressionBuilderGui {};

TEST_F(ExpressionBuilderDb, PostgresFieldsAgreeWithTheCatalogue)
{
    TABULIX_REQUIRE_SERVICE(pg, Service::PostgreSQL);
    // A table left over from an interrupted run is dropped first, so that creating it cannot fail
    // on an existing name.
    ASSERT_TRUE(runClient(Service::PostgreSQL, pg,
                          QStringLiteral("DROP TABLE IF EXISTS expr_items; CREATE TABLE expr_items (id integer, "
                                         "name varchar(40), price double precision, sold date, note text, pic bytea);"))
                    .ok());
    connection = std::make_unique<TSQLConnection>();
    openServerConnection(Service::PostgreSQL, pg, *connection);
    query = std::make_unique<TSQLQuery>();
    query->SetConnection(connection.get());
    query->SetSQL(QStringLiteral("SELECT * FROM expr_items"));
    query->Open();
    TExprFrm *frm = open(QString(), etyReport, query.get());
    frm->Pages->setCurrentIndex(etFields);
    const QStringList items = frm->Items();

    // Ordering by column position makes the rows match the order of SELECT *, so both lists can be
    // compared by index. Columns without a length limit report 0.
    const QStringList described = clientRows(
        Service::PostgreSQL, pg,
        QStringLiteral("SELECT column_name, data_type, coalesce(character_maximum_length, 0) FROM "
                       "information_schema.columns WHERE table_name = 'expr_items' ORDER BY ordinal_position"));
    ASSERT_EQ(described.size(), items.size());
    // Maps the server's type names to those the builder shows. The integer column is Integer here,
    // whereas the SQLite table gives LargeInt for its id.
    const QMap<QString, QString> typeNames{{"integer", "Integer"},        {"character varying", "WideString"},
                                           {"double precision", "Float"}, {"date", "Date"},
                                           {"text", "WideMemo"},          {"bytea", "Blob"}};
    for (int i = 0; i < described.size(); ++i) {
        const QStringList parts = described.at(i).split(u'|');
        ASSERT_EQ(parts.size(), 3) << described.at(i).toStdString();
        const QString name = parts.at(0).trimmed();
        const QString type = parts.at(1).trimmed();
        const int size = parts.at(2).trimmed().toInt();
        // A type without a mapping stops the test here, instead of being compared with an empty
        // type name.
        ASSERT_TRUE(typeNames.contains(type)) << type.toStdString();
        QString expected = name + " : " + typeNames.value(type);
        // Only the varchar column has a length in this table, which gives "name : WideString(40)";
        // the others stay without brackets.
        if (size > 0)
            expected += QStringLiteral("(%1)").arg(size);
        EXPECT_EQ(items.at(i), expected);
    }
    keep(frm, QStringLiteral("postgres-fields"));
    // The query is released before the table is dropped, since an open statement could hold a lock
    // that DROP TABLE from another session would wait for.
    query.reset();
    runClient(Service::PostgreSQL, pg, QStringLiteral("DROP TABLE IF EXISTS expr_items;"));
}

} // namespace
} // namespace tabulix::test
