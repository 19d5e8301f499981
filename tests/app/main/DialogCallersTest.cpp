// The main window opening the data-source dialogs where it asks: the key
// values of a report file dropped on a repository kept in a database table,
// asked again after a key the table holds already, and the schema of a
// text table that has none.
#include "app/dialogs/ImportFields.h"
#include "app/dialogs/OpenFrm.h"
#include "app/dialogs/TextFileSch.h"
#include "app/main/MainDataPanel.h"
#include "app/main/MainDataSheet.h"
#include "app/main/Unit1.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzButtonGroup.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzListBox.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QtEndian>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Each test builds a real TForm1, hands whenShown a callback that works the expected dialog with
// mouse and keyboard, and only then performs the action that opens that dialog. The callback
// therefore has to be registered before the click or call that needs it, and results are checked
// after that action has returned. The fixture supplies the shared state: a home folder for files,
// the answer given to message prompts and the list of prompts seen. Stored results are compared
// with what the sqlite3 program, Python or a parsed file says, so the application is not checked
// only against itself.
class DialogCallersGui : public DialogGuiTest {};

// Runs the statements in a separate sqlite3 process, so the stored data is read without the
// application's own data access. With -bail the first failing statement ends the run. A failure is
// recorded with EXPECT because ASSERT cannot be used in a function that returns a value; whatever
// was printed is still returned, without surrounding white space.
QString sqlite(const QString &database, const QString &sql)
{
    const ProgramRun run = runWithTimeLimit("sqlite3", {"-bail", database}, 60000, sql.toUtf8());
    EXPECT_TRUE(run.succeeded()) << run.err.toStdString();
    return QString::fromUtf8(run.out).trimmed();
}

// The data-source button, with a table file chosen in the dialog under a name.
void chooseTableFile(TForm1 &form, const QString &file, const QString &name)
{
    // The callback is only registered here; it runs once the click at the end of this function has
    // brought up the dialog.
    whenShown<TOpenFrm>([&](TOpenFrm *dialog) {
        // The click lands 6 pixels from the left edge at half height, so it does not depend on how
        // wide the button is laid out.
        QTest::mouseClick(dialog->FileBtn, Qt::LeftButton, {}, QPoint(6, dialog->FileBtn->height() / 2));
        typeInto(dialog->FileCombo, file);
        typeInto(dialog->CmbAlias, name);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    // The button is found by its object name below the combo's parent widget. If that name
    // changes, findChild returns null and there is nothing to click.
    QTest::mouseClick(form.DataPanel().Controls().DSCombo->parentWidget()->findChild<QWidget *>("DSComboBtn"),
                      Qt::LeftButton);
}

} // namespace

TEST_F(DialogCallersGui, ADroppedReportIsAddedUnderTheAnsweredKeys)
{
    const QString database = home.path("store.sqlite");
    // The UNIQUE constraint over Dept and No makes a second record with the same pair fail; the
    // first answer below depends on that.
    ASSERT_TRUE(createSQLiteTable(database, "CREATE TABLE reports (Dept VARCHAR(20), No INTEGER, Notes TEXT, "
                                            "Picture BLOB, REPORT BLOB, UNIQUE (Dept, No))"));
    // This row supplies the clash. Its REPORT stays NULL, which also makes it the record that must
    // not appear in the grid.
    sqlite(database, "INSERT INTO reports (Dept, No) VALUES ('Sales', 1);");
    const QString report = home.path("monthly.dtt");
    {
        // The inner scope destroys the scratch report before the main window exists, leaving only
        // the saved file to be dropped.
        TWZReport scratch;
        // The description is the text looked for later in the grid row of the imported report.
        scratch.ReportOptions()->SetDescription("Monthly");
        scratch.SaveToFile(report);
    }
    TForm1 form;
    addStoredRepository(*form.DBConnectionInfoList(), *form.ReportRepositoryList(), database, "Dept;No");
    ASSERT_TRUE(form.SetRepository("Stored"));

    // The first answer names a record the table holds: the repository
    // refuses it and the dialog comes back with what was typed.
    int shown = 0;
    // A named std::function is used because the callback has to register itself again for the
    // second dialog, which a plain lambda cannot do by name. It hides the fixture's answer within
    // this test, and it uses shown, report and itself by reference, so they must outlive the drop.
    std::function<void(TfrmFields *)> answer = [&](TfrmFields *dialog) {
        ++shown;
        EXPECT_EQ(dialog->windowTitle(), "Import Report");
        EXPECT_EQ(dialog->FileEdit->text(), report);
        if (shown == 1) {
            // Cells are addressed column first: column 1 holds the values, with Dept in row 1, No
            // in row 2 and Notes in row 3.
            typeIntoCell(dialog->Grid, 1, 1, "Sales");
            typeIntoCell(dialog->Grid, 1, 2, "1");
            // The handler for the second dialog is registered before OK is clicked, because that
            // click leads to the refusal and the reopening.
            whenShown<TfrmFields>(answer);
        } else {
            EXPECT_EQ(dialog->Grid->Cells(1, 1), "Sales");
            EXPECT_EQ(dialog->Grid->Cells(1, 2), "1");
            // Changing Dept alone is enough: No stays 1, but the pair is now new. The ampersand,
            // quotes and semicolon check that the value reaches the table unaltered, although a
            // semicolon also separates the names in the key list "Dept;No".
            typeIntoCell(dialog->Grid, 1, 1, "R&D \"x\"; y");
            typeIntoCell(dialog->Grid, 1, 3, "kept");
        }
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    };
    whenShown<TfrmFields>(answer);
    form.GridDropFiles(0, 0, {report});
    // Two showings mean one refused answer and one accepted. A third would mean that the new key
    // was refused as well.
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "WZR-11003: A record with such key field values already exists.");
    // The record without a report is not listed; the new one is.
    ASSERT_EQ(form.Grid->RowCount(), 2);
    EXPECT_TRUE(form.Grid->Rows(1).contains("Monthly")) << form.Grid->Rows(1).join(" / ").toStdString();
    TwzReportRepositoryList &list = *form.ReportRepositoryList();
    // This comes before the query below, in which another process opens the same database file.
    list.GetItem(list.IndexOfName("Stored"))->CheckFreeDbObj();
    // Joining with NULL gives NULL in SQL, so ifnull keeps the seeded row's empty Notes from
    // wiping out its whole line. IS NOT NULL prints 0 or 1: the seeded row gives "Sales|1||0" and
    // the imported one ends in "|1|kept|1". Ordering by rowid puts the seeded row first.
    EXPECT_EQ(sqlite(database, "SELECT Dept || '|' || No || '|' || ifnull(Notes, '') || '|' || (REPORT IS NOT NULL) "
                               "FROM reports ORDER BY rowid;"),
              "Sales|1||0\nR&D \"x\"; y|1|kept|1");
}

