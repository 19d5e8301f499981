#include "wzcommon/controls/wzDBGrid.h"

#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/graphics/Printer.h"
#include "platform/os/Clipboard.h"
#include "platform/os/SystemInfo.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/dataexport/wzDBGridPrint.h"
#include "wzcommon/dataexport/wzExportHTML.h"
#include "wzcommon/dataexport/wzExportText.h"
#include "wzcommon/dataexport/wzExportXLSX.h"
#include "wzcommon/dataexport/wzExportODS.h"
#include "wzcommon/dataexport/wzExportRTF.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QBuffer>
#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A grid over five rows of id, name and a hidden note column.
class DBGridExportGui : public GuiTest {
protected:
    void SetUp() override
    {
        conn.SetDriverName(QStringLiteral("QSQLITE"));
        conn.DatabaseName = dir.filePath(QStringLiteral("grid.sqlite"));
        conn.Open();
        conn.ExecSQL(QStringLiteral("create table people (id integer primary key, name varchar(20), note varchar(20))"));
        for (int i = 1; i <= 5; ++i)
            conn.ExecSQL(QStringLiteral("insert into people values (?, ?, ?)"),
                         QVariantList{i, QStringLiteral("name %1").arg(i), QStringLiteral("secret %1").arg(i)});
        table.SetConnection(&conn);
        table.SetTableName(QStringLiteral("people"));
        source.SetDataSet(&table);
        grid = std::make_unique<TWZDBGrid>();
        grid->resize(400, 200);
        grid->SetDataSource(&source);
        table.Open();
        grid->Columns(0)->Title().SetCaption(QStringLiteral("Number"));
        grid->Columns(1)->Title().SetCaption(QStringLiteral("Who"));
        grid->Columns(2)->SetVisible(false);
    }
    void TearDown() override { grid.reset(); }

    QByteArray exportGrid(TWZExport2Text &e)
    {
        e.SetDBGrid(grid.get());
        e.CheckMappings();
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        e.ExportToStream(out);
        return out.data();
    }

    QTemporaryDir dir;
    TSQLConnection conn;
    TSQLTable table;
    TDataSource source;
    std::unique_ptr<TWZDBGrid> grid;
};

} // namespace

TEST_F(DBGridExportGui, ColumnsCaptionsCellTextsAndPosition)
{
    ASSERT_TRUE(table.Locate(QStringLiteral("id"), 3));
    // The grid's handler changes the texts of the name column.
    grid->OnGetCellParams = [](QObject *, TColumn *column, TDBGridCellParams &params) {
        if (column && column->FieldName() == QLatin1String("name"))
            params.Text = params.Text.toUpper();
    };
    TWZExport2Text plain;
    EXPECT_EQ(exportGrid(plain), QByteArray("id\tname\r\n1\tname 1\r\n2\tname 2\r\n3\tname 3\r\n4\tname 4\r\n"
                                            "5\tname 5\r\n"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("id"))->AsInteger(), 3);
    // The text exporter names its columns by field; captions are the
    // targets of the base mappings, which the cell texts follow.
    TWZExport2Text styled;
    styled.SetUseGUIViewSettings(true);
    TFieldMappings m;
    m.AddEx(QStringLiteral("id"), QStringLiteral("Number"), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {},
            {}, {});
    m.AddEx(QStringLiteral("name"), QStringLiteral("Who"), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {},
            {}, {});
    styled.SetDBGrid(grid.get());
    styled.SetMappings(&m);
    EXPECT_EQ(exportGrid(styled), QByteArray("Number\tWho\r\n1\tNAME 1\r\n2\tNAME 2\r\n3\tNAME 3\r\n4\tNAME 4\r\n"
                                             "5\tNAME 5\r\n"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("id"))->AsInteger(), 3);

    // Without a selection of rows the selected-rows export writes the
    // current record, also to the clipboard.
    TWZExport2Text selected;
    selected.SetRecordRange(rrSelected);
    selected.SetIncludeColHeaders(false);
    selected.SetDBGrid(grid.get());
    selected.CheckMappings();
    selected.Export2Clipboard();
    EXPECT_EQ(clipboardText(), QStringLiteral("3\tname 3\r\n"));
}

