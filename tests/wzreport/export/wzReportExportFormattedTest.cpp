// Exports of reports formatted by the engine, and of the same pages saved
// as a prepared report and opened again.

#include "ReportExportTestSupport.h"

#include "tests/support/OfficeConversion.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/export/wzReportExportTxt.h"

#include <QFileInfo>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A list of twelve articles, five a page: a column header with captions,
// and per line the article, its number and a price.
class FormattedExportTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        QStringList items;
        for (int i = 1; i <= 12; ++i)
            items << QString("article %1").arg(i);
        report.DataOptions()->SetDataSourceType(rdstList);
        report.DataOptions()->DataList()->FromStringList(items);
        showBands(report, {2, 4}, 6);
        report.PageOptions()->SetRecordsPerPage(5);
        captionLabel = place<TWZLabel>(report.Bands[2], "Article", 0);
        place<TWZLabel>(report.Bands[2], "No.", 40);
        place<TWZLabel>(report.Bands[2], "Price", 80);
        place<TWZExpression>(report.Bands[4], "dataset_field_val(1, 'ListItem')", 0);
        place<TWZExpression>(report.Bands[4], "dataset_row_number(1, 0)", 40);
        place<TWZExpression>(report.Bands[4], "dataset_row_number(1, 0) * 2.25", 80);
    }
    void TearDown() override
    {
        report.UnloadPreview();
        PageTest::TearDown();
    }
    void format()
    {
        ASSERT_TRUE(report.FormatPages(100, nullptr, nullptr, nullptr, nullptr));
        ASSERT_EQ(report.PageCount(), 3);
    }
    QByteArray exportTo(TwzReportExport &&exporter, const QString &name)
    {
        const QString file = dir.filePath(name);
        exporter.SetFileName(file);
        EXPECT_TRUE(exporter.Execute());
        return readFile(file);
    }

    TWZLabel *captionLabel = nullptr;
    PrivateHome home;
    QTemporaryDir dir;
    TWZReport report;
};

class FormattedExportOfficeInterop : public FormattedExportTest {};

} // namespace

TEST_F(FormattedExportTest, TextMatchesItsGoldenFileAlsoFromThePreparedReport)
{
    format();
    const QByteArray text = exportTo(TwzReportExportTxt(&report), "list.txt");
    EXPECT_EQ(text, readFile(QString(TABULIX_FIXTURES_DIR) + "/export/list-report.txt"));
    const QByteArray xls = exportTo(TwzReportExportXls(&report), "list.xls");

    const QString prepared = dir.filePath("list.stt");
    report.SaveStaticReport(prepared);
    TWZReport opened;
    opened.HeaderFromFile(prepared);
    opened.LoadPreview(QString(), nullptr, ScreenPixelsPerMMX, ScreenPixelsPerMMY);
    ASSERT_TRUE(opened.FormatPages(100, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(opened.PageCount(), 3);
    EXPECT_EQ(exportTo(TwzReportExportTxt(&opened), "again.txt"), text);
    EXPECT_EQ(exportTo(TwzReportExportXls(&opened), "again.xls"), xls);
    opened.UnloadPreview();
}

TEST_F(FormattedExportOfficeInterop, TheWorksheetHoldsTheCellsOfTheTextExport)
{
    const QString caption = "\u0422\u043e\u0432\u0430\u0440"; // "article" in Russian
    captionLabel->SetText(caption);
    format();
    // The Cyrillic caption makes the text file UTF-8, and stops the XLS.
    const QByteArray text = exportTo(TwzReportExportTxt(&report), "cyrillic.txt");
    ASSERT_TRUE(text.startsWith("\xef\xbb\xbf"));
    TwzReportExportXls refused(&report);
    refused.SetFileName(dir.filePath("cyrillic.xls"));
    EXPECT_TRUE(errorOf([&] { refused.Execute(); }).contains("code page"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("cyrillic.xls")));

    // LibreOffice reads the text file back, as UTF-8 by its mark.
    const QString csvFilter = "csv:Text - txt - csv (StarCalc):44,34,76";
    const OfficeConversion fromText =
        convertWithOffice(dir.filePath("cyrillic.txt"), csvFilter, dir.filePath("fromText"),
                          {"--infilter=Text - txt - csv (StarCalc):9,34,76"}, "csv");
    ASSERT_TRUE(fromText.ok) << fromText.log.toStdString();
    const QByteArray textCells = readFile(fromText.outputFile);
    EXPECT_TRUE(textCells.startsWith(caption.toUtf8().append(",No.,Price"))) << textCells.toStdString();

    // The same cells come out of the worksheet of a report it can hold.
    report.UnloadPreview();
    captionLabel->SetText("Article");
    format();
    exportTo(TwzReportExportTxt(&report), "list.txt");
    exportTo(TwzReportExportXls(&report), "list.xls");
    const OfficeConversion fromXls = convertWithOffice(dir.filePath("list.xls"), csvFilter, dir.filePath("fromXls"));
    ASSERT_TRUE(fromXls.ok) << fromXls.log.toStdString();
    const OfficeConversion fromPlain =
        convertWithOffice(dir.filePath("list.txt"), csvFilter, dir.filePath("fromPlain"),
                          {"--infilter=Text - txt - csv (StarCalc):9,34,1"}, "csv");
    ASSERT_TRUE(fromPlain.ok) << fromPlain.log.toStdString();
    const QByteArray xlsCells = readFile(fromXls.outputFile);
    EXPECT_EQ(xlsCells, readFile(fromPlain.outputFile));
    EXPECT_TRUE(xlsCells.contains("article 12,12,27")) << xlsCells.toStdString();
}
