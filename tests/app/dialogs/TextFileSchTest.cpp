// The text-file schema editor: what it proposes for delimited and
// fixed-length files, the field edits and the status they give, the count
// dialog, the alias-table interface's limits, and the schema it writes, read
// back by Python's configparser and by the text driver. The main window's
// offer to create a schema is tested with the main window.
#include "app/dialogs/TextFileSch.h"
#include "platform/data/DataSet.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataaccess/wzFileTables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Writes sample text files into one folder below the test's home. The schema files land in that
// same folder, so tests look for Schema.ini or the .sch file beside the data.
class TextFileSchGui : public DialogGuiTest {
protected:
    QString fixture(const QString &name, const QByteArray &bytes)
    {
        const QString folder = home.path("texts");
        QDir().mkpath(folder);
        const QString path = folder + "/" + name;
        QFile file(path);
        // EXPECT is used since the fatal ASSERT form needs a function that returns void. The bytes
        // go out unchanged, so line ends and a byte order mark reach the file as given, and the
        // QFile closes it on return, before the caller's editor reads it.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

QStringList names(const TwzColDefs &defs)
{
    QStringList result;
    for (int i = 0; i < defs.Count(); ++i)
        result << defs.Items(i)->Name();
    return result;
}

QList<int> sizes(const TwzColDefs &defs)
{
    QList<int> result;
    for (int i = 0; i < defs.Count(); ++i)
        result << defs.Items(i)->Size();
    return result;
}

QList<TFieldType> types(const TwzColDefs &defs)
{
    QList<TFieldType> result;
    for (int i = 0; i < defs.Count(); ++i)
        result << defs.Items(i)->DataType();
    return result;
}

// Answers the field-count dialog with a count typed over the box.
void answerCount(const QString &typed, int *started = nullptr, QStringList *texts = nullptr)
{
    // The action is kept until the dialog opens, so the text and the pointers are captured by
    // value; the variables behind the pointers must still exist then. A null pointer means that
    // the caller does not want that value.
    whenShown<TGetIntFrm>([typed, started, texts](TGetIntFrm *dialog) {
        if (started)
            *started = dialog->CountEdit->value();
        if (texts)
            *texts = {dialog->windowTitle(), dialog->LengthLabel->text(), dialog->RangeLabel->text()};
        // The spin box's inner line edit is emptied first. Typing then replaces the proposal, and
        // an empty argument leaves the box blank, which is a case of its own.
        auto *edit = dialog->CountEdit->findChild<QLineEdit *>();
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, typed);
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    });
}

// Types the size over the selected box, as one change.
void setSize(TTextFileSchFrm &editor, const QString &size)
{
    editor.FieldSizeEdit->selectAll();
    if (size.isEmpty())
        editor.FieldSizeEdit->del();
    else
        QTest::keyClicks(editor.FieldSizeEdit, size);
}

const QByteArray kSemicolons = "Title;Amount;Count\r\nAnn;12,5;3\r\nBob;7,25;\r\nCyd;1,5;4\r\n";
// Each record has 25 characters, in runs of 6, 6, 6 and 7, the sizes that four fields get.
const QByteArray kFixed = "AAAAAABBBBBBCCCCCCDDDDDDD\r\naaaaaabbbbbbccccccddddddd\r\n111111222222333333444444X\r\n";

} // namespace