TEST_F(DBGridExportGui, DefaultMappingsFollowTheShownColumns)
{
    // The base mappings take captions as targets and leave the hidden column
    // out, unless asked for it.
    struct Case {
        bool invisible;
        QStringList targets;
    };
    const Case cases[] = {{false, {QStringLiteral("Number"), QStringLiteral("Who")}},
                          {true, {QStringLiteral("Number"), QStringLiteral("Who"), QStringLiteral("note")}}};
    for (const Case &c : cases) {
        TWZExport2Text e;
        e.SetIncludeInvisibleColumns(c.invisible);
        e.SetDBGrid(grid.get());
        e.TWZExport::CheckMappings();
        QStringList targets;
        for (int i = 0; i < e.Mappings()->Count(); ++i)
            targets << e.Mappings()->GetItem(i)->TrgFieldName();
        EXPECT_EQ(targets, c.targets);
    }
}

// The HTML export takes the grid's look: the title row in the fixed colour
// with the titles' alignment, cells in their columns' colours, and the
// grid's standard blob picture written once for every cell showing it.
TEST_F(DBGridExportGui, HtmlTakesTheGridsLookAndPictures)
{
    conn.ExecSQL(QStringLiteral("create table files (id integer primary key, data blob)"));
    for (int i = 1; i <= 3; ++i)
        conn.ExecSQL(QStringLiteral("insert into files values (?, ?)"), QVariantList{i, QByteArray("\x01\x02\x03", 3)});
    TSQLTable files;
    files.SetConnection(&conn);
    files.SetTableName(QStringLiteral("files"));
    TDataSource filesSource;
    filesSource.SetDataSet(&files);
    TWZDBGrid g;
    g.resize(400, 200);
    g.SetAutoDetectBlobs(false);
    g.SetDataSource(&filesSource);
    files.Open();
    g.SetFixedColor(clTeal);
    g.Columns(0)->Title().SetAlignment(taCenter);
    g.Columns(0)->SetColor(clYellow);

    TWZExport2HTML e;
    e.SetDBGrid(&g);
    e.SetIncludeImages(true);
    e.SetTargetImageFormat(tifUseGridSettings);
    e.CheckMappings();
    QString name = dir.filePath(QStringLiteral("grid.html"));
    e.ExportToFile(name);
    ASSERT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("<tr style=\"background-color:#008080;\">\r\n  <td style=\"width:%1px;text-align:center\">")
                                  .arg(g.Columns(0)->Width())))
        << html.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("background-color:#FFFF00;")), 3) << html.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("<img src=\"grid_files/grwexpDBG_BLOB.jpg\"")), 3) << html.toStdString();
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("grid_files"))).entryList(QDir::Files),
              QStringList{QStringLiteral("grwexpDBG_BLOB.jpg")});
}

