/*
 * Checks what the grid paints by grabbing its viewport and reading or counting pixels of known
 * colours. The shared fixture attaches a table whose columns and rows cover the different kinds of
 * cell, but leaves it closed, so each test calls open() when it needs records. Cell parameters
 * pass through GetCellParams, where a handler may change them, and CheckFieldGraphic then picks
 * the picture. The tests look at these two steps directly as well as at the finished image.
 * Grabbed images are also kept as artefacts under the name given to shot().
 */
#include "wzcommon/controls/wzDBGrid.h"

#include "platform/data/MemDataSet.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/wzcommon/controls/ControlsFixtures.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Key colours of the grid's standard pictures, as their centres show them.
const QRgb trueIcon = qRgb(0, 96, 0);
const QRgb memoIcon = qRgb(0, 0, 128);
const QRgb blobIcon = qRgb(64, 64, 128);
const QRgb rtfIcon = qRgb(192, 0, 0);
const QRgb preparedIcon = qRgb(0, 128, 128);
const QRgb programIcon = qRgb(40, 90, 160);

// A SQLite table with one column of each kind a cell draws differently:
// row 1 is full, row 2 holds false and an unreadable picture, row 3 nulls.
struct CellsDb {
    // Declared first so that it is destroyed last, after the table and the connection that use the
    // file in it.
    QTemporaryDir dir;
    TSQLConnection conn;
    TSQLTable table;
    TDataSource source;
    CellsDb()
    {
        conn.SetDriverName(QStringLiteral("QSQLITE"));
        conn.DatabaseName = dir.filePath(QStringLiteral("cells.sqlite"));
        conn.Open();
        conn.ExecSQL(QStringLiteral("create table cells (id integer primary key, name varchar(2000), flag boolean, "
                                    "memo text, pic blob, rtf blob, one blob, prep blob)"));
        // The length is passed because the text is binary: 4 bytes and 15 letters make 19, and the
        // 16 zero bytes bring the blob to 35.
        QByteArray prepared("\x01\x02\x03\x04TWZReportStatic", 19);
        prepared.append(QByteArray(16, '\0'));
        // The name of 1500 characters is longer than a cell draws in full. The single byte in the
        // column one is too short for a picture, so that cell falls back to the blob icon.
        conn.ExecSQL(QStringLiteral("insert into cells values (1, ?, 1, ?, ?, ?, ?, ?)"),
                     QVariantList{QString(1500, QLatin1Char('x')), QStringLiteral("memo text"),
                                  pngOf(QSize(40, 20), Qt::red), QByteArray("{\\rtf1\\ansi hello}"),
                                  QByteArray("\x89", 1), prepared});
        // A valid PNG signature followed by bytes that are no PNG chunks: detection says picture,
        // decoding fails.
        QByteArray damaged("\x89PNG\r\n\x1a\n", 8);
        damaged.append(QByteArray(40, 'z'));
        conn.ExecSQL(QStringLiteral("insert into cells values (2, 'second', 0, null, ?, null, null, null)"),
                     QVariantList{damaged});
        conn.ExecSQL(QStringLiteral("insert into cells (id, name) values (3, 'third')"));
        table.SetConnection(&conn);
        table.SetTableName(QStringLiteral("cells"));
        source.SetDataSet(&table);
    }
};

class DBGridGui : public GuiTest {
protected:
    // The table is not opened here, because the watermark and logo appear only over a closed
    // dataset.
    void SetUp() override
    {
        grid = std::make_unique<TWZDBGrid>();
        grid->resize(720, 240);
        grid->SetDataSource(&db.source);
    }
    void TearDown() override { grid.reset(); }

    void open()
    {
        // The widths are set after opening, when the columns for the fields are there. A fixed 80
        // keeps pixel checks independent of field lengths.
        db.table.Open();
        for (int i = 0; i < grid->ColumnCount(); ++i)
            grid->Columns(i)->SetWidth(80);
    }

    QImage shot(const QString &name)
    {
        // Pending events are handled first, so the image shows the latest property changes.
        QApplication::processEvents();
        const QImage image = grabImage(grid->viewport());
        keepArtefact(image, QStringLiteral("dbgrid"), name);
        return image;
    }