TEST_F(TextFileSchGui, ProposesTheSeparatorAndTypesOfADelimitedFile)
{
    ScopedFormatSettings format;
    // The separators must be set before the editor is built, because it settles the field types
    // while reading the file. The point becomes the thousands separator so that the two differ.
    format->DecimalSeparator = ',';
    format->ThousandSeparator = '.';
    TTextFileSchFrm editor(fixture("sales.csv", kSemicolons), *textAttrs(grwADO));
    showActive(&editor);
    EXPECT_EQ(editor.windowTitle(), "sales.csv / Schema");
    EXPECT_TRUE(editor.SepBtn4->isChecked());
    EXPECT_EQ(editor.Grd->ColCount(), 3);
    EXPECT_EQ(editor.Grd->Rows(1), (QStringList{"Ann", "12,5", "3"}));
    EXPECT_EQ(names(editor.ColDefs()), (QStringList{"Title", "Amount", "Count"}));
    EXPECT_EQ(types(editor.ColDefs()), (QList<TFieldType>{ftString, ftFloat, ftString}))
        << "12,5 is a number here; an empty value is not";
    EXPECT_EQ(editor.FieldCountEdit->text(), "3");
    EXPECT_EQ(editor.FieldNameEdit->text(), "Title");
    EXPECT_EQ(editor.FieldTypeCombo->currentText(), "String");
    EXPECT_TRUE(editor.DelEdit->isEnabled());
    EXPECT_FALSE(editor.BtnFieldCount->isEnabled());
    QStringList offered;
    for (int i = 0; i < editor.FieldTypeCombo->count(); ++i)
        offered << editor.FieldTypeCombo->itemText(i);
    EXPECT_EQ(offered, (QStringList{"Boolean", "Date", "Float", "Integer", "String"}));
    keepArtefact(grabImage(&editor), "dialogs", "text-schema-delimited");

    // Without names in the first line the fields are numbered, unless the
    // user named one.
    clickIndicator(editor.ChkColTitles);
    EXPECT_EQ(names(editor.ColDefs()), (QStringList{"Field1", "Field2", "Field3"}));
    clickIndicator(editor.ChkColTitles);
    EXPECT_EQ(names(editor.ColDefs()), (QStringList{"Title", "Amount", "Count"}));
    // A name typed by the user changes what the check box does: the earlier click swapped in
    // Field1 to Field3, while after this edit the same click leaves Customer, Amount and Count.
    editor.FieldNameEdit->selectAll();
    QTest::keyClicks(editor.FieldNameEdit, "Customer");
    clickIndicator(editor.ChkColTitles);
    EXPECT_EQ(names(editor.ColDefs()), (QStringList{"Customer", "Amount", "Count"})) << "a typed name keeps the names";
}

TEST_F(TextFileSchGui, SizesAndOtherSeparators)
{
    // Under the point as decimal separator 12,5 is text.
    {
        TTextFileSchFrm editor(fixture("sales.csv", kSemicolons), *textAttrs(grwADO));
        EXPECT_EQ(types(editor.ColDefs()), (QList<TFieldType>{ftString, ftString, ftString}));
    }
    TTextFileSchFrm sized(fixture("sizes.csv", "ABCDEFGHIJKLMNOPQRST,B,C\r\n0123456789,01234567890,abcdefghij\r\n"),
                          *textAttrs(grwADO));
    EXPECT_TRUE(sized.SepBtn3->isChecked());
    // The longest texts of the three columns have 20, 11 and 10 characters and give sizes of 30,
    // 20 and 10. The 20 comes from the first line, so that line counts for the size as well.
    EXPECT_EQ(sizes(sized.ColDefs()), (QList<int>{30, 20, 10}));

    TTextFileSchFrm pipes(fixture("pipes.txt", "a|b|c\r\n1|2|3\r\n"), *textAttrs(grwADO));
    EXPECT_TRUE(pipes.SepBtn5->isChecked());
    EXPECT_EQ(pipes.SepEdit->text(), "|");
    EXPECT_EQ(pipes.GetSeparator(), '|');
    EXPECT_EQ(pipes.ColDefs().Count(), 3);

    // A quoted separator stays in its field.
    TTextFileSchFrm quoted(fixture("quoted.csv", "Name,Note\r\nAnn,\"a, b\"\r\n"), *textAttrs(grwADO));
    EXPECT_EQ(quoted.Grd->Rows(1), (QStringList{"Ann", "a, b"}));
}

