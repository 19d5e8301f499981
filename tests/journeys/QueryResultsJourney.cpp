// Query results out: a query over the example database typed into the SQL
// editor of the Data Source page, its rows opened into the data grid, the
// cells selected with the mouse and copied with Ctrl+C; the copied text,
// read back by python's csv reader, equals what sqlite3 answers to the same
// query. Then a list leaves through the data export engine: Repository >
// Registered Databases... exported to CSV, XLSX and ODS with the list's own
// export button, read back by python's csv reader, openpyxl and LibreOffice
// equal to the list on screen.

#include "app/dialogs/GridFrm.h"
#include "app/main/MainDataSheet.h"
#include "tests/journeys/JourneyPaths.h"
#include "tests/journeys/JourneyReaders.h"
#include "tests/journeys/JourneySupport.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzDBGridEx.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace tabulix::test {
namespace {

// Names and texts with commas, quotes and a missing region, so that the
// readers meet what a writer must quote.
const QString query = QStringLiteral(
    "select CustomerID, CompanyName, ContactName, City, Country, Region from customers "
    "where CustomerID <= 12 order by CustomerID");

TEST_F(UserJourney, QueryResultsOut)
{
    journey(QStringLiteral("query-results-out"));
    step(QStringLiteral("first start on the examples"));
    startProgram();

    step(QStringLiteral("a query over the example database on the Data Source page"));
    selectReport(QStringLiteral("orders-by-month.dtt"));
    QTabBar *tabs = window->DesignPages;
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    ASSERT_EQ(window->DesignTab(), TDesignTab::DataSource);
    TSQLEdit *editor = window->DSMemo;
    ASSERT_TRUE(editor->isVisible());
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, query);
    ASSERT_EQ(editor->text(), query);

    step(QStringLiteral("the rows opened into the data grid"));
    auto *open = namedPart<TwzSoftButton>(*window, "OpenDSBtn");
    UserClicks::click(open);
    ASSERT_TRUE(waitFor([&] { return window->DataSheet().IsOpen(); })) << modals->messages.join('\n').toStdString();
    TwzDBGridEx *grid = window->DataSheet().Grid();
    ASSERT_TRUE(waitFor([&] { return grid->isVisible(); }));
    QCoreApplication::processEvents();

    step(QStringLiteral("every cell selected with the mouse and copied with Ctrl+C"));
    const QStringList expected = sqliteRows(examples + QStringLiteral("/tabulix.sqlite"), query);
    ASSERT_EQ(expected.size(), 12);
    const int columns = 6;
    // Grid coordinates: the indicator column and the title row come first.
    const QRect first = grid->GetCellRect(1, 1);
    const QRect last = grid->GetCellRect(columns, int(expected.size()));
    ASSERT_FALSE(last.isEmpty()) << "the twelve rows fit the grid";
    // From the last cell up to the first: a press on the current cell (the
    // first one) would open its editor instead.
    QWidget *cells = grid->viewport();
    QTest::mousePress(cells, Qt::LeftButton, Qt::NoModifier, last.center());
    QTest::mouseMove(cells, (first.center() + last.center()) / 2);
    QTest::mouseMove(cells, first.center());
    QTest::mouseRelease(cells, Qt::LeftButton, Qt::NoModifier, first.center());
    shot(window.get(), QStringLiteral("cells selected"));
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(cells, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    ASSERT_FALSE(copied.isEmpty());

    step(QStringLiteral("the copied rows read back by python's csv reader"));
    const QString file = home.path(QStringLiteral("copied.tsv"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(copied.toUtf8());
    }
    EXPECT_EQ(readDelimited(file, QLatin1Char('\t')), expected);

    step(QStringLiteral("Repository > Registered Databases... exported to CSV, XLSX and ODS"));
    const QString out = home.path(QStringLiteral("lists"));
    ASSERT_TRUE(QDir().mkpath(out));
    QStringList shownRows;
    QString title;
    modals->expectDialog<TGridFrm>(
        QStringLiteral("the registered databases"),
        [&](TGridFrm *list) {
            title = list->windowTitle() + QString(list->Grid->ColCount() - 1, QLatin1Char('|'));
            for (int r = 0; r < list->Grid->RowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < list->Grid->ColCount(); ++c)
                    cells << list->Grid->Cells(c, r);
                shownRows << cells.join(QLatin1Char('|'));
            }
            for (const char *ext : {"csv", "xlsx", "ods"}) {
                answerFile(out + QStringLiteral("/databases.") + QLatin1String(ext));
                UserClicks::click(list->ExportBtn);
            }
            shot(list, QStringLiteral("exported"));
            // The list has no buttons of its own: Escape closes it.
            QTest::keyClick(list, Qt::Key_Escape);
        },
        [](TGridFrm *list) { return list->isVisible(); });
    user->menu(window->Command(TForm1::TCommand::NDBHistory));
    ASSERT_TRUE(modals->settle());
    ASSERT_GT(shownRows.size(), 1);
    EXPECT_EQ(readDelimited(out + QStringLiteral("/databases.csv"), QLatin1Char(',')), shownRows);
    // The workbooks carry the list's title above it.
    const QStringList titled = QStringList{title} + shownRows;
    EXPECT_EQ(readWorkbook(out + QStringLiteral("/databases.xlsx")), titled);
    EXPECT_EQ(readOpenDocument(out + QStringLiteral("/databases.ods"), home.path(QStringLiteral("office"))), titled);

    step(QStringLiteral("the program closed without keeping the query in the template"));
    modals->expectMessage(QStringLiteral("Report template was changed. Do you wish to save it?"), IDNO);
    exitProgram();
    QFile kept(examples + QStringLiteral("/orders-by-month.dtt"));
    QFile built(builtExamplesFolder() + QStringLiteral("/orders-by-month.dtt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly) && built.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), built.readAll());
}

} // namespace
} // namespace tabulix::test
