// A real data grid printed: its captions, title colours and cell texts on
// the page, its hidden column left out, and the grid back on its record with
// the dataset's controls enabled.

#include "wzcommon/controls/wzDBGrid.h"

#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "platform/graphics/Printer.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/dataexport/wzDBGridPrint.h"

#include <QTemporaryDir>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Gives a test five people in an SQLite file and a grid on them. The third column is hidden and
// each of its values starts with "secret", so one search of the page shows whether it was printed.
class DBGridPrintGui : public GuiTest {
protected:
    void SetUp() override
    {
        auto backend = officePrinters();
        // The printer backend is shared by the whole process, so it is set here before Printer()
        // is used and replaced again in TearDown.
        SetPrinterBackend(std::move(backend));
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
    void TearDown() override
    {
        // The grid goes first, while its source and table still exist. A fresh backend then keeps
        // this printer setup from the next test.
        grid.reset();
        SetPrinterBackend(std::make_unique<FakePrinterBackend>());
    }

    // Members are destroyed from the last to the first, so the directory outlives the connection
    // to the database file in it.
    QTemporaryDir dir;
    TSQLConnection conn;
    TSQLTable table;
    TDataSource source;
    std::unique_ptr<TWZDBGrid> grid;
};

} // namespace

TEST_F(DBGridPrintGui, PrintsTheShownColumnsAndKeepsTheGridOnItsRecord)
{
    // Record 3 is neither first nor last, so a print that left the dataset at either end would be
    // noticed.
    ASSERT_TRUE(table.Locate(QStringLiteral("id"), 3));
    grid->Columns(1)->Title().SetColor(clYellow);
    grid->SetTrimTrailingSpaces(true);
    TWZDBGridPrint p;
    p.SetDBGrid(grid.get());
    ASSERT_EQ(p.SrcDataset(), &table);
    // Grid widths are screen pixels and are scaled by the ratio of these resolutions: at 600 dots
    // per inch, 96 pixels become 600 dots.
    p.PixelsPerInch = 96;
    p.PrnPixelsPerInchX = p.PrnPixelsPerInchY = Printer().PixelsPerInchX();
    p.SetTitle(QStringLiteral("People"));

    const QString path = dir.filePath(QStringLiteral("people.pdf"));
    // Printer() is shared, so the file name is cleared right after printing and later jobs do not
    // go to this file.
    Printer().OutputFileName = path;
    p.Print(1, 1, 1, false);
    Printer().OutputFileName.clear();
    ASSERT_EQ(p.PageCount(), 1);
    // The last argument, a dash, makes pdftotext write to standard output, where the test picks
    // the text up.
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
        // The inner block ends the canvas before the image is saved and its pixels are read.
        TCanvas canvas(&image);
        p.PreviewScaleType = sctNone;
        p.DrawPageByNum(canvas, true, 0.25, 1);
    }
    keepArtefact(image, QStringLiteral("gridprint"), QStringLiteral("real-grid-scale025"));
    // Finds a point just inside the second header cell. A first column 64 wide at 600 dots per
    // inch takes 64 * 0.25 * 600 / 96 = 100 pixels, and 2 more step over the border.
    const int margin = image.width() / 20;
    const int secondColumn = margin + int(std::lround(grid->Columns(0)->Width() * 0.25 *
                                                      p.PrnPixelsPerInchX / 96.0)) + 2;
    bool yellowHeader = false;
    // The heading above the table has no fixed height here, so the scan goes down the upper third
    // and stops at the first yellow pixel.
    for (int y = margin; y < image.height() / 3 && !yellowHeader; ++y)
        yellowHeader = pixelColor(image, secondColumn, y) == clYellow;
    EXPECT_TRUE(yellowHeader);
    EXPECT_EQ(table.FieldByName(QStringLiteral("id"))->AsInteger(), 3);
}