TEST_F(TextFileSchGui, FixedLengthSizesAndTheirStatus)
{
    TTextFileSchFrm editor(fixture("fixed.txt", kFixed), *textAttrs(grwADO));
    showActive(&editor);
    int started = 0;
    QStringList texts;
    answerCount("4", &started, &texts);
    clickIndicator(editor.FixedBtn);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(texts, (QStringList{"Field Count", "Record length: 25", "Valid values are between 1 and 25"}));
    EXPECT_EQ(editor.GetSeparator(), 0);
    // 25 characters over 4 fields give 25 / 4 = 6 for each, and the remainder of 1 goes to the
    // last: 6, 6, 6, 7.
    EXPECT_EQ(sizes(editor.ColDefs()), (QList<int>{6, 6, 6, 7}));
    EXPECT_EQ(types(editor.ColDefs()), (QList<TFieldType>(4, ftString)));
    EXPECT_EQ(editor.Grd->Rows(2), (QStringList{"111111", "222222", "333333", "444444X"}));
    EXPECT_FALSE(editor.DelEdit->isEnabled());
    EXPECT_TRUE(editor.BtnFieldCount->isEnabled());
    keepArtefact(grabImage(&editor), "dialogs", "text-schema-fixed");

    // One size too many: red, OK off; back to the length: cleared; too few.
    setSize(editor, "8");
    // The first field goes from 6 to 8, so the sum is 8 + 6 + 6 + 7 = 27. Back at 6 it is 25
    // again, and with 4 it is 23. OK is enabled only in the middle case, where the sum equals the
    // record length.
    EXPECT_EQ(editor.StatusText(), "Total size of fields (27) exceeds the line length (25).");
    EXPECT_TRUE(editor.StatusError());
    EXPECT_FALSE(editor.OkBtn->isEnabled());
    const QImage red = grabImage(&editor);
    // The colour is looked for in the drawn picture: one pure red pixel inside the status panel is
    // enough, and the same count must be 0 once the error is gone.
    EXPECT_GT(countPixels(red, editor.StatusPanel0->geometry(), qRgb(255, 0, 0)), 0);
    setSize(editor, "6");
    EXPECT_TRUE(editor.StatusText().isEmpty());
    EXPECT_TRUE(editor.OkBtn->isEnabled());
    setSize(editor, "4");
    EXPECT_EQ(editor.StatusText(), "The record length (25) exceeds the total size of fields (23).");
    EXPECT_FALSE(editor.OkBtn->isEnabled());
    setSize(editor, "");
    EXPECT_EQ(editor.FieldSizeEdit->text(), "1") << "a blank size is one character";

    // A new count clears the message and its error.
    answerCount("30", &started);
    QTest::mouseClick(editor.BtnFieldCount, Qt::LeftButton);
    EXPECT_EQ(started, 4);
    // The typed 30 is above the record length, so it is limited to 25. Each field then gets 25 /
    // 25 = 1 character. The dialog had started at the current count, 4.
    EXPECT_EQ(editor.FieldCountEdit->text(), "25");
    EXPECT_EQ(sizes(editor.ColDefs()), QList<int>(25, 1));
    EXPECT_FALSE(editor.StatusError());
    EXPECT_TRUE(editor.OkBtn->isEnabled());
    const QImage green = grabImage(&editor);
    EXPECT_EQ(countPixels(green, editor.StatusPanel0->geometry(), qRgb(255, 0, 0)), 0);

    // An empty count gives one field.
    answerCount("");
    QTest::mouseClick(editor.BtnFieldCount, Qt::LeftButton);
    // The braces make a list with the single entry 25, one field as long as the record, while the
    // parentheses used above made 25 entries of 1.
    EXPECT_EQ(sizes(editor.ColDefs()), QList<int>{25});
}

TEST_F(TextFileSchGui, DraggingAFixedColumnSetsItsSize)
{
    TTextFileSchFrm editor(fixture("fixed.txt", kFixed), *textAttrs(grwADO));
    showActive(&editor);
    answerCount("4");
    clickIndicator(editor.FixedBtn);
    // A column is as wide as its size times the width of 'w', plus 4 pixels. The font in use is
    // measured because it may differ between machines, and the widths below are built from this
    // value.
    const int letter = QFontMetrics(editor.Grd->font()).horizontalAdvance('w');
    ASSERT_EQ(editor.Grd->ColWidths(1), 6 * letter + 4);
    struct Case {
        int width;
        int size;
    };
    // Reading a size from a width takes off the 4 pixels, divides by the letter width and rounds
    // to the nearest number. With a letter of 9 pixels the second width is 4 + 27 + 3 = 34, and 30
    // / 9 = 3.33 gives 3.
    QList<Case> cases{{4 + 9 * letter, 9}, {4 + 3 * letter + letter / 3, 3}};
    // An exact half exists only for an even letter width. With 8 pixels the widths are 48 and 56,
    // so 44 / 8 = 5.5 and 52 / 8 = 6.5, and both must give 6: halves go to the even number.
    if (letter % 2 == 0)
        cases << Case{4 + 5 * letter + letter / 2, 6} << Case{4 + 6 * letter + letter / 2, 6};
    // A drag of the column's right border by two letters.
    QWidget *view = editor.Grd->viewport();
    const QRect cell = editor.Grd->CellRect(1, 1);
    // left() + width() is the first pixel past the cell, and one more puts the press on the
    // border, where the column can be dragged, instead of inside the cell.
    const QPoint border(cell.left() + cell.width() + 1, cell.center().y());
    QTest::mousePress(view, Qt::LeftButton, {}, border);
    QTest::mouseMove(view, border + QPoint(2 * letter, 0));
    QTest::mouseRelease(view, Qt::LeftButton, {}, border + QPoint(2 * letter, 0));
    EXPECT_EQ(editor.Grd->ColWidths(1), 8 * letter + 4);
    EXPECT_EQ(editor.ColDefs().Items(1)->Size(), 8);
    EXPECT_EQ(editor.StatusText(), "Total size of fields (27) exceeds the line length (25).");

    for (const Case &c : cases) {
        editor.Grd->SetColWidths(1, c.width);
        EXPECT_EQ(editor.ColDefs().Items(1)->Size(), c.size) << c.width;
        EXPECT_EQ(editor.Grd->Col(), 1);
        EXPECT_EQ(editor.FieldSizeEdit->text(), QString::number(c.size));
    }
}