    // The centre of a cell by column name and record number (from 1).
    QPoint centre(const QString &field, int record)
    {
        // TitleOffset is the number of title rows above the records. With one title row, record 1
        // lies in grid row 1 and record 3 in row 3.
        const int col = grid->GridColumnOf(grid->ColIndexByName(field));
        return grid->GetCellRect(col, grid->TitleOffset() + record - 1).center();
    }
    QRect cell(const QString &field, int record)
    {
        const int col = grid->GridColumnOf(grid->ColIndexByName(field));
        return grid->GetCellRect(col, grid->TitleOffset() + record - 1);
    }

    // Declared before the grid, which refers to the source in it and must be destroyed first.
    CellsDb db;
    std::unique_ptr<TWZDBGrid> grid;
};

} // namespace

TEST_F(DBGridGui, ImageIndexesAndPicturesOfTheFirstRecord)
{
    open();
    // An index of -1 means no graphic at all. The blob kinds share index 0 and are told apart only
    // by the icon that CheckFieldGraphic returns.
    struct Case {
        const char *field;
        int index; // after GetCellParams
        bool standard;
        QRgb centre; // 0: a picture, not an icon
    };
    const Case cases[] = {
        {"name", -1, false, 0},         {"flag", 6, true, trueIcon}, {"memo", 1, true, memoIcon},
        {"rtf", 0, true, rtfIcon},      {"one", 0, true, blobIcon},  {"prep", 0, true, preparedIcon},
    };
    for (const Case &c : cases) {
        TColumn *column = grid->Columns(grid->ColIndexByName(QString::fromLatin1(c.field)));
        TDBGridCellParams params;
        // Column and row -1 ask for the column as such and not for a drawn cell, so the values
        // come from the current record, the first one after opening.
        grid->GetCellParams(column, -1, -1, params);
        EXPECT_EQ(params.ImageIndex(), c.index) << c.field;
        const TCellGraphic g = grid->CheckFieldGraphic(params, column->Field());
        EXPECT_EQ(g.isEmpty(), c.index == -1) << c.field;
        EXPECT_EQ(g.IsStandardImage, c.standard) << c.field;
        if (c.centre) {
            // The mask drops the alpha byte, so only red, green and blue are compared whatever the
            // image format.
            EXPECT_EQ(g.Image.pixel(8, 8) & 0xFFFFFFu, c.centre & 0xFFFFFFu) << c.field;
        }
    }

    // The PNG blob is sniffed into a picture the caller owns; the index says so.
    TColumn *pic = grid->Columns(grid->ColIndexByName(QStringLiteral("pic")));
    TDBGridCellParams params;
    grid->GetCellParams(pic, -1, -1, params);
    // The picture comes back in its full 40 x 20 size; shrinking is left to the drawing. The index
    // is read after this call, when it must be -2.
    const TCellGraphic g = grid->CheckFieldGraphic(params, pic->Field());
    EXPECT_FALSE(g.IsStandardImage);
    EXPECT_EQ(g.Image.size(), QSize(40, 20));
    EXPECT_EQ(params.ImageIndex(), -2);

    // A picture a handler hands over wins over everything.
    params.Bitmap = QImage(3, 3, QImage::Format_RGB32);
    // The same parameters and field as before, but the 3 x 3 image set in Bitmap is returned
    // without looking at the blob.
    EXPECT_EQ(grid->CheckFieldGraphic(params, pic->Field()).Image.size(), QSize(3, 3));
}

