/*
 * Checks how report templates are saved and loaded, in the text form and in the binary form. The
 * fixture fills one report with objects of many kinds on the page and on several bands; the tests
 * save it, often change the saved text or bytes, and load the result into other reports. A fault
 * in a single object becomes a message in the loading list while the rest still loads, whereas a
 * broken binary structure raises an error. Further tests cover aborted loads, templates of an
 * older engine and the protection of connection passwords. Many expectations rest on the names,
 * order and number of the objects made in the setup.
 */
#include "ReportTestSupport.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/StreamForm.h"
#include "platform/os/Environment.h"
#include "platform/rtl/Encoding.h"
#include "tests/support/Mutation.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestSupport.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzShape.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Reads four bytes, lowest first, as the binary form stores its numbers: B5 0F 00 00 gives 0x0FB5
// = 4021. Going through uchar keeps bytes above 0x7F from turning negative. The offset is not
// checked, so four bytes must follow it.
qint32 intAt(const QByteArray &bytes, qsizetype offset)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + offset);
    return qint32(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
}

class TemplateFormatTest : public ReportTest {
protected:
    // Builds the template that the tests share. They count on its layout: Title and Logo on band
    // 1, Cell, Paid, Amount and Photo on band 4 in that order, and four objects on the page
    // itself. An object added here changes those lists. The report or the band given to each
    // constructor owns the object.
    void SetUp() override
    {
        ReportTest::SetUp();
        auto *page = new TWZTestBox(&report);
        page->SetName("PageBox");
        page->SetCaption("on the page");
        page->SetLeftMM(10);
        auto *title = new TWZTestBox(report.Bands[1]);
        title->SetName("Title");
        // Quotes also delimit strings in the text form, and the euro sign lies outside Latin-1, so
        // this caption shows whether both are encoded and read back properly.
        title->SetCaption("Sales 'Q1' \u20ac");
        title->SetFrame(wzFrameLeft | wzFrameBottom);
        auto *cell = new TWZTestBox(report.Bands[4]);
        cell->SetName("Cell");
        cell->SetHighlightCondition("dataset_field_val(1, 'a') > 2");
        report.Bands[4]->SetHeightMM(12.5f);
        auto *check = new TWZDBCheckbox(report.Bands[4]);
        check->SetName("Paid");
        check->SetConditionTrue("dataset_field_val(1, 'paid')");
        check->SetBackgroundColor("=iif(1 > 0, '#FF0000', '#00FF00')");
        auto *tick = new TWZCheckbox(report.Bands[7]);
        tick->SetChecked(true);
        auto *shape = new TWZShape(&report);
        shape->SetShape(2);
        shape->SetPenWidth(3);
        // Text objects of every kind, with the properties they keep apart
        // from a plain label.
        auto *heading = new TWZLabel(report.Bands[2]);
        heading->SetName("Heading");
        // A line break inside a value must not break the line structure of the text form.
        heading->SetText("Amount\r\nin \u20ac");
        heading->SetWordWrap(true);
        heading->SetTextAngle(90);
        heading->SetFontBold(true);
        heading->SetHighlightForegroundColor("#0000FF");
        auto *amount = new TWZDBText(report.Bands[4]);
        amount->SetName("Amount");
        amount->SetText("amount");
        amount->SetMask("#,##0.00");
        amount->SetHideZeros(true);
        auto *notes = new TWZFileText(report.Bands[7]);
        notes->SetName("Notes");
        notes->SetText("=report_param_val('notes')");
        auto *total = new TWZExpression(report.Bands[7]);
        total->SetName("Total");
        total->SetText("sum(dataset_field_val(1, 'amount'))");
        total->SetCalcType(2);
        total->SetMask("0.0");
        total->SetAlign(1);
        auto *stamp = new TWZExpression(&report);
        stamp->SetName("Stamp");
        stamp->SetText("page_number()");
        // Pictures of every kind, the embedded one with its bitmap.
        auto *logo = new TWZImage(report.Bands[1]);
        logo->SetName("Logo");
        // One red pixel in a plain picture gives the bitmap some content that differs from place
        // to place.
        QImage picture(6, 4, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.setPixel(1, 2, qRgb(255, 0, 0));
        logo->AssignPicture(&picture);
        logo->SetStretch(true);
        auto *photo = new TWZDBImage(report.Bands[4]);
        photo->SetName("Photo");
        photo->SetSource("photo");
        auto *scan = new TWZFileImage(report.Bands[7]);
        scan->SetName("Scan");
        scan->SetSource("=report_param_val('scan')");
        auto *icon = new TWZFileIcon(&report);
        icon->SetName("Icon");
        icon->SetSource("notes.txt");
        icon->SetIconIndex(1);
        report.ReportOptions()->SetDescription("Monthly");
        report.ReportOptions()->SetVariables({"TOTAL=0"});
        report.PageOptions()->SetLandscape(true);
        report.DataOptions()->SetDatasetText("select a from t");
    }
    // Lists the names in the order of ownership, so a comparison also checks the order in which
    // objects were loaded.
    QStringList objectNames(const TComponent *owner)
    {
        QStringList names;
        for (int i = 0; i < owner->ComponentCount(); ++i)
            names << owner->Components(i)->Name();
        return names;
    }

    // The order of these members matters: the directory must exist before the two variables take
    // its path, and the variables must be set before the report is built. The redirection keeps
    // the tests away from the user's own settings.
    QTemporaryDir dir;
    ScopedEnvironmentVariable home{QStringLiteral("HOME"), dir.path()};
    ScopedEnvironmentVariable config{QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config")};
    TWZReport report;
};

TEST_F(TemplateFormatTest, TextFormWrapsEveryObjectOnce)
{
    // Has none of the objects from the setup, so its text consists of the options and the bands
    // alone.
    TWZReport empty;
    const QString text = QString::fromLatin1(test::savedBytes(empty));
    const QStringList lines = text.split("\r\n");
    EXPECT_EQ(lines.first(), "object TWZReport");
    EXPECT_EQ(lines.at(1), "  object ReportOptions: TwzReportReportOptions");
    EXPECT_TRUE(text.contains("\r\n    EngineVersion = '4.0.2.1'\r\n"));
    EXPECT_TRUE(text.endsWith("  end\r\n\r\nend\r\n"));
    // Splitting leaves "  end", "", "end" and "" as the last four pieces. The bound stops after
    // the first of them, so the blank line and the closing "end" are not expected to be indented.
    for (int i = 1; i < lines.size() - 3; ++i)
        EXPECT_TRUE(lines[i].startsWith("  ")) << lines[i].toStdString();
    // One report, three option objects and thirteen bands: a report without contents still writes
    // all its bands.
    EXPECT_EQ(text.count("object "), 1 + 3 + 13);

    // Band objects follow their band, page objects come before the bands.
    const QString full = report.AsText();
    EXPECT_LT(full.indexOf("object PageBox: TWZTestBox"), full.indexOf("object PageHeaderBand: TWZBand"));
    EXPECT_LT(full.indexOf("object ReportTitleBand: TWZBand"), full.indexOf("object Title: TWZTestBox"));
    EXPECT_LT(full.indexOf("object Title: TWZTestBox"), full.indexOf("object ColumnHeaderBand: TWZBand"));
}

TEST_F(TemplateFormatTest, BinaryFormHeaderAndBlocks)
{
    report.ReportOptions()->SetFormat(rfBinary);
    const QByteArray bytes = test::savedBytes(report);
    // The version as one number: 4021 stands for 4.0.2.1.
    EXPECT_EQ(intAt(bytes, 0), 4021);
    // Strings are stored as a length and then their bytes. The name takes 8 to 16, the next length
    // stands at 17, and its 20 blanks fill 21 to 40.
    EXPECT_EQ(intAt(bytes, 4), 9);
    EXPECT_EQ(bytes.mid(8, 9), "TwzReport");
    EXPECT_EQ(intAt(bytes, 17), 20);
    EXPECT_EQ(bytes.mid(21, 20), QByteArray(20, ' '));
    // The number at 41 is a position counted from the start of the stream. It tells where the
    // block that begins at 45 ends, and there the count of page objects follows: the four from the
    // setup.
    const qint32 pageObjects = intAt(bytes, 41);
    EXPECT_EQ(intAt(bytes, pageObjects), 4);
    EXPECT_EQ(bytes.mid(45, 4), "TPF0");
}

TEST_F(TemplateFormatTest, BothFormsRoundTrip)
{
    const QString text = report.AsText();
    TWZReport copy;
    copy.SetAsText(text);
    // Faults in single objects do not raise an error but are collected here, so a round trip must
    // also find the list empty.
    EXPECT_TRUE(copy.LastLoadingErrros().isEmpty()) << copy.LastLoadingErrros().join('\n').toStdString();
    EXPECT_EQ(copy.AsText(), text);
    EXPECT_EQ(objectNames(copy.Bands[1]), (QStringList{"Title", "Logo"}));
    EXPECT_EQ(copy.FindComponentByName("Title")->property("Caption").toString(), "Sales 'Q1' \u20ac");
    EXPECT_FALSE(copy.Modified());

    report.ReportOptions()->SetFormat(rfBinary);
    const QByteArray binary = test::savedBytes(report);
    TWZReport fromBinary;
    test::loadBytes(fromBinary, binary);
    EXPECT_TRUE(fromBinary.LastLoadingErrros().isEmpty()) << fromBinary.LastLoadingErrros().join('\n').toStdString();
    // Saving what was loaded must give the same bytes, not merely the same values.
    EXPECT_EQ(test::savedBytes(fromBinary), binary);
    // Binary to text gives the properties the text form had.
    fromBinary.ReportOptions()->SetFormat(rfText);
    // Both reports get the same format, so that this option cannot be what makes the texts differ.
    copy.ReportOptions()->SetFormat(rfText);
    EXPECT_EQ(fromBinary.AsText(), copy.AsText());
}

TEST_F(TemplateFormatTest, FilesAreWrittenWholeAndRemembered)
{
    const QString file = dir.filePath("sales.dtt");
    // Set by hand, so that the check below shows the save clearing it.
    report.SetModified(true);
    report.SaveToFile(file);
    EXPECT_EQ(report.TemplateFileName(), file);
    EXPECT_FALSE(report.Modified());
    // Nothing but the template may lie there afterwards, so a helper file left behind by the save
    // would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sales.dtt"});

    TWZReport copy;
    copy.LoadFromFile(file);
    EXPECT_EQ(copy.TemplateFileName(), file);
    EXPECT_EQ(copy.ReportOptions()->Description(), "Monthly");
    // The error names the file, and the failed load leaves the report with the template name it
    // had before.
    EXPECT_TRUE(errorOf([&] { copy.LoadFromFile(dir.filePath("missing.dtt")); }).contains("missing.dtt"));
    EXPECT_EQ(copy.TemplateFileName(), file);
}

TEST_F(TemplateFormatTest, FailingObjectsAreNamedWithTheirTemplateLineAndTheRestLoads)
{
    QString text = report.AsText();
    const QString cell = "  object Cell: TWZTestBox\r\n";
    ASSERT_TRUE(text.contains(cell));
    // Adds a whole object of an unknown class before Cell and gives Cell a height out of range as
    // its first property.
    text.replace(cell, "  object Ghost: TWZNoSuchClass\r\n    Tag = 1\r\n  end\r\n" + cell + "    HeightMM = 1E9\r\n");
    text.replace("  object Title: TWZTestBox\r\n", "  object Title: TWZTestBox\r\n    Tag = 'text'\r\n");
    // The unknown band does not add a message to the expected list.
    text.replace("object SubGroup2TotalsBand: TWZBand", "object NoSuchBand: TWZBand");
    const QStringList lines = text.split("\r\n");
    // Counts lines from 1, as the messages do. The whole line must match, indentation included; a
    // text that is not found gives 0.
    const auto lineOf = [&](const QString &what) { return lines.indexOf(what) + 1; };

    TWZReport copy;
    copy.SetAsText(text);
    EXPECT_EQ(copy.LastLoadingErrros(),
              (QStringList{
                  QString("Error reading Title.Tag: Invalid property value on line %1").arg(lineOf("    Tag = 'text'")),
                  QString("Class TWZNoSuchClass not found on line %1").arg(lineOf("  object Ghost: TWZNoSuchClass")),
                  QString("Error reading Cell.HeightMM: HeightMM = 1e+09 is out of range on line %1")
                      .arg(lineOf("    HeightMM = 1E9")),
              }));
    // Everything else is there; the objects after an unknown band stay
    // with the band before it.
    EXPECT_EQ(objectNames(copy.Bands[4]), (QStringList{"Cell", "Paid", "Amount", "Photo"}));
    // This property is read after the bad height, so the failure cost Cell that one value and not
    // the rest of the object.
    EXPECT_EQ(copy.FindComponentByName("Cell")->HighlightCondition(), "dataset_field_val(1, 'a') > 2");
    EXPECT_EQ(objectNames(&copy).size(), 4);
    EXPECT_EQ(copy.ReportOptions()->Description(), "Monthly");
}

// An object whose class name is missing (here a flipped byte made its first
// letter a digit) is said so in words, with its name and line, never as a
// class of blank name.
TEST_F(TemplateFormatTest, AnObjectWithoutAClassNameIsNamed)
{
    QString text = report.AsText();
    const QString cell = "  object Cell: TWZTestBox\r\n";
    ASSERT_TRUE(text.contains(cell));
    // The nameless object is complete up to its "end", so skipping it must leave Cell as the first
    // object of the band.
    text.replace(cell, "  object Nameless: 4WZTestBox\r\n    Tag = 1\r\n  end\r\n" + cell);
    const QStringList lines = text.split("\r\n");
    TWZReport copy;
    copy.SetAsText(text);
    EXPECT_EQ(copy.LastLoadingErrros(), QStringList{QString("Object Nameless has no class name on line %1")
                                                        .arg(lines.indexOf("  object Nameless: 4WZTestBox") + 1)})
        << copy.LastLoadingErrros().join('|').toStdString();
    EXPECT_EQ(objectNames(copy.Bands[4]).first(), "Cell");
}

TEST_F(TemplateFormatTest, SettingsOnlyLoadingLeavesTheObjects)
{
    const QString text = report.AsText();
    TWZReport other;
    auto *kept = new TWZTestBox(other.Bands[4]);
    kept->SetName("Kept");
    // Must be set before loading: the settings are then taken over, the band keeps its own object,
    // and no page object of the template arrives.
    other.SetNonVisualOnly(true);
    other.SetAsText(text);
    EXPECT_EQ(other.ReportOptions()->Description(), "Monthly");
    EXPECT_TRUE(other.PageOptions()->Landscape());
    EXPECT_EQ(objectNames(other.Bands[4]), QStringList{"Kept"});
    EXPECT_TRUE(objectNames(&other).isEmpty());

    report.ReportOptions()->SetFormat(rfBinary);
    const QByteArray binary = test::savedBytes(report);
    TWZReport binaryOther;
    // The band owns the box, so the pointer is not kept; the count below is enough to show that it
    // stayed.
    new TWZTestBox(binaryOther.Bands[2]);
    binaryOther.SetNonVisualOnly(true);
    test::loadBytes(binaryOther, binary);
    EXPECT_EQ(binaryOther.ReportOptions()->Description(), "Monthly");
    EXPECT_EQ(binaryOther.Bands[2]->ComponentCount(), 1);
}

// A binary template with a band record among the page's objects, or among a
// band's: the stray band is named and left out, everything else loads, and
// no band made while reading outlives the report it was read into.
TEST_F(TemplateFormatTest, ABandAmongTheObjectsIsLeftOutAndFreed)
{
    // A band made with an owner counts among that owner's components and is saved like any other
    // object there, which puts the stray records into the template.
    auto *onPage = new TWZBand(&report);
    onPage->SetName("StrayPageBand");
    auto *inBand = new TWZBand(report.Bands[4]);
    inBand->SetName("StrayInnerBand");
    report.ReportOptions()->SetFormat(rfBinary);
    const QByteArray binary = test::savedBytes(report);
    // The expected lists come from the source report itself, less the stray bands: the pattern
    // lets through names that do not begin with "Stray".
    const QStringList pageObjects = objectNames(&report).filter(QRegularExpression("^(?!Stray)"));
    const QStringList bandObjects = objectNames(report.Bands[4]).filter(QRegularExpression("^(?!Stray)"));

    // Every band the reader makes by its class name is followed; the class
    // keeps its place in the registry.
    QList<QPointer<TComponent>> made;
    auto *registered = const_cast<TRegisteredClass *>(GetClass(QStringLiteral("TWZBand")));
    ASSERT_NE(registered, nullptr);
    // Puts the registered maker back however the test ends. The replacement refers to the local
    // list, so it must not stay in the registry; being declared after the list, the guard also
    // runs before the list is destroyed.
    const auto restore = qScopeGuard(
        [registered, create = registered->createComponent] { registered->createComponent = create; });
    registered->createComponent = [&made](TComponent *owner) -> TComponent * {
        auto *band = new TWZBand(owner);
        made << band;
        return band;
    };
    // The second load shows that the first one left nothing behind that changes the outcome.
    for (int load = 0; load < 2; ++load) {
        TWZReport copy;
        test::loadBytes(copy, binary);
        EXPECT_EQ(copy.LastLoadingErrros().join('\n').toStdString(),
                  "Band StrayPageBand stands among the objects of the page and was left out\n"
                  "Band StrayInnerBand stands among the objects of DataBand and was left out");
        EXPECT_EQ(objectNames(&copy).join(' ').toStdString(), pageObjects.join(' ').toStdString());
        EXPECT_EQ(objectNames(copy.Bands[4]).join(' ').toStdString(), bandObjects.join(' ').toStdString());
    }
    // Two loads with two stray bands each. The report's own bands are not made through the
    // registry, or the count would be higher.
    EXPECT_EQ(made.size(), 4);
    // A QPointer turns null when its object is destroyed, and each report went at the end of its
    // round. A band that is still there fails the check and is then deleted, so it does not leak
    // as well; deleting null does nothing.
    for (const QPointer<TComponent> &band : std::as_const(made)) {
        EXPECT_TRUE(band.isNull()) << band->Name().toStdString() << " outlived its report";
        delete band.data();
    }
}

TEST_F(TemplateFormatTest, NewerAndUnknownVersionsAbortWhenTheHostSaysSo)
{
    const QString text = report.AsText();
    struct Case {
        const char *version;
        const char *message;
    };
    // The handler is asked for the current version too and aborts the load each time. A null
    // message means that such an abort adds nothing to the list, yet band 4 must still stay empty.
    const Case cases[] = {{"5.0.0.0", "Abort: Report Version = 5.0.0.0"},
                          {"0.9.0.0", "Abort: Report version is unknown"},
                          {"4.0.2.1", nullptr}};
    for (const Case &c : cases) {
        TWZReport other;
        QString asked;
        other.OnBeforeLoad = [&](QObject *, const QString &version, bool &abort) {
            asked = version;
            abort = true;
        };
        QString versioned = text;
        versioned.replace("EngineVersion = '4.0.2.1'", QString("EngineVersion = '%1'").arg(c.version));
        other.SetAsText(versioned);
        EXPECT_EQ(asked, c.version);
        EXPECT_EQ(other.LastLoadingErrros(), c.message ? QStringList{c.message} : QStringList{});
        EXPECT_EQ(other.Bands[4]->ComponentCount(), 0) << c.version;
    }

    // The binary form tells its version by its code.
    report.ReportOptions()->SetFormat(rfBinary);
    QByteArray binary = test::savedBytes(report);
    // 5000 is 0x1388, stored with 88 first. The two upper bytes are already zero, as 4021 fits
    // into the lower two. The code is then reported as 5.0.0.0.
    binary[0] = char(0x88), binary[1] = char(0x13); // 5000
    TWZReport other;
    other.OnBeforeLoad = [](QObject *, const QString &, bool &abort) { abort = true; };
    test::loadBytes(other, binary);
    EXPECT_EQ(other.LastLoadingErrros(), QStringList{"Abort: Report Version = 5.0.0.0"});
}

TEST_F(TemplateFormatTest, DamagedStreamsFailCleanly)
{
    report.ReportOptions()->SetFormat(rfBinary);
    const QByteArray binary = test::savedBytes(report);
    const QString invalid = "WZR-00004: Invalid report structure.";
    TWZReport other;
    // Begins like the text form but ends after the first word.
    EXPECT_EQ(errorOf([&] { test::loadBytes(other, "object"); }), invalid);
    QByteArray code = binary;
    // 999 is 0x03E7, one less than the smallest code with a major version.
    code[0] = char(0xE7), code[1] = char(0x03); // 999
    EXPECT_EQ(errorOf([&] { test::loadBytes(other, code); }), invalid);
    QByteArray old = binary;
    old[0] = char(0xE8), old[1] = char(0x03); // 1000: major 1
    EXPECT_EQ(errorOf([&] { test::loadBytes(other, old); }), invalid);
    // An end position before its block, or a count the stream cannot hold.
    QByteArray backwards = binary;
    // The first block starts at 45, so an end position of 4 lies before it.
    backwards[41] = 4, backwards[42] = 0, backwards[43] = 0, backwards[44] = 0;
    EXPECT_EQ(errorOf([&] { test::loadBytes(other, backwards); }), invalid);
    QByteArray huge = binary;
    const qint32 count = intAt(binary, 41);
    // Sets the highest byte of the object count, which turns 4 into 0x7F000004, more than two
    // thousand million objects.
    huge[count + 3] = char(0x7F);
    EXPECT_EQ(errorOf([&] { test::loadBytes(other, huge); }), invalid);

    // Damaged variants of both forms: an error or loading messages, never a
    // crash or a hang.
    const QByteArray text = report.AsText().toLatin1();
    // The fixed seed produces the same variants on each run, so a failure can be repeated.
    QRandomGenerator random(28032);
    for (int i = 0; i < 1500; ++i) {
        // Odd rounds damage the binary form and even ones the text form, 750 of each.
        QByteArray bytes = mutated(i % 2 ? binary : text, random);
        TWZReport damaged;
        // The message is dropped on purpose: a variant may load or fail, as long as the call comes
        // back.
        errorOf([&] { test::loadBytes(damaged, bytes); });
    }
}

TEST_F(TemplateFormatTest, OlderTemplatesMoveTheirSettingsIntoTheOptions)
{
    // Hand-made templates of a 3.1 engine; the binary one was assembled
    // from the text one with the independent stream converter.
    const auto fixture = [](const char *name) {
        // EXPECT and not ASSERT, because the lambda returns a value and a fatal check needs a
        // function without one. A file that cannot be opened gives empty bytes, and the checks on
        // the loaded report then fail as well.
        QFile f(fixturePath(QStringLiteral("engine/") + QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return f.readAll();
    };
    // Both fixtures describe the same report, so one set of checks serves for either form.
    const auto expectUpgraded = [this](TWZReport &old) {
        EXPECT_TRUE(old.LastLoadingErrros().isEmpty()) << old.LastLoadingErrros().join('\n').toStdString();
        const TwzReportDataOptions &data = *old.DataOptions();
        EXPECT_EQ(data.DataSourceType(), rdstDB);
        EXPECT_EQ(data.ConnectionAttrs()->DBName(), "sales.db");
        EXPECT_EQ(data.DatasetText(), "select a from t");
        EXPECT_EQ(data.DatasetType(), rdstQuery);
        EXPECT_EQ(data.Filter(), "a > 1");
        EXPECT_TRUE(old.PageOptions()->Landscape());
        EXPECT_EQ(old.PageOptions()->ColumnCount(), 2);
        EXPECT_FLOAT_EQ(old.PageOptions()->LeftMarginMM(), 15);
        EXPECT_EQ(old.ReportOptions()->Description(), "Old one");
        EXPECT_EQ(old.ReportOptions()->Format(), rfBinary);
        EXPECT_EQ(old.ReportOptions()->GroupingExpression1(), "dataset_field_val(1, 'a')");
        // The old property is emptied once its value has moved into the connection attributes, so
        // the setting is held in one place.
        EXPECT_EQ(old.DBName(), "");
        EXPECT_TRUE(old.Bands[1]->LeftBorderVisible() && old.Bands[1]->TopBorderVisible());
        EXPECT_FALSE(old.Bands[1]->RightBorderVisible());
        EXPECT_EQ(objectNames(old.Bands[1]), QStringList{"Old"});
        const auto *box = dynamic_cast<const TWZLabel *>(old.FindComponentByName("Old"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Text(), "From 3.1");
        EXPECT_TRUE(box->RightBorderVisible() && box->BottomBorderVisible());
        EXPECT_FALSE(box->LeftBorderVisible());
    };

    TWZReport fromText;
    test::loadBytes(fromText, fixture("v3-template.dtt"));
    expectUpgraded(fromText);
    // The text form leaves the load unmarked, the binary one marks it.
    EXPECT_FALSE(fromText.Modified());

    TWZReport fromBinary;
    test::loadBytes(fromBinary, fixture("v3-template-binary.dtt"));
    expectUpgraded(fromBinary);
    EXPECT_TRUE(fromBinary.Modified());
}

TEST_F(TemplateFormatTest, OlderTextFileTemplatesKeepTheirFile)
{
    // An upgraded template over a text file next to it still reads that
    // file, line by line.
    QTemporaryDir dir;
    // The local directory hides the fixture's member of the same name; the template and its text
    // file both go here.
    ASSERT_TRUE(dir.isValid());
    QFile lines(dir.filePath("names.txt"));
    ASSERT_TRUE(lines.open(QIODevice::WriteOnly));
    lines.write("Ann\r\nBob\r\n");
    lines.close();
    // The hand-made 3.1 template, over a text file in place of a database.
    QFile fixture(fixturePath(QStringLiteral("engine/v3-template.dtt")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray text = fixture.readAll();
    // Turns the database template into one over a text file. The query and the filter are emptied,
    // since both speak of a column "a" that the text file does not have. A replacement that finds
    // nothing changes nothing, which the checks on type and name below would show.
    text.replace("DataSourceType = dstFireDAC", "DataSourceType = dstTextFile")
        .replace("DBName = 'sales.db'", "DBName = 'names.txt'")
        .replace("DSName = 'select a from t'", "DSName = ''")
        .replace("Filter = 'a > 1'", "Filter = ''");
    QFile file(dir.filePath("old.dtt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    TWZReport old;
    // Loaded from a file and not from a string, so the report knows the folder in which to find
    // names.txt.
    old.LoadFromFile(file.fileName());
    EXPECT_TRUE(old.LastLoadingErrros().isEmpty()) << old.LastLoadingErrros().join('\n').toStdString();
    TwzReportDataOptions &data = *old.DataOptions();
    EXPECT_EQ(data.DataSourceType(), rdstTextFile);
    EXPECT_EQ(data.ConnectionAttrs()->DBName(), "names.txt");
    EXPECT_EQ(old.DBName(), "");
    data.ActivateDataset();
    QStringList read;
    // Going to the first record stops in front of it, so the loop moves on once before it reads;
    // "Ann" is the value after the first step.
    data.DatasetFirst();
    for (data.DatasetNext(); !data.IsDatasetEof(); data.DatasetNext())
        read << data.DatasetFieldStringVal("ListItem");
    // The line ends are not part of the values, and the break after "Bob" does not add an empty
    // third record.
    EXPECT_EQ(read, (QStringList{"Ann", "Bob"}));
}

TEST_F(TemplateFormatTest, ConnectionPasswordsTravelProtectedForTheirUser)
{
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddPGSQL, dntUnknown);
    attrs.SetParamValue(cprDatabase, "sales");
    attrs.SetParamValue(cprPassword, "s3cret-pass");
    report.DataOptions()->SetConnectionAttrs(&attrs);
    const QString text = report.AsText();
    EXPECT_FALSE(text.contains("s3cret-pass"));
    // Writing the text must leave the password in the running report as it was.
    EXPECT_EQ(report.DataOptions()->ConnectionAttrs()->Password(), "s3cret-pass");

    // Loads under the same configuration directory, where the protected password can be read back.
    TWZReport same;
    same.SetAsText(text);
    EXPECT_EQ(same.DataOptions()->ConnectionAttrs()->Password(), "s3cret-pass");
    // Saving what was read writes the same text again, however often.
    TWZReport again;
    again.SetAsText(same.AsText());
    // Compares two texts written after loading, so the protected form must come out the same each
    // time it is saved.
    EXPECT_EQ(again.AsText().toStdString(), same.AsText().toStdString());
    EXPECT_EQ(again.DataOptions()->ConnectionAttrs()->Password(), "s3cret-pass");

    QTemporaryDir otherUser;
    // A new, empty configuration directory takes the place of another user's until the end of the
    // test.
    ScopedEnvironmentVariable otherConfig{QStringLiteral("XDG_CONFIG_HOME"), otherUser.path()};
    TWZReport other;
    other.SetAsText(text);
    // Only the password is lost for the other user. It comes back empty, while the database name
    // and the options load as usual.
    EXPECT_EQ(other.DataOptions()->ConnectionAttrs()->Password(), "");
    EXPECT_EQ(other.DataOptions()->ConnectionAttrs()->DBName(), "sales");
    EXPECT_EQ(other.ReportOptions()->Description(), "Monthly");
}

} // namespace