TEST_F(TextFileSchGui, RaggedLinesKeepTheirSeparator)
{
    TTextFileSchFrm editor(fixture("ragged.csv", "a;b\r\nccc;dd\r\n"), *textAttrs(grwADO));
    showActive(&editor);
    clickIndicator(editor.FixedBtn);
    // The lines have 3 and 6 characters, so there is no common record length. The refusal comes
    // before the count dialog, which is why no count answer is registered, and the choice goes
    // back to the semicolon.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "Input records have different lengths. The fixed-length format cannot be applied.");
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    EXPECT_TRUE(editor.SepBtn4->isChecked());
    EXPECT_EQ(editor.GetSeparator(), ';');
    EXPECT_EQ(editor.ColDefs().Count(), 2);
}

TEST_F(TextFileSchGui, RaggedLinesKeepASeparatorOfTheirOwn)
{
    TTextFileSchFrm editor(fixture("hashes.txt", "a#b#c\r\ndd#e#f\r\n"), *textAttrs(grwADO));
    showActive(&editor);
    clickIndicator(editor.SepBtn5);
    QTest::keyClicks(editor.SepEdit, "#");
    ASSERT_EQ(editor.ColDefs().Count(), 3);
    clickIndicator(editor.FixedBtn);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(editor.SepBtn5->isChecked());
    EXPECT_EQ(editor.GetSeparator(), '#');
    EXPECT_EQ(editor.ColDefs().Count(), 3) << "the fields stay as they were";
}