TEST_F(DialogCallersGui, TheOfferOfASchemaOpensTheEditor)
{
    const QString folder = home.path("texts");
    QDir().mkpath(folder);
    QFile people(folder + "/people.csv");
    ASSERT_TRUE(people.open(QIODevice::WriteOnly));
    people.write("ID,NAME\r\n1,Ann\r\n");
    // Closing flushes the text to disk before the form looks at the file.
    people.close();
    const std::unique_ptr<TConnectionAttrs> ado = textAttrs(grwADO, folder);
    TForm1 form;

    // Cancel in the editor writes nothing.
    answer = IDYES;
    // The offer itself is answered with yes in both rounds, so the button pressed in the editor
    // decides whether a file is written.
    whenShown<TTextFileSchFrm>([](TTextFileSchFrm *editor) { QTest::mouseClick(editor->CancelBtn, Qt::LeftButton); });
    // The result is true even though the editor was cancelled, so true does not mean that a schema
    // now exists.
    EXPECT_TRUE(form.CheckCreateNewSchema(*ado, "people.csv", false));
    EXPECT_FALSE(QFile::exists(folder + "/Schema.ini"));

    whenShown<TTextFileSchFrm>([](TTextFileSchFrm *editor) {
        EXPECT_EQ(editor->windowTitle(), "people.csv / Schema");
        QTest::mouseClick(editor->OkBtn, Qt::LeftButton);
    });
    // The same call offers the schema again because the cancelled round left no Schema.ini behind.
    EXPECT_TRUE(form.CheckCreateNewSchema(*ado, "people.csv", false));
    // Schema.ini keeps one section per text file, named after the file, so the section for
    // people.csv is read.
    const QJsonObject section = readSchemaSection(folder + "/Schema.ini", "people.csv");
    EXPECT_EQ(section.value("Format").toString(), "CSVDelimited");
    // The first line of the file, ID,NAME, is taken as column names, which is why Col2 below is
    // called NAME.
    EXPECT_EQ(section.value("ColNameHeader").toString(), "True");
    EXPECT_EQ(section.value("Col2").toString(), "NAME Char Width 10");
}