// The workbook exports take the grid's look: the header row in the fixed
// colour with the titles' fonts, cells in their columns' colours and fonts,
// and the columns' widths.
TEST_F(DBGridExportGui, WorkbooksTakeTheGridsLook)
{
    grid->SetFixedColor(clTeal);
    TFont title;
    title.Name = QStringLiteral("Liberation Serif");
    title.setSize(13);
    title.Style = {fsItalic};
    grid->Columns(1)->Title().SetFont(title);
    grid->Columns(1)->SetColor(clYellow);
    TFont cells;
    cells.Name = QStringLiteral("Liberation Mono");
    cells.setSize(9);
    cells.Color = clRed;
    grid->Columns(1)->SetFont(cells);
    grid->Columns(1)->SetWidth(150);

    TWZExport2Xlsx xlsx;
    xlsx.SetDBGrid(grid.get());
    xlsx.CheckMappings();
    QString book = dir.filePath(QStringLiteral("grid.xlsx"));
    xlsx.ExportToFile(book);
    ASSERT_FALSE(xlsx.ExportResult().Fail) << xlsx.ExportResult().ErrorMessage.toStdString();
    const ProgramRun p = runWithTimeLimit(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"PY(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
h, c = ws["B1"], ws["B2"]
print(json.dumps({"headerFill": h.fill.fgColor.rgb, "headerFont": h.font.name, "headerSize": h.font.sz,
                  "headerItalic": bool(h.font.i), "cellFill": c.fill.fgColor.rgb, "cellFont": c.font.name,
                  "cellColor": c.font.color.rgb, "width": ws.column_dimensions["B"].width, "value": c.value}))
)PY"), book}, 120000);
    ASSERT_TRUE(p.finished);
    const QJsonObject look = QJsonDocument::fromJson(p.out).object();
    EXPECT_TRUE(look[QStringLiteral("headerFill")].toString().endsWith(QLatin1String("008080")))
        << QJsonDocument(look).toJson().toStdString();
    EXPECT_EQ(look[QStringLiteral("headerFont")].toString(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(look[QStringLiteral("headerSize")].toDouble(), 13);
    EXPECT_TRUE(look[QStringLiteral("headerItalic")].toBool());
    EXPECT_TRUE(look[QStringLiteral("cellFill")].toString().endsWith(QLatin1String("FFFF00")));
    EXPECT_EQ(look[QStringLiteral("cellFont")].toString(), QStringLiteral("Liberation Mono"));
    EXPECT_TRUE(look[QStringLiteral("cellColor")].toString().endsWith(QLatin1String("FF0000")));
    // 150 pixels, 135 after the factor 0.9: 21 characters.
    EXPECT_NEAR(look[QStringLiteral("width")].toDouble(), (21 * 7 + 5) / 7.0, 1e-3);
    EXPECT_EQ(look[QStringLiteral("value")].toString(), QStringLiteral("name 1"));

    // The ODS export gives the column the grid's width and the letter width.
    TWZExport2Ods ods;
    ods.SetDBGrid(grid.get());
    ods.CheckMappings();
    QString sheet = dir.filePath(QStringLiteral("grid.ods"));
    ods.ExportToFile(sheet);
    ASSERT_FALSE(ods.ExportResult().Fail) << ods.ExportResult().ErrorMessage.toStdString();
    const ProgramRun unzip =
        runWithTimeLimit(QStringLiteral("unzip"), {QStringLiteral("-p"), sheet, QStringLiteral("content.xml")}, 60000);
    ASSERT_TRUE(unzip.finished);
    const QString content = QString::fromUtf8(unzip.out);
    const double inches = (150 + TWZExport2Ods::AverageCharWidth()) / 96.0;
    EXPECT_TRUE(content.contains(QStringLiteral("style:column-width=\"%1in\"").arg(std::round(inches * 10000) / 10000)))
        << content.toStdString();
    EXPECT_TRUE(content.contains(QLatin1String("fo:background-color=\"#008080\""))) << content.toStdString();
}

// Single rows from a real grid: each shown cell of the current record makes
// a table row of its own, the column's caption and then the cell's text as
// the grid's handler gives it; the hidden column and the later records stay
// out, and the grid is back on its record.
TEST_F(DBGridExportGui, RtfSingleRowsTakeCaptionsFromTheGrid)
{
    ASSERT_TRUE(table.Locate(QStringLiteral("id"), 3));
    grid->OnGetCellParams = [](QObject *, TColumn *column, TDBGridCellParams &params) {
        if (column && column->FieldName() == QLatin1String("name"))
            params.Text = params.Text.toUpper();
    };
    TWZExport2RTF e;
    e.SetDBGrid(grid.get());
    e.SetSingleRow(true);
    e.SetRecordRange(rrToLast);
    e.SetMaxRows(1);
    e.CheckMappings();
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    e.ExportToStream(out);
    const QString rtf = QString::fromLatin1(out.data());
    // The header row, then one row per shown column.
    EXPECT_EQ(rtf.count(QStringLiteral("\\trowd\\trgaph40")), 3) << rtf.toStdString();
    const qsizetype body = rtf.indexOf(QStringLiteral("\\row}"));
    const qsizetype number = rtf.indexOf(QStringLiteral(" Number\\cell}"), body);
    const qsizetype three = rtf.indexOf(QStringLiteral(" 3\\cell}"), number);
    const qsizetype who = rtf.indexOf(QStringLiteral(" Who\\cell}"), three);
    const qsizetype name = rtf.indexOf(QStringLiteral(" NAME 3\\cell}"), who);
    ASSERT_GT(body, 0);
    EXPECT_GT(number, body);
    EXPECT_GT(three, number);
    EXPECT_GT(who, three);
    EXPECT_GT(name, who) << rtf.toStdString();
    EXPECT_FALSE(rtf.contains(QStringLiteral("secret")));
    EXPECT_FALSE(rtf.contains(QStringLiteral("NAME 4")));
    // The caption cells are as wide as the grid's columns.
    const int twips = int(double(grid->Columns(0)->Width()) / screenPixelsPerInch() * 1440);
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\cellx%1\r\n").arg(twips))) << twips;
    EXPECT_EQ(table.FieldByName(QStringLiteral("id"))->AsInteger(), 3);
}

// Printed: captions, title colours and cell texts on the page, the hidden
// column left out, and the grid back on its record with the dataset's
// controls enabled.
TEST_F(DBGridExportGui, PrintsTheShownColumnsAndKeepsTheGridOnItsRecord)
{
    SetPrinterBackend(officePrinters());
    const auto plainPrinters = qScopeGuard([] { SetPrinterBackend(std::make_unique<FakePrinterBackend>()); });
    ASSERT_TRUE(table.Locate(QStringLiteral("id"), 3));
    grid->Columns(1)->Title().SetColor(clYellow);
    grid->SetTrimTrailingSpaces(true);
    TWZDBGridPrint p;
    p.SetDBGrid(grid.get());
    ASSERT_EQ(p.SrcDataset(), &table);
    p.PixelsPerInch = 96;
    p.PrnPixelsPerInchX = p.PrnPixelsPerInchY = Printer().PixelsPerInchX();
    p.SetTitle(QStringLiteral("People"));

    const QString path = dir.filePath(QStringLiteral("people.pdf"));
    Printer().OutputFileName = path;
    p.Print(1, 1, 1, false);
    Printer().OutputFileName.clear();
    ASSERT_EQ(p.PageCount(), 1);
    const ProgramRun text = runWithTimeLimit(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path,
                                                                          QStringLiteral("-")}, 60000);
    ASSERT_TRUE(text.finished && text.exitCode == 0) << text.err.toStdString();
    const QString page = QString::fromUtf8(text.out);
    for (const QString &s : {QStringLiteral("People"), QStringLiteral("Number"), QStringLiteral("Who"),
                             QStringLiteral("name 1"), QStringLiteral("name 5")})
        EXPECT_TRUE(page.contains(s)) << s.toStdString() << "\n" << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("secret")));
    EXPECT_EQ(table.FieldByName(QStringLiteral("id"))->AsInteger(), 3);
    EXPECT_FALSE(table.ControlsDisabled());

    // The preview of the same page: the second header cell in the title
    // colour the grid gives that column.
    QImage image(Printer().PageWidth() / 4, Printer().PageHeight() / 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        p.PreviewScaleType = sctNone;
        p.DrawPageByNum(canvas, true, 0.25, 1);
    }
    keepArtefact(image, QStringLiteral("gridprint"), QStringLiteral("real-grid-scale025"));
    const int margin = image.width() / 20;
    const int secondColumn = margin + int(std::lround(grid->Columns(0)->Width() * 0.25 *
                                                      p.PrnPixelsPerInchX / 96.0)) + 2;
    bool yellowHeader = false;
    for (int y = margin; y < image.height() / 3 && !yellowHeader; ++y)
        yellowHeader = pixelColor(image, secondColumn, y) == clYellow;
    EXPECT_TRUE(yellowHeader);
    EXPECT_EQ(table.FieldByName(QStringLiteral("id"))->AsInteger(), 3);
}