TEST_F(DBGridGui, CellsShowIconsPicturesAndTexts)
{
    open();
    grid->setFocusPolicy(Qt::NoFocus); // no highlight over the first row
    const QImage image = shot(QStringLiteral("cells"));
    EXPECT_EQ(image.pixel(centre(QStringLiteral("flag"), 1)) & 0xFFFFFFu, trueIcon & 0xFFFFFFu);
    EXPECT_EQ(image.pixel(centre(QStringLiteral("memo"), 1)) & 0xFFFFFFu, memoIcon & 0xFFFFFFu);
    EXPECT_EQ(image.pixel(centre(QStringLiteral("rtf"), 1)) & 0xFFFFFFu, rtfIcon & 0xFFFFFFu);
    EXPECT_EQ(image.pixel(centre(QStringLiteral("one"), 1)) & 0xFFFFFFu, blobIcon & 0xFFFFFFu);
    EXPECT_EQ(image.pixel(centre(QStringLiteral("prep"), 1)) & 0xFFFFFFu, preparedIcon & 0xFFFFFFu);
    // A false Boolean is the empty check box; a null one shows nothing.
    EXPECT_EQ(image.pixel(centre(QStringLiteral("flag"), 2)) & 0xFFFFFFu, qRgb(255, 255, 255) & 0xFFFFFFu);
    EXPECT_EQ(countPixels(image, cell(QStringLiteral("flag"), 3), qRgb(96, 96, 96)), 0);
    // A damaged picture behind a picture signature shows the blob icon.
    EXPECT_EQ(image.pixel(centre(QStringLiteral("pic"), 2)) & 0xFFFFFFu, blobIcon & 0xFFFFFFu);

    // The 40 x 20 PNG shrinks into the cell with its proportions: the cell's
    // height less 2 is the picture's height, twice that its width.
    const QRect picCell = cell(QStringLiteral("pic"), 1);
    const int h = picCell.height() - 2;
    // An exact area: a cell 20 pixels high gives h = 18 and a picture of 36 x 18, or 648 red
    // pixels. Blended edges or a wrong proportion would change the count.
    EXPECT_EQ(countPixels(image, picCell, qRgb(255, 0, 0)), h * 2 * h);

    // Text instead of the memo icon, and the blob icon instead of the picture.
    grid->SetShowMemo(true);
    // Without detection the content is not examined, so even the valid PNG gets the plain blob
    // icon.
    grid->SetAutoDetectBlobs(false);
    const QImage after = shot(QStringLiteral("cells-memo-text"));
    EXPECT_EQ(countPixels(after, cell(QStringLiteral("memo"), 1), memoIcon), 0);
    EXPECT_GT(countPixels(after, cell(QStringLiteral("memo"), 1), rgbOf(clWindowText)), 10);
    EXPECT_EQ(after.pixel(centre(QStringLiteral("pic"), 1)) & 0xFFFFFFu, blobIcon & 0xFFFFFFu);
}

TEST_F(DBGridGui, EachRowIsDrawnFromItsOwnRecord)
{
    open();
    QStringList texts;
    grid->OnGetCellParams = [&](QObject *, TColumn *column, TDBGridCellParams &p) {
        // Row > 1 leaves out the first record with its very long name, and also requests for a
        // whole column, whose row is -1.
        if (column->FieldName() == QLatin1String("name") && p.Row() > 1)
            texts << p.Text;
    };
    // With the cursor on the last record, a grid that read the current record for each row would
    // report the third name twice.
    db.table.Last();
    shot(QStringLiteral("rows"));
    // Also fixes the order and the number of calls: one for each row, from top to bottom.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("second"), QStringLiteral("third")}));
    // Drawing left the cursor where it was.
    EXPECT_EQ(db.table.RecNo(), 3);
    EXPECT_EQ(db.table.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("third"));
}