TEST_F(DialogCallersGui, TheDataSourceButtonRegistersAndSelectsWhatTheDialogReturns)
{
    const QString table = home.path("orders.csv");
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("id,name\n1,a\n");
    file.close();
    TForm1 form;
    const TOpenDataSourceContext context = form.OpenDataSourceContext();
    // The pointers are compared: the dialog must work on the main window's own list, or a database
    // added there would not be found in the form afterwards.
    EXPECT_EQ(context.Databases, form.DBConnectionInfoList());
    // The conversion to bool only asks whether a callback is set; neither callback is called here.
    EXPECT_TRUE(bool(context.CheckConnect));
    EXPECT_TRUE(bool(context.GetConnectionParams));

    whenShown<TOpenFrm>([&](TOpenFrm *dialog) {
        EXPECT_EQ(dialog->OKBtn->text(), "OK");
        QTest::mouseClick(dialog->FileBtn, Qt::LeftButton, {}, QPoint(6, dialog->FileBtn->height() / 2));
        typeInto(dialog->FileCombo, table);
        typeInto(dialog->CmbAlias, "Orders table");
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(form.DataPanel().Controls().DSCombo->parentWidget()->findChild<QWidget *>("DSComboBtn"),
                      Qt::LeftButton);
    const int index = form.DBConnectionInfoList()->IndexOfName("Orders table");
    // ASSERT stops the test here if the name was not registered, since GetItem below needs a valid
    // index.
    ASSERT_GE(index, 0);
    const TConnectionAttrs *attrs = form.DBConnectionInfoList()->GetItem(index)->ConnectionAttrs();
    // A single file was chosen, yet the registered database is its folder: orders.csv counts as a
    // table within it.
    EXPECT_EQ(attrs->DBKind(), dntFolder);
    // The dialog's text is meant for the editor, not for the registered database.
    EXPECT_EQ(attrs->GetParamValue(cprTableNames), "");
    EXPECT_EQ(form.DataPanel().Controls().DSCombo->currentText(), "Orders table");
}

TEST_F(DialogCallersGui, TheDialogsTextForTheEditorIsLoadedWithoutBookmarksAndTheEditorFocused)
{
    const QString folder = oneTemplateFolder(home, "Panel");
    const QString table = home.path("orders.csv");
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("id,name\n1,a\n");
    file.close();
    TForm1 form;
    form.ChangeDir(folder, "Reports", "Report files");
    // The window must be active, because the focus check at the end means nothing in an inactive
    // one.
    showActive(&form);
    form.SetDesignTab(TDesignTab::DataSource);
    // The old text has two lines and the new text one, so both a line that remains and a line that
    // disappears carry a marker before the change.
    form.DSMemo->setText("select 1\nfrom old");
    form.DSMemo->markerAdd(1, 0);
    form.DSMemo->markerAdd(0, 3);
    // Focus starts in the grid, so finding it in the editor later shows that the dialog's result
    // moved it.
    form.Grid->setFocus();

    chooseTableFile(form, table, "Orders table");
    // Events still queued after the click are handled before text and focus are examined.
    QCoreApplication::processEvents();
    EXPECT_EQ(form.DataPanel().Controls().DSCombo->currentText(), "Orders table");
    // Only the file name is loaded, without its path, because the connection already points to the
    // folder.
    EXPECT_EQ(form.DSMemo->text(), "orders.csv");
    for (int line = 0; line < form.DSMemo->lines(); ++line)
        EXPECT_EQ(form.DSMemo->markersAtLine(line), 0u) << line;
    // The focus may sit on a child widget of the editor, so an ancestor of the focused widget is
    // accepted too.
    EXPECT_TRUE(form.DSMemo->hasFocus() || form.DSMemo->isAncestorOf(QApplication::focusWidget()));
    EXPECT_TRUE(form.DataPanel().DSMemoModified());
}

// The panel's data-source button on a report whose database is registered.
class DataSourceDialogGui : public DialogCallersGui {
protected:
    // The window is shown and the data-source tab selected before any click, so the controls used
    // by the tests are on screen.
    void openReport(TForm1 &form)
    {
        form.ChangeDir(oneTemplateFolder(home, "Panel"), "Reports", "Report files");
        showActive(&form);
        form.SetDesignTab(TDesignTab::DataSource);
    }
    static void clickDataSourceButton(TForm1 &form)
    {
        QTest::mouseClick(form.DataPanel().Controls().DSCombo->parentWidget()->findChild<QWidget *>("DSComboBtn"),
                          Qt::LeftButton);
    }
    static QString gridValue(const TOpenFrm &dialog, const QString &key)
    {
        for (int row = 0; row < dialog.grdConParams->RowCount(); ++row)
            if (dialog.grdConParams->Cells(0, row) == key)
                return dialog.grdConParams->Cells(1, row);
        return "<none>";
    }
    // Finds the row to type into by its key, so the tests do not depend on the order of the
    // parameters; -1 means the key is not there.
    static int gridRow(const TOpenFrm &dialog, const QString &key)
    {
        for (int row = 0; row < dialog.grdConParams->RowCount(); ++row)
            if (dialog.grdConParams->Cells(0, row) == key)
                return row;
        return -1;
    }
};

TEST_F(DataSourceDialogGui, TheDialogStartsOnTheReportsDatabaseAndSaysWhichFileIsMissing)
{
    const QString people = home.path("people.sqlite");
    ASSERT_TRUE(createSQLiteTable(people, "CREATE TABLE PEOPLE (ID INTEGER, NAME VARCHAR(20))"));
    // The remembered engine deliberately differs from the report's. If the dialog opens on
    // grwFireDAC, it took the engine from the selected database and not from this setting.
    MainSettings().LastDbEngine = "ADO";
    TForm1 form;
    openReport(form);
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    // This name is what the combo and the dialog's alias box are expected to show.
    attrs.SetParamValue(cprName, "People");
    attrs.SetParamValue(cprDatabase, people);
    form.DataPanel().SelectDB(attrs);
    ASSERT_EQ(form.DataPanel().Controls().DSCombo->currentText(), "People");

    const QString missing = home.path("gone/people.sqlite");
    // The flag proves that the callback ran. Without it the test would pass if no dialog ever
    // appeared.
    bool checked = false;
    whenShown<TOpenFrm>([&](TOpenFrm *dialog) {
        checked = true;
        EXPECT_EQ(dialog->SelectedDbEngine(), grwFireDAC);
        ASSERT_NE(dialog->LstDBType->currentItem(), nullptr);
        EXPECT_EQ(dialog->LstDBType->currentItem()->text(), "SQLite");
        EXPECT_EQ(gridValue(*dialog, "Database"), people);
        EXPECT_EQ(dialog->CmbAlias->currentText(), "People");
        EXPECT_TRUE(dialog->OKBtn->isEnabled());
        EXPECT_TRUE(dialog->StatusBar1->currentMessage().contains("FD interface"))
            << dialog->StatusBar1->currentMessage().toStdString();

        // A database file that is not there: Open stays disabled and the
        // dialog says why.
        typeIntoCell(dialog->grdConParams, 1, gridRow(*dialog, "Database"), missing);
        // Both buttons are checked straight after typing, so the file test has to follow the edit
        // itself and not wait for OK.
        EXPECT_FALSE(dialog->OKBtn->isEnabled());
        EXPECT_FALSE(dialog->CheckConnectBtn->isEnabled());
        EXPECT_EQ(dialog->StatusBar1->currentMessage(), "File " + missing + " does not exist.");
        keepArtefact(grabImage(dialog), "app", "open-data-source-missing-file");

        // Putting the existing path back must lift the block in the same dialog, without reopening
        // it.
        typeIntoCell(dialog->grdConParams, 1, gridRow(*dialog, "Database"), people);
        EXPECT_TRUE(dialog->OKBtn->isEnabled());
        EXPECT_TRUE(dialog->StatusBar1->currentMessage().contains("FD interface"));
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    clickDataSourceButton(form);
    EXPECT_TRUE(checked);
    // Cancelling must leave the selected database as it was.
    EXPECT_EQ(form.DataPanel().Controls().DSCombo->currentText(), "People");
}

TEST_F(DataSourceDialogGui, AConnectionStringWithADriverNotInstalledIsReportedOnceWithoutALogin)
{
    TForm1 form;
    openReport(form);
    QList<TPromptRequest> logins;
    QList<TPromptRequest> messages;
    // Requests are sorted by dialog: no value is returned for the data-source dialog, so the real
    // one opens, logins are counted and the rest is kept as messages. The first two logins would
    // get OK and the third Cancel, so repeated login requests come to an end instead of hanging
    // the test.
    TScopedPromptHandler handler([&](const TPromptRequest &request) -> std::optional<int> {
        if (request.Dialog == "OpenDataSource")
            return std::nullopt;
        if (request.Dialog == "Login") {
            logins << request;
            return logins.size() < 3 ? IDOK : IDCANCEL;
        }
        messages << request;
        return IDOK;
    });
    const QString connection = "Driver={Tabulix Absent Driver};Database=" + home.path("orders.db");
    bool tested = false;
    whenShown<TOpenFrm>([&](TOpenFrm *dialog) {
        // The position of an engine in Interfaces() is also the index of its button in the group.
        // indexOf gives -1 for an engine that is not offered, which the next line catches.
        const int ado = int(dialog->Interfaces().indexOf(grwADO));
        ASSERT_GE(ado, 0);
        QWidget *button = dialog->GrpInterface->Buttons(ado);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QTest::mouseClick(dialog->ConStringBtn, Qt::LeftButton, {}, QPoint(6, dialog->ConStringBtn->height() / 2));
        dialog->ConStringCombo->lineEdit()->setFocus();
        // The string is typed key by key, so the dialog reacts to it as it would to a user's
        // typing.
        QTest::keyClicks(dialog->ConStringCombo->lineEdit(), connection);
        // The driver box knows no such driver: the user picks the type.
        const int other = dialog->DrvCombo->findText("SQLite");
        ASSERT_GE(other, 0);
        chooseFromList(dialog->DrvCombo, other);
        ASSERT_TRUE(dialog->CheckConnectBtn->isEnabled()) << dialog->StatusBar1->currentMessage().toStdString();
        QTest::mouseClick(dialog->CheckConnectBtn, Qt::LeftButton);
        // Reached only when the checks above held and the connection test returned, because a
        // failed ASSERT leaves the lambda early.
        tested = true;
        // Back in the dialog, which is still open for another string.
        EXPECT_TRUE(dialog->isVisible());
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    clickDataSourceButton(form);
    EXPECT_TRUE(tested);
    EXPECT_TRUE(logins.isEmpty()) << logins.value(0).Message.toStdString();
    // Exactly one message is allowed: none would hide the failure, and two would report it twice.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].Message.startsWith("The ODBC driver \"Tabulix Absent Driver\" is not installed"))
        << messages[0].Message.toStdString();
}

namespace {

// A dBase III table of an integer, a text and a date column, text in the
// Windows-1252 page its header names.
void writeDbaseTable(const QString &file)
{
    struct Column {
        const char *name;
        char type;
        quint8 length;
    };
    const Column columns[] = {{"ID", 'N', 5}, {"NAME", 'C', 12}, {"BORN", 'D', 8}};
    // The second row has a letter outside ASCII, encoded as one Windows-1252 byte. The third has
    // an empty text and a date of eight blanks, which is how dBase stores a missing date.
    const QList<QList<QByteArray>> rows = {{"1", "Ann", "19800131"},
                                           {"22", "Zo\xeb", "20011224"},
                                           {"333", "", "        "}};
    QByteArray fields;
    // Starts at 1 for the deletion flag in front of each record: 1 + 5 + 12 + 8 = 26 bytes.
    int recordLength = 1;
    for (const Column &c : columns) {
        QByteArray d(32, '\0');
        // As many bytes are replaced as are inserted, so the descriptor stays 32 bytes long and
        // the rest of the name field remains zero.
        d.replace(0, int(qstrlen(c.name)), c.name);
        d[11] = c.type;
        d[16] = char(c.length);
        fields += d;
        recordLength += c.length;
    }
    QByteArray header(32, '\0');
    header[0] = 0x03;
    header[1] = char(124);
    header[2] = 1;
    header[3] = 1;
    // The multi-byte numbers in a dBase header are little-endian whatever the machine, hence the
    // explicit conversion.
    qToLittleEndian<quint32>(quint32(rows.size()), header.data() + 4);
    // The offset of the first record: 32 for the header, 3 * 32 for the descriptors and 1 for the
    // carriage return, 129 in all.
    qToLittleEndian<quint16>(quint16(32 + fields.size() + 1), header.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), header.data() + 10);
    header[29] = 0x57;
    QByteArray data = header + fields + '\r';
    for (const QList<QByteArray> &row : rows) {
        // A blank in the flag byte marks the record as not deleted; readers skip records flagged
        // with an asterisk.
        data += ' ';
        for (int i = 0; i < row.size(); ++i) {
            const int width = columns[i].length;
            // Numbers are padded on the left, texts and dates on the right, as dBase stores them.
            data += columns[i].type == 'N' ? row[i].rightJustified(width, ' ') : row[i].leftJustified(width, ' ');
        }
    }
    data += '\x1a';
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(data);
}

// The rows of a table file as python's csv module or dbfread reads them,
// every value as text (dates as yyyy-mm-dd, blanks empty).
QList<QStringList> rowsReadByPython(const QString &file)
{
    // The utf-8-sig encoding drops a byte order mark, which would otherwise stick to the first
    // column name, and [1:] removes the header line. JSON carries the rows back, so commas and
    // quotes inside values need no further handling.
    const char *script = R"(
import csv, json, sys
path = sys.argv[1]
rows = []
if path.endswith('.dbf'):
    from dbfread import DBF
    for r in DBF(path):
        rows.append(['' if v is None else (v.isoformat() if hasattr(v, 'isoformat') else str(v)) for v in r.values()])
else:
    with open(path, newline='', encoding='utf-8-sig') as f:
        rows = list(csv.reader(f))[1:]
print(json.dumps(rows))
)";
    const ProgramRun run = runWithTimeLimit("/usr/bin/python3", {"-c", script, file}, 60000);
    EXPECT_TRUE(run.succeeded()) << run.err.toStdString();
    QList<QStringList> rows;
    // If the script fails, its output does not parse and the list is empty; the caller's check of
    // the row count catches that.
    for (const QJsonValue &row : QJsonDocument::fromJson(run.out).array()) {
        QStringList values;
        for (const QJsonValue &v : row.toArray())
            values << v.toString();
        rows << values;
    }
    return rows;
}

// Walks from the first record to the end and leaves the dataset there. Dates are written as
// yyyy-mm-dd and nulls become empty text, to match rowsReadByPython.
QList<QStringList> rowsOf(TDataSet *dataset)
{
    QList<QStringList> rows;
    dataset->First();
    while (!dataset->Eof()) {
        QStringList values;
        for (int i = 0; i < dataset->FieldCount(); ++i) {
            const QVariant v = dataset->Fields(i)->AsVariant();
            values << (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString());
        }
        rows << values;
        dataset->Next();
    }
    return rows;
}

} // namespace

TEST_F(DataSourceDialogGui, AdoTextAndDbaseFoldersOpenTheirTablesInTheDataSheet)
{
    const QString texts = home.path("texts");
    const QString tables = home.path("tables");
    QDir().mkpath(texts);
    QDir().mkpath(tables);
    {
        QFile csv(texts + "/people.csv");
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        // The file starts with a byte order mark and holds a comma inside quotes, doubled quotes
        // that stand for Bo "B", a two-byte UTF-8 letter and a row with two empty values.
        csv.write("\xef\xbb\xbfID,NAME,CITY\r\n1,Ann,\"Bonn, Rhine\"\r\n2,\"Bo \"\"B\"\"\",K\xc3\xb6ln\r\n3,,\r\n");
    }
    writeDbaseTable(tables + "/people.dbf");
    TForm1 form;
    openReport(form);
    answer = IDNO; // no schema for the text table

    // The table is the name the combo lists, with the extension for text files and without it for
    // dBase; the file is what Python opens.
    const struct {
        const char *source;
        QString folder;
        const char *driver;
        const char *table;
        const char *file;
    } cases[] = {
        {"Text folder", texts, "Text (*.txt, *.csv)", "people.csv", "people.csv"},
        {"dBase folder", tables, "dBase (*.dbf)", "people", "people.dbf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        // Each round starts with the data sheet closed, so an open sheet later belongs to this
        // round's source.
        form.DataSheet().Close();
        bool chosen = false;
        whenShown<TOpenFrm>([&](TOpenFrm *dialog) {
            const int ado = int(dialog->Interfaces().indexOf(grwADO));
            ASSERT_GE(ado, 0);
            QWidget *button = dialog->GrpInterface->Buttons(ado);
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            QTest::mouseClick(dialog->FolderBtn, Qt::LeftButton, {}, QPoint(6, dialog->FolderBtn->height() / 2));
            typeInto(dialog->FolderCombo, c.folder);
            const int driver = dialog->DrvCombo->findText(c.driver);
            ASSERT_GE(driver, 0);
            chooseFromList(dialog->DrvCombo, driver);
            typeInto(dialog->CmbAlias, c.source);
            ASSERT_TRUE(dialog->OKBtn->isEnabled()) << dialog->StatusBar1->currentMessage().toStdString();
            chosen = true;
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
        clickDataSourceButton(form);
        ASSERT_TRUE(chosen);
        ASSERT_EQ(form.DataPanel().Controls().DSCombo->currentText(), c.source);

        // The table combo lists the folder's tables; the one picked opens
        // in the grid with the rows an independent reader sees.
        auto &controls = form.DataPanel().Controls();
        QTest::mouseClick(controls.RBtnTable, Qt::LeftButton, {}, QPoint(6, controls.RBtnTable->height() / 2));
        // The list is read as it first opens, connecting for the first
        // time; the table picked from it is the report's at once.
        controls.CmbTableName->showPopup();
        QAbstractItemView *list = controls.CmbTableName->view();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
        const int table = controls.CmbTableName->findText(c.table);
        ASSERT_GE(table, 0) << "tables: " << controls.CmbTableName->count();
        // A Qt combo box ignores mouse releases in its list for a double-click interval after
        // opening. Without this wait the click below could be swallowed and the list would stay
        // open.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QModelIndex row = list->model()->index(table, controls.CmbTableName->modelColumn());
        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // view itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
        ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }));
        EXPECT_EQ(controls.CmbTableName->currentText(), c.table);
        ASSERT_EQ(form.Report()->DataOptions()->DatasetText(), c.table);
        QTest::mouseClick(controls.OpenDSBtn, Qt::LeftButton);
        // Prompts seen so far are collected only to explain a failure if the sheet does not open.
        QStringList said;
        for (const TPromptRequest &p : std::as_const(prompts))
            said << p.Message;
        ASSERT_TRUE(form.DataSheet().IsOpen()) << said.join(" / ").toStdString() << " | table "
                                               << form.Report()->DataOptions()->DatasetText().toStdString();
        const QList<QStringList> expected = rowsReadByPython(QDir(c.folder).filePath(c.file));
        // Guards the comparison: two empty lists would be equal although nothing had been read.
        ASSERT_EQ(expected.size(), 3);
        EXPECT_EQ(rowsOf(form.DataSheet().DataSet()), expected);
        // The same button closes an open sheet, which leaves the query attempt below to start from
        // a closed one.
        QTest::mouseClick(controls.OpenDSBtn, Qt::LeftButton);
        EXPECT_FALSE(form.DataSheet().IsOpen());

        // SQL over the folder's tables is refused in one sentence.
        QStringList errors;
        // The replacement handler refers to the local list errors, so the previous one is put back
        // right after the click. No ASSERT stands between the two calls, because leaving early
        // would keep a handler that refers to a destroyed list.
        const TControlErrorHandler previous = SetControlErrorHandler(
            [&errors](const QString &message) { errors << message; });
        QTest::mouseClick(controls.RBtnQuery, Qt::LeftButton, {}, QPoint(6, controls.RBtnQuery->height() / 2));
        form.DSMemo->setText(QStringLiteral("select * from ") + c.table);
        // The panel is told of the new text explicitly before the button is pressed.
        form.DataPanel().DSChanged();
        QTest::mouseClick(controls.OpenDSBtn, Qt::LeftButton);
        SetControlErrorHandler(previous);
        EXPECT_FALSE(form.DataSheet().IsOpen());
        // Comparing the whole list demands exactly one error, with this wording, for both kinds of
        // folder.
        EXPECT_EQ(errors, QStringList{"SQL statements on dBase and text tables are not available on this system; "
                                      "open the table instead."});
        // Returns the panel to table mode before the next source is chosen.
        QTest::mouseClick(controls.RBtnTable, Qt::LeftButton, {}, QPoint(6, controls.RBtnTable->height() / 2));
    }
}