TEST_F(TextFileSchGui, StatusShowsTheMemoSelection)
{
    TTextFileSchFrm editor(fixture("sales.csv", kSemicolons), *textAttrs(grwADO));
    showActive(&editor);
    editor.Memo->setFocus();
    // Ctrl+Home sets the caret at the start of the text, and five steps to the right with Shift
    // select "Title", whose length the panel must show.
    QTest::keyClick(editor.Memo, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(editor.Memo, Qt::Key_Right, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(editor.StatusPanel1->text(), "Sel : 5");
    // The panel's text is drawn: dark pixels on the face.
    const QImage picture = grabImage(&editor);
    // Two pixels are cut from each side to leave the panel's frame out of the count, so that the
    // dark pixels found come from text.
    const QRect panel = editor.StatusPanel1->geometry().adjusted(2, 2, -2, -2);
    int dark = 0;
    for (int y = panel.top(); y <= panel.bottom(); ++y)
        for (int x = panel.left(); x <= panel.right(); ++x)
            dark += qGray(picture.pixel(x, y)) < 96;
    EXPECT_GT(dark, 10);
    editor.FieldNameEdit->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(editor.StatusPanel1->text().isEmpty());

    HelpRecorder help;
    QTest::keyClick(&editor, Qt::Key_F1);
    EXPECT_EQ(help.topics, QStringList{"creating-text-schema"});

    // A larger window keeps the buttons at its bottom right and gives the
    // room to the memo and the preview.
    const int gridHeight = editor.Grd->height();
    editor.resize(editor.width() + 160, editor.height() + 120);
    QApplication::processEvents();
    // right() is the last pixel inside the button, so a value of width - 9 leaves a gap of 8
    // pixels. The grid and the memo, at width - 16, are narrower than the window by twice that
    // gap.
    EXPECT_EQ(editor.HelpBtn->geometry().right(), editor.width() - 9);
    EXPECT_EQ(editor.OkBtn->y(), editor.HelpBtn->y());
    EXPECT_GT(editor.HelpBtn->y(), editor.height() - 70);
    EXPECT_EQ(editor.StatusPanel0->width(), editor.width() * 2 / 3);
    EXPECT_EQ(editor.Grd->width(), editor.width() - 16);
    EXPECT_GE(editor.Grd->height(), gridHeight);
    EXPECT_EQ(editor.Memo->width(), editor.width() - 16);
}

TEST_F(TextFileSchGui, AdoSchemaReadsBackThroughConfigParserAndTheDriver)
{
    ScopedFormatSettings format;
    format->DecimalSeparator = ',';
    format->ThousandSeparator = '.';
    const QString csv = fixture("sales.csv", kSemicolons);
    {
        TTextFileSchFrm editor(csv, *textAttrs(grwADO));
        editor.reject();
        EXPECT_FALSE(QFile::exists(home.path("texts/Schema.ini"))) << "Cancel writes nothing";
    }
    whenShown<TTextFileSchFrm>([](TTextFileSchFrm *editor) { QTest::mouseClick(editor->OkBtn, Qt::LeftButton); });
    ASSERT_TRUE(ShowTextFileSchemaEditor(csv, *textAttrs(grwADO), nullptr));
    const QJsonObject section = readSchemaSection(home.path("texts/Schema.ini"), "sales.csv");
    EXPECT_EQ(section.value("Format").toString(), "Delimited(;)");
    EXPECT_EQ(section.value("ColNameHeader").toString(), "True");
    EXPECT_EQ(section.value("DecimalSymbol").toString(), ",");
    EXPECT_TRUE(section.contains("Col3"));
    EXPECT_FALSE(section.contains("Col4"));

    // The table is created from the path of the data file alone; the schema just written beside it
    // tells how to read the fields. With the comma as DecimalSymbol, 12,5 comes back as 12.5.
    std::unique_ptr<TDataSet> table = CreateFileTable(csv);
    table->Open();
    ASSERT_EQ(table->FieldCount(), 3);
    EXPECT_EQ(table->Fields(0)->FieldName(), "Title");
    EXPECT_EQ(table->Fields(1)->DataType(), ftFloat);
    EXPECT_EQ(table->Fields(2)->DataType(), ftString);
    table->First();
    EXPECT_EQ(table->Fields(0)->AsString(), "Ann");
    EXPECT_DOUBLE_EQ(table->Fields(1)->AsFloat(), 12.5);
    table->Next();
    EXPECT_EQ(table->Fields(2)->AsString(), "");
}

TEST_F(TextFileSchGui, TabSeparatedUtf8IsReadInItsEncoding)
{
    const QString tsv = fixture("cities.txt", "\xEF\xBB\xBF" + QStringLiteral("Имя\tГород\r\nАнна\tКиев\r\n").toUtf8());
    whenShown<TTextFileSchFrm>([](TTextFileSchFrm *editor) {
        EXPECT_TRUE(editor->SepBtn1->isChecked());
        // The byte order mark at the head of the file must not show up in the memo or in the first
        // name. The memo's text has \n between the lines and no break after the last one.
        EXPECT_EQ(editor->Memo->toPlainText(), QStringLiteral("Имя\tГород\nАнна\tКиев"));
        EXPECT_EQ(editor->Grd->Rows(1), (QStringList{QStringLiteral("Анна"), QStringLiteral("Киев")}));
        EXPECT_EQ(names(editor->ColDefs()), (QStringList{QStringLiteral("Имя"), QStringLiteral("Город")}));
        QTest::mouseClick(editor->OkBtn, Qt::LeftButton);
    });
    ASSERT_TRUE(ShowTextFileSchemaEditor(tsv, *textAttrs(grwADO), nullptr));
    const QJsonObject section = readSchemaSection(home.path("texts/Schema.ini"), "cities.txt");
    EXPECT_EQ(section.value("Format").toString(), "TabDelimited");
    EXPECT_EQ(section.value("ColNameHeader").toString(), "True");
    // The names stay whole and the driver reads the file as UTF-8.
    EXPECT_EQ(section.value("CharacterSet").toString(), "65001");
    EXPECT_TRUE(section.value("Col2").toString().startsWith(QStringLiteral("Город ")))
        << section.value("Col2").toString().toStdString();
}

TEST_F(TextFileSchGui, AliasTableSchemaHasNoTitlesNorThousands)
{
    const QString csv = fixture("plain.csv", "1,Ann\r\n2,Bob\r\n");
    TTextFileSchFrm editor(csv, *textAttrs(grwBDE));
    showActive(&editor);
    EXPECT_FALSE(editor.ChkColTitles->isChecked());
    EXPECT_FALSE(editor.ThSepEdit->isVisible());
    EXPECT_EQ(editor.PreviewLabel->y(), editor.ThSepLabel->y()) << "the preview moves up into its place";
    QStringList offered;
    for (int i = 0; i < editor.FieldTypeCombo->count(); ++i)
        offered << editor.FieldTypeCombo->itemText(i);
    EXPECT_EQ(offered, (QStringList{"Boolean", "Float", "Integer", "LargeInt", "String"}));
    clickIndicator(editor.ChkColTitles);
    // The click is undone with a message, so the box ends unchecked and the fields keep their
    // numbered names.
    EXPECT_FALSE(editor.ChkColTitles->isChecked());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Message.startsWith("BDE schema does not support field names in the data file."));
    EXPECT_EQ(names(editor.ColDefs()), (QStringList{"Field1", "Field2"}));

    QTest::mouseClick(editor.OkBtn, Qt::LeftButton);
    EXPECT_FALSE(editor.isVisible());
    // Here the schema is a file named after the data file with the extension .sch, and its section
    // is the bare name without .csv. A shared Schema.ini must not appear.
    const QJsonObject section = readSchemaSection(home.path("texts/plain.sch"), "plain");
    EXPECT_EQ(section.value("FILETYPE").toString(), "VARYING");
    EXPECT_EQ(section.value("SEPARATOR").toString(), ",");
    // The first column holds just 1 and 2 and is still written as FLOAT, and the driver below
    // reads it back as ftFloat.
    EXPECT_TRUE(section.value("Field1").toString().startsWith("Field1,FLOAT"))
        << section.value("Field1").toString().toStdString();
    EXPECT_TRUE(section.value("Field2").toString().startsWith("Field2,CHAR"));
    EXPECT_FALSE(QFile::exists(home.path("texts/Schema.ini")));

    // The text driver reads the file by it.
    std::unique_ptr<TDataSet> table = CreateFileTable(csv);
    table->Open();
    ASSERT_EQ(table->FieldCount(), 2);
    EXPECT_EQ(table->Fields(0)->FieldName(), "Field1");
    EXPECT_EQ(table->Fields(0)->DataType(), ftFloat);
    EXPECT_EQ(table->Fields(1)->DataType(), ftString);
    EXPECT_EQ(table->RecordCount(), 2);
    table->First();
    EXPECT_EQ(table->Fields(1)->AsString(), "Ann");
}

TEST_F(TextFileSchGui, TheCountDialogHasItsHelp)
{
    HelpRecorder help;
    TGetIntFrm dialog(25, "creating-text-schema");
    showActive(&dialog);
    QTest::keyClick(&dialog, Qt::Key_F1);
    QTest::mouseClick(dialog.HelpBtn, Qt::LeftButton);
    EXPECT_EQ(help.topics, (QStringList{"creating-text-schema", "creating-text-schema"}));
    // The arrows stay inside the valid range.
    dialog.CountEdit->setValue(25);
    // A step at either end must neither leave the range nor wrap round to the other end.
    dialog.CountEdit->stepUp();
    EXPECT_EQ(dialog.CountEdit->value(), 25);
    dialog.CountEdit->setValue(1);
    dialog.CountEdit->stepDown();
    EXPECT_EQ(dialog.CountEdit->value(), 1);
    keepArtefact(grabImage(&dialog), "dialogs", "field-count");
}

TEST_F(TextFileSchGui, ANameTheSchemaCannotHoldIsRefused)
{
    // The bracket would end an INI section name early, and the section is named after the file, so
    // this name cannot be written. The editor refuses with a message, stays open and leaves no
    // Schema.ini behind.
    const QString csv = fixture("odd]name.csv", "a,b\r\n1,2\r\n");
    TTextFileSchFrm editor(csv, *textAttrs(grwADO));
    showActive(&editor);
    QTest::mouseClick(editor.OkBtn, Qt::LeftButton);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Message.contains("odd]name.csv")) << prompts[0].Message.toStdString();
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_FALSE(QFile::exists(home.path("texts/Schema.ini")));
}