TEST(DBGridText, LongTextsAreCutTo998CharactersAndEllipsis)
{
    pinGuiLook();
    // Draws straight onto an image without a grid, so two texts can be compared pixel by pixel
    // with the same font and position.
    auto draw = [](const QString &text) {
        QImage image(9000, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        TCanvas canvas(&image);
        canvas.Font = FontFromQFont(QApplication::font(), clBlack);
        DrawGridText(canvas, QRect(0, 0, 9000, 20), 2, 2, text, taLeftJustify, false);
        return image;
    };
    // The limit counts characters, not width. 1500 letters become 998 and three dots, while 1000
    // letters are drawn whole, although the shortened form has 1001 characters.
    const QImage cut = draw(QString(1500, QLatin1Char('x')));
    EXPECT_EQ(differingPixels(cut, draw(QString(998, QLatin1Char('x')) + QStringLiteral("..."))), 0);
    // Exactly 1000 characters stay whole.
    EXPECT_GT(differingPixels(draw(QString(1000, QLatin1Char('x'))),
                              draw(QString(998, QLatin1Char('x')) + QStringLiteral("..."))),
              0);
}

TEST_F(DBGridGui, HandlerColoursSelectionPasteAndSpecialHighlight)
{
    open();
    showActive(grid.get());
    grid->setFocus();
    const QString name = QStringLiteral("name");
    // The current cell is highlighted; clNone from a handler reads clWindow.
    TColor handlerBack = clNone;
    bool special = false;
    // Captures the colour and the flag by reference, so the assignments further down take effect
    // at the next drawing. Columns other than id keep their defaults.
    grid->OnGetCellParams = [&](QObject *, TColumn *column, TDBGridCellParams &p) {
        if (column->FieldName() != QLatin1String("id"))
            return;
        p.SetBackColor(handlerBack);
        p.SpecialHighlight = special;
    };
    grid->SetSelectedIndex(0);
    QImage image = shot(QStringLiteral("highlight"));
    // One row below the current cell, so this shows the handler's colour without the highlight.
    const QPoint idCell = grid->GetCellRect(grid->GridColumnOf(0), grid->TitleOffset() + 1).center();
    // One pixel inside the corner, where the background is visible and the text does not reach.
    const QPoint currentId = grid->GetCellRect(grid->GridColumnOf(0), grid->TitleOffset()).topLeft() + QPoint(1, 1);
    EXPECT_EQ(image.pixel(idCell) & 0xFFFFFFu, rgbOf(clWindow) & 0xFFFFFFu);
    EXPECT_EQ(image.pixel(currentId) & 0xFFFFFFu, rgbOf(clHighlight) & 0xFFFFFFu);

    handlerBack = clYellow;
    // SpecialHighlight lets the handler's colour win over the highlight in the current cell.
    special = true;
    image = shot(QStringLiteral("special-highlight"));
    EXPECT_EQ(image.pixel(currentId) & 0xFFFFFFu, rgbOf(clYellow) & 0xFFFFFFu);
    // Removed so that its yellow does not mix with the selection colours checked next.
    grid->OnGetCellParams = nullptr;

    // Pasted cells inside a selection take the paste colour.
    const int nameCol = grid->GridColumnOf(grid->ColIndexByName(name));
    // The order is left, top, right, bottom in grid cells: name and flag in rows 2 and 3. Only
    // name in row 3 is also marked as pasted, which leaves its two neighbours to show the plain
    // selection colour.
    grid->SetCellSelection({nameCol, 2, nameCol + 1, 3});
    grid->SetPastedCells({nameCol, 3, nameCol, 3});
    image = shot(QStringLiteral("paste-over-selection"));
    const QRgb pasted = qRgb(255, 221, 255), selected = qRgb(192, 220, 255);
    EXPECT_EQ(image.pixel(cell(name, 3).topLeft() + QPoint(1, 1)) & 0xFFFFFFu, pasted & 0xFFFFFFu);
    EXPECT_EQ(image.pixel(cell(name, 2).topLeft() + QPoint(1, 1)) & 0xFFFFFFu, selected & 0xFFFFFFu);
    EXPECT_EQ(image.pixel(cell(QStringLiteral("flag"), 3).topLeft() + QPoint(1, 1)) & 0xFFFFFFu,
              selected & 0xFFFFFFu);
}

TEST_F(DBGridGui, ColumnLevelRequestsFireTheHandlerByTheRules)
{
    open();
    int fired = 0;
    grid->OnGetCellParams = [&](QObject *, TColumn *, TDBGridCellParams &) { ++fired; };
    struct Case {
        TDBGridOptions options;
        bool withColumn;
        bool fires;
    };
    // With a column the handler is called under any of these options. Without one it is called
    // only when titles and indicator are both off; hiding just one of them is not enough.
    const Case cases[] = {
        {defaultDBGridOptions, true, true},
        {defaultDBGridOptions, false, false},
        {defaultDBGridOptions & ~dgTitles, false, false},
        {defaultDBGridOptions & ~dgIndicator, false, false},
        {defaultDBGridOptions & ~(dgTitles | dgIndicator), false, true},
        {defaultDBGridOptions & ~(dgTitles | dgIndicator), true, true},
    };
    for (const Case &c : cases) {
        grid->SetDBOptions(c.options);
        // Reset after the options change, so that calls caused by that change do not count for the
        // request below.
        fired = 0;
        TDBGridCellParams params;
        grid->GetCellParams(c.withColumn ? grid->Columns(1) : nullptr, -1, -1, params);
        EXPECT_EQ(fired, c.fires ? 1 : 0) << c.options << " " << c.withColumn;
        EXPECT_EQ(params.Col(), -1);
        EXPECT_EQ(params.Row(), -1);
    }
}

TEST_F(DBGridGui, ClosedDatasetShowsWatermarkLogoOrBackground)
{
    // open() is not called in this test, so the grid has no records to paint.
    QApplication::setApplicationDisplayName(QStringLiteral("Tabulix"));
    const QImage watermark = shot(QStringLiteral("watermark"));
    const QRect all = watermark.rect();
    EXPECT_GT(countPixels(watermark, all, rgbOf(clGrayText)), 20);
    EXPECT_GT(countPixels(watermark, all, programIcon), 100);

    // A text of its own replaces the whole watermark, so the program icon must vanish too.
    grid->SetLogoText(QStringLiteral("No data"));
    const QImage logo = shot(QStringLiteral("logo-text"));
    // The check below depends on this one: without any grey pixel minX would stay at the width and
    // maxX at 0, and their mean would pass as centred.
    EXPECT_GT(countPixels(logo, all, rgbOf(clGrayText)), 20);
    EXPECT_EQ(countPixels(logo, all, programIcon), 0);
    // Centred: the ink lies around the middle of the area.
    int minX = all.width(), maxX = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x)
            if ((logo.pixel(x, y) & 0xFFFFFFu) == (rgbOf(clGrayText) & 0xFFFFFFu)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    // The tolerance of 3 pixels allows for rounding and for the uneven space beside the first and
    // last letter.
    EXPECT_NEAR((minX + maxX) / 2, all.width() / 2, 3);

    grid->SetShowLogo(false);
    const QImage bare = shot(QStringLiteral("background"));
    // Each pixel of the viewport has the button face colour, so no text, icon or grid line is
    // left.
    EXPECT_EQ(countPixels(bare, all, rgbOf(clBtnFace)), all.width() * all.height());
}

TEST_F(DBGridGui, CornerButtonRepaintsAtOnce)
{
    open();
    grid->SetCornerButtonStyle(cbsSingleRecordView);
    showActive(grid.get());
    QApplication::processEvents();
    int paints = 0;
    // Counts the paint events that reach the viewport. Returning false lets each event go on, so
    // the grid still draws itself.
    struct Counter : QObject {
        int *count;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &paints;
    grid->viewport()->installEventFilter(&counter);
    // No events are processed between this call and the check, so the paint has to happen inside
    // the setter.
    grid->SetEnableCornerButton(true);
    EXPECT_GE(paints, 1); // without waiting for the event loop
    // Taken off before the next grab, which may paint again; the counter is a local object and
    // must not be used after the test.
    grid->viewport()->removeEventFilter(&counter);
    const QRect corner(0, 0, 11, grid->DefaultRowHeight());
    EXPECT_GT(countPixels(shot(QStringLiteral("corner-on")), corner, qRgb(0, 0, 0)), 5);
    grid->SetEnableCornerButton(false);
    EXPECT_EQ(countPixels(shot(QStringLiteral("corner-off")), corner, qRgb(0, 0, 0)), 0);
}

TEST_F(DBGridGui, SortMarkerFollowsTheRememberedSort)
{
    open();
    const int col = grid->GridColumnOf(grid->ColIndexByName(QStringLiteral("name")));
    const QRect title = grid->GetCellRect(col, 0);
    // A check of the starting point: no red in the title, so red found later belongs to the
    // marker.
    EXPECT_EQ(countPixels(shot(QStringLiteral("unsorted")), title, qRgb(255, 0, 0)), 0);
    // Only the remembered list is set, and name is its second key, so a title need not be the
    // first key to get a marker.
    grid->SetSortedFieldNames(QStringLiteral("id, name DESC"));
    const QImage image = shot(QStringLiteral("sorted-desc"));
    // The marker sits 12 pixels from the title's right edge, 2 from the top.
    const QRect marker(title.left() + title.width() - 13, 2, 10, 6);
    EXPECT_GT(countPixels(image, marker, qRgb(255, 0, 0)), 10);
    int position = 0, length = 0;
    bool descending = false;
    // The name is found whatever its case. The assertion stops the test on failure, since the
    // output values would then mean nothing.
    ASSERT_TRUE(grid->IsFieldSorted(QStringLiteral("NAME"), position, length, descending));
    EXPECT_TRUE(descending);
    // Positions count from 1: in "id, name DESC" the n is the fifth character. The length covers
    // the name alone, without the direction word.
    EXPECT_EQ(position, 5);
    EXPECT_EQ(length, 4);
}
