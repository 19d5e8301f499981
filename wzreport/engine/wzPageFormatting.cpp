// Page formatting: one walk over the report's data that prints the bands at
// their moments (pages, columns, three group levels, totals), breaks pages,
// keeps the running totals and writes every printed band and object into
// the page file, which then ends with the object boxes and the page table.
// Values only known at the end (the page count, second-pass totals) are
// written in place afterwards.

#include "wzreport/engine/wzReport.h"

#include "platform/data/DataSet.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IgnoreErrors.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/expressions/wzDBStats.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzCellPositions.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzDrawing.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzPageFile.h"
#include "wzreport/engine/wzPageObjectKind.h"
#include "wzreport/engine/wzPreviewImage.h"
#include "wzreport/engine/wzReportFunctions.h"
#include "wzreport/engine/wzShape.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <array>

namespace tabulix {

namespace {

// These values index TWZReport::Bands through band(), and writeObject stores them as the BandIndex
// of each box, so renumbering one would make both point at a different band. The numbers do not
// follow the printing order: the bands of group levels 2 and 3 come after the page footer.
enum : int {
    bandPageHeader = 0,
    bandTitle = 1,
    bandColumnHeader = 2,
    bandGroupHeader = 3,
    bandData = 4,
    bandGroupFooter = 5,
    bandPageTotals = 6,
    bandTotals = 7,
    bandPageFooter = 8,
    bandSubHeader1 = 9,
    bandSubHeader2 = 10,
    bandSubFooter1 = 11,
    bandSubFooter2 = 12
};

// The headers and footers of group levels 1, 2 and 3.
constexpr std::array<int, 3> groupHeaderBands = {bandGroupHeader, bandSubHeader1, bandSubHeader2};
// Both arrays are indexed by the group level minus one, so level 2 takes element 1, the same way
// as changed and previousValues.
constexpr std::array<int, 3> groupFooterBands = {bandGroupFooter, bandSubFooter1, bandSubFooter2};

// The report functions whose calls decide the second pass and the running
// totals of a run.
const QString formattingFunctions = QStringLiteral(
    "dataset_row_number,dataset_group_number,dataset_field_val,dataset_field_hex_val,dataset_param_val,"
    "dataset_field_is_null,dataset_field_exists,dataset_nvl,query_res,dataset_row_count,dataset_row_count_ex,"
    "dataset_min,dataset_max,dataset_sum,dataset_avg,dataset_count,dataset_min_ex,dataset_max_ex,dataset_sum_ex,"
    "dataset_avg_ex,dataset_count_ex,page_count,");

// Leads a stored text that holds an expression still to be evaluated; secondPass strips it before
// the evaluation.
const QString needCalcMark = QStringLiteral("NEED_CALC:");

// Ends a run that a handler asked to stop.
struct TFormatAborted {};

TWZPageKindCode kindCode(const TWZPrintable &object, bool pageLevel)
{
    // The band test comes first because a band is a TWZPrintable too and is coded by its index,
    // not by an object kind.
    if (const auto *band = qobject_cast<const TWZBand *>(&object))
        return TWZPageKindCode::ForBand(band->Index());
    TWZPageObjectKind kind = TWZPageObjectKind::Printable;
    // qobject_cast also accepts derived classes, so a descendant of TWZLabel gets the label kind
    // here. Its Draw may still overwrite the code in the stream, which is why writeObject reads
    // the code back.
    if (qobject_cast<const TWZLabel *>(&object))
        kind = TWZPageObjectKind::Label;
    else if (qobject_cast<const TWZImage *>(&object))
        kind = TWZPageObjectKind::Image;
    else if (qobject_cast<const TWZShape *>(&object))
        kind = TWZPageObjectKind::Shape;
    else if (qobject_cast<const TWZCheckbox *>(&object))
        kind = TWZPageObjectKind::Checkbox;
    return TWZPageKindCode::ForObject(kind, pageLevel);
}

// Page offsets are stored in 32 bits and page lengths as signed 32-bit numbers, so a run has to
// stop before a position outgrows them.
[[noreturn]] void raisePageFileTooLarge()
{
    throw Exception(QStringLiteral("WZR-00006: The formatted pages do not fit into a page file of 2 GB."));
}

} // namespace

// --- one formatting run -------------------------------------------------------

class TWZPageFormatter {
public:
    TWZPageFormatter(TWZReport &report, int zoomFactor, TPreviewImage *image1, TPreviewImage *image2,
                     TCanvas *formCanvas)
        : r(report), data(*report.DataOptions()), page(*report.PageOptions()), stream(*report.Stream()),
          measureImage(ScreenMeasureImage()), measure(&measureImage), zoom(zoomFactor), image1(image1), image2(image2),
          formCanvas(formCanvas)
    {
        // A stretching text is measured for its band's height and again
        // when it is placed.
        measure.SetRememberMeasures(true);
    }

    // The walk and the finished stream; TFormatAborted when a handler
    // stopped it.
    void Run();
    bool Redraw() const { return redraw; }

private:
    TWZBand &band(int index) const { return *r.Bands[index]; }
    int heightOf(int index) const { return band(index).HeightPix(); }
    // Visible, and allowed on this page.
    bool shownHere(int index) const
    {
        // On page 1 a band needs OnFirstPage as well as Visible; on later pages Visible is enough.
        // CurrentPage must already be that of the page being filled, which startPage sees to
        // before its first band.
        return band(index).Visible() && (r.CurrentPage() > 1 || band(index).OnFirstPage());
    }
    // Room for the footer is kept on each page where it may print. OnLastPage is not considered,
    // because nobody knows while a page is filling whether it will be the last.
    int footerHeight() const { return shownHere(bandPageFooter) ? heightOf(bandPageFooter) : 0; }
    int headerHeight() const;
    int pageBottom() const { return page.PageH - bottomMargin; }

    void processRecord();
    void startPage();
    void finishPage();
    void endOfPage(bool lastPage);
    void endOfData();
    void headerBand(int index, int left);
    void pageTotals();
    void pageFooter(bool lastPage);
    void columnCheck(int height);
    bool pageBreakCheck(int index);
    void bandStep(int index, bool groupFooter);
    void dataBand();
    void doPendingFills();
    // Limits every step back to a single record, which is all that FormatPages asks
    // BeginForwardReading to allow for. No step is taken when the group footers have already moved
    // the data, when the data has ended and the last record is the right one anyway, or on the
    // first record, which has none before it.
    bool canStepBack() const { return !movedBack && !dataEnded && r.RecNo() > 1; }
    void stepBack();
    void stepForward();

    // Writes the band, then its objects at the box's top left.
    void emitBand(int index, const QRect &box, int limit);
    void printObject(int x, int y, int bandIndex, TWZPrintable &object);
    void writeObject(TWZPrintable &object, const QRect &box, int bandIndex);
    // The bottom edge to which the band's objects may be adjusted, never below the band itself. It
    // is 0 when nothing in the band stretches, and printObject then leaves the bottoms alone.
    int limitOf(int index, int height) { return std::min(r.MaxBottom(index, measure), height); }

    void secondPass();
    void finishStream();
    void checkPosition(qint64 position) const
    {
        if (position > MaxPageStreamPosition)
            raisePageFileTooLarge();
    }

    TWZReport &r;
    TwzReportDataOptions &data;
    TwzReportPageOptions &page;
    QIODevice &stream;
    // Has to be declared before measure, which is constructed on a pointer to it.
    QImage measureImage;
    TCanvas measure;
    const int zoom;
    TPreviewImage *image1;
    TPreviewImage *image2;
    TCanvas *formCanvas;

    int y = 0;
    int columnNumber = 1;
    int columnOffset = 0;
    int lastBand = -1;
    // The height and limit of the band being printed, set by emitBand and read by printObject. A
    // band that prints inside another band's step has to save and restore both.
    int bandHeight = 0;
    int adjustLimit = 0;
    // Starts at -1 so that the first record makes it 0: the count is that of the records already
    // on the page when a new one arrives. With 10 records per page the eleventh record finds 10
    // here and breaks the page, which sets the count back to 0 for that same record.
    int recordsOnPage = -1;
    int recordCounter = 0;
    qint64 pageStart = 0;
    int objectCounter = 0;
    // The object boxes wait in a file of their own until the pages are
    // done, so that memory does not grow with the report; those of the page
    // under way are gathered first.
    QTemporaryFile boxes;
    QByteArray pageBoxes;
    QBuffer pageBoxBuffer{&pageBoxes};
    TwzReportCellPosition record;
    // One 32-bit little-endian stream offset for each started page, appended by startPage and
    // written out by finishStream.
    QByteArray pageTable;
    int leftMargin = 0;
    int rightMargin = 0;
    int topMargin = 0;
    int bottomMargin = 0;
    std::array<QString, 3> previousValues;
    std::array<bool, 3> changed{};
    bool movedBack = false;
    bool headerPrinted = false;
    bool pendingFills = false;
    bool dataEnded = false;
    bool redraw = false;
};

// The y position just below the headers of a fresh page. pageBreakCheck compares it with y to tell
// whether anything has been printed under them. With a top margin of 40, a page header of 30 and a
// column header of 20, a later page starts its records at 90.
int TWZPageFormatter::headerHeight() const
{
    int height = topMargin;
    const bool laterPage = r.PageCount() > 1;
    if (band(bandPageHeader).Visible() && (laterPage || band(bandPageHeader).OnFirstPage()))
        height += heightOf(bandPageHeader);
    if (band(bandTitle).Visible() && r.PageCount() == 1)
        height += heightOf(bandTitle);
    if (band(bandColumnHeader).Visible() && (laterPage || band(bandColumnHeader).OnFirstPage()))
        height += heightOf(bandColumnHeader);
    return height;
}

// Drives the whole run: header, records, closing bands, second pass, then the trailing tables. The
// last page stays open until finishStream, so its length is filled in after the second pass has
// rewritten its texts in place.
void TWZPageFormatter::Run()
{
    // The margins are read before the first startPage, because the page position and every fitting
    // test build on them.
    leftMargin = page.LeftMarginPix();
    rightMargin = page.RightMarginPix();
    topMargin = page.TopMarginPix();
    bottomMargin = page.BottomMarginPix();
    if (!boxes.open())
        throw EFOpenError(QStringLiteral("Cannot create a temporary file. %1").arg(boxes.errorString()));
    pageBoxBuffer.open(QIODevice::WriteOnly);

    stream.seek(0);
    r.HeaderToStream(stream);
    r.SetPageCount(0);
    r.SetCurrentPage(0);
    for (int level = 1; level <= 3; ++level) {
        r.SetGroupRecNo(level, 0);
        r.SetGroupNumber(level, 0);
    }

    // An empty data set still yields one page with its headers, and endOfData adds the totals and
    // the footer to it.
    if (data.IsDatasetEmpty()) {
        startPage();
    } else {
        data.DatasetFirst();
        while (!data.IsDatasetEof()) {
            processRecord();
            data.DatasetNext();
        }
    }
    endOfData();
    secondPass();
    finishStream();
}

// --- records ----------------------------------------------------------------

void TWZPageFormatter::processRecord()
{
    // Both flags belong to one record. headerPrinted tells the page footers that this record has
    // already begun to appear on the page; pendingFills tells that its values are not yet in the
    // page and report totals.
    headerPrinted = false;
    pendingFills = false;
    ++recordCounter;
    r.SetRecNo(recordCounter);
    if (recordCounter == 1)
        startPage();
    else
        r.SetPageRecNo(r.PageRecNo() + 1);
    // The group numbers move on before it is known whether a group ends. stepBack can then take
    // one off again for the footers, and the levels that changed are set to 1 further down.
    r.MoveGroupRecNos(1);
    ++recordsOnPage;

    // Group changes; a change counts on every level below it, and the first
    // record starts a group on every level that has an expression.
    const TwzReportReportOptions &options = *r.ReportOptions();
    const QString expressions[3] = {options.GroupingExpression1(), options.GroupingExpression2(),
                                    options.GroupingExpression3()};
    for (int level = 0; level < 3; ++level) {
        changed[level] = false;
        if (expressions[level].trimmed().isEmpty())
            continue;
        // Evaluated on the new record, before any footer moves the data back.
        const QString value = r.ExpressionValue(expressions[level], &r);
        bool above = false;
        for (int upper = 0; upper < level; ++upper)
            above = above || changed[upper];
        // A change on an upper level starts the lower groups anew even if their own value is the
        // same. Grouped by country and city, going from A/Springfield to B/Springfield ends both
        // groups. A level without an expression stays unchanged, so its bands do not print.
        changed[level] = recordCounter == 1 || above || value != previousValues[level];
        if (changed[level])
            previousValues[level] = value;
    }

    if (recordCounter > 1) {
        movedBack = false;
        // Footers close from the innermost level outwards, while the headers below open from the
        // outermost inwards. The first footer that prints steps the data back, the others find
        // movedBack set, and one step forward after the loop returns to the new record.
        for (int level = 2; level >= 0; --level) {
            if (changed[level] && band(groupFooterBands[level]).Visible())
                bandStep(groupFooterBands[level], true);
        }
        if (movedBack) {
            stepForward();
            movedBack = false;
        }
    }

    TWZDBStats *stats = r.DBStats();
    for (int level = 1; level <= 3; ++level) {
        if (!changed[level - 1])
            continue;
        // The numbers and statistics of a group restart only after its footers have printed, as
        // these still show the old group's values.
        r.SetGroupRecNo(level, 1);
        r.SetGroupNumber(level, r.GroupNumber(level) + 1);
        if (stats)
            stats->ResetAll(level, false);
    }
    // The group levels take in the new record before the headers print, so a header's group values
    // already include it. Levels 0 and -1 wait in doPendingFills until it is known on which page
    // the record lands.
    if (stats) {
        for (int level = 1; level <= 3; ++level)
            stats->FillAll(r.Calculator(), level, false, false);
    }
    pendingFills = true;

    for (int level = 0; level < 3; ++level) {
        if (changed[level] && band(groupHeaderBands[level]).Visible()) {
            bandStep(groupHeaderBands[level], false);
            headerPrinted = true;
        }
    }

    dataBand();
    // Catches the record whose data band is invisible: dataBand returns early then, and its values
    // would otherwise miss the page and report totals.
    doPendingFills();
    if (r.OnFormatProgress && !data.DatabaseSQLBased())
        r.OnFormatProgress(&r, recordCounter);
}

// Adds the current record to the totals of the report (level 0) and of the page (level -1), at
// most once per record. It is held back until the page break is decided: if the record opens a new
// page, the old page's totals must print without it, and startPage must reset level -1 before it
// is added.
void TWZPageFormatter::doPendingFills()
{
    if (!pendingFills)
        return;
    pendingFills = false;
    if (TWZDBStats *stats = r.DBStats()) {
        stats->FillAll(r.Calculator(), 0, false, false);
        stats->FillAll(r.Calculator(), -1, false, false);
    }
}

// The footers show the last record of the ending group: the data steps back
// one record, and every record number with it.
void TWZPageFormatter::stepBack()
{
    const qint32 recNo = r.RecNo();
    data.DatasetPrev();
    r.SetRecNo(recNo - 1);
    r.SetPageRecNo(r.PageRecNo() - 1);
    r.MoveGroupRecNos(-1);
}

// The exact reverse of stepBack. Each stepBack needs one of these before the walk goes on, or the
// next record would be read twice.
void TWZPageFormatter::stepForward()
{
    const qint32 recNo = r.RecNo();
    data.DatasetNext();
    r.SetRecNo(recNo + 1);
    r.SetPageRecNo(r.PageRecNo() + 1);
    r.MoveGroupRecNos(1);
}

// --- pages ------------------------------------------------------------------

void TWZPageFormatter::startPage()
{
    // A count of 1 here means that page 1 has just been closed by finishPage and page 2 is about
    // to start, so the first page can be shown while the rest is still being formatted.
    if (r.PageCount() == 1)
        r.DrawPage(false, false, 1, zoom, image1, image2, formCanvas);
    y = topMargin;
    columnOffset = 0;
    columnNumber = 1;
    lastBand = -1;
    // Only the page's own totals start over; those of the groups and of the report run on across
    // pages.
    if (TWZDBStats *stats = r.DBStats())
        stats->ResetAll(-1, false);
    r.SetPageRecNo(1);
    r.SetPageCount(r.PageCount() + 1);
    r.SetCurrentPage(r.PageCount());
    // Asked before anything of the new page is written or entered in the page table, so a stopped
    // run leaves no trace of it. The exception skips the rest of Run, and FormatPages turns it
    // into a false result.
    if (r.PageCount() > 1 && r.OnAfterFormatPage) {
        bool abort = false;
        r.OnAfterFormatPage(&r, r.PageCount(), abort);
        if (abort) {
            // The page asked for is never started.
            r.SetPageCount(r.PageCount() - 1);
            r.SetCurrentPage(r.PageCount());
            throw TFormatAborted();
        }
    }

    pageStart = stream.pos();
    checkPosition(pageStart);
    const quint32 position = quint32(pageStart);
    AppendUInt32LE(pageTable, position);
    TBinaryWriter out(stream);
    out.WriteInt32(0); // the page's length, once it is known
    out.WriteInt32(r.PageCount());

    headerBand(bandPageHeader, leftMargin);
    if (r.CurrentPage() == 1 && band(bandTitle).Visible()) {
        const int height = heightOf(bandTitle);
        const QRect box = RectFromEdges(leftMargin, y, leftMargin + r.BandWidth(bandTitle), y + height);
        emitBand(bandTitle, box, limitOf(bandTitle, height));
        y += height;
        lastBand = bandTitle;
    }
    headerBand(bandColumnHeader, columnOffset + leftMargin);
}

// Closes the page under way: fills in the length that startPage left at 0, moves the gathered
// boxes to the temporary file and empties the buffer for the next page. The length does not count
// its own four bytes: a page from offset 100 to 500 stores 396.
void TWZPageFormatter::finishPage()
{
    const qint64 end = stream.pos();
    checkPosition(end);
    stream.seek(pageStart);
    TBinaryWriter(stream).WriteInt32(qint32(end - pageStart - 4));
    // Writing has to go on behind the page, not behind the length just filled in.
    stream.seek(end);
    if (boxes.write(pageBoxes) != pageBoxes.size())
        throw EWriteError(QStringLiteral("Cannot write a temporary file. %1").arg(boxes.errorString()));
    // A page of a single pass is final now: a reader of the page file may
    // take it.
    if (r.OnPageFormatted && !r.DoublePass() && r.FlushPageFile())
        r.OnPageFormatted(r.PageCount(), pageBoxes);
    // The buffer device keeps its own position, so it goes back to 0 together with the emptied
    // bytes; otherwise the next page's boxes would begin at the old offset.
    pageBoxes.clear();
    pageBoxBuffer.seek(0);
}

// The objects placed on the report itself are written after the footer, so they get the highest
// order numbers of the page and lie at page coordinates, without a band's offset.
void TWZPageFormatter::endOfPage(bool lastPage)
{
    pageFooter(lastPage);
    for (int i = 0; i < r.ComponentCount(); ++i) {
        if (auto *object = qobject_cast<TWZPrintable *>(r.Components(i)))
            printObject(0, 0, -1, *object);
    }
}

// The page and column headers print in the middle of another band's step:
// that band's height and adjust limit stay.
void TWZPageFormatter::headerBand(int index, int left)
{
    if (!shownHere(index))
        return;
    const int savedHeight = bandHeight;
    const int savedLimit = adjustLimit;
    const int height = heightOf(index);
    const QRect box = RectFromEdges(left, y, left + r.BandWidth(index), y + height);
    emitBand(index, box, limitOf(index, height));
    y += height;
    lastBand = index;
    bandHeight = savedHeight;
    adjustLimit = savedLimit;
}

void TWZPageFormatter::pageTotals()
{
    // The test of lastBand keeps the totals from printing twice in a row for the same page.
    if (!shownHere(bandPageTotals) || lastBand == bandPageTotals)
        return;
    const int savedHeight = bandHeight;
    const int savedLimit = adjustLimit;
    const int height = heightOf(bandPageTotals);
    // The totals of a page show its last record.
    const bool stepped = canStepBack() && !headerPrinted;
    if (stepped)
        stepBack();
    bandHeight = height;
    columnCheck(height);
    const int left = columnOffset + leftMargin;
    const QRect box = RectFromEdges(left, y, left + r.BandWidth(bandPageTotals), y + height);
    emitBand(bandPageTotals, box, limitOf(bandPageTotals, height));
    if (stepped)
        stepForward();
    y += height;
    lastBand = bandPageTotals;
    bandHeight = savedHeight;
    adjustLimit = savedLimit;
}

void TWZPageFormatter::pageFooter(bool lastPage)
{
    const TWZBand &footer = band(bandPageFooter);
    if (!footer.Visible() || (lastPage && !footer.OnLastPage()) || !(r.CurrentPage() > 1 || footer.OnFirstPage()))
        return;
    const int savedHeight = bandHeight;
    const int savedLimit = adjustLimit;
    const bool stepped = canStepBack() && !headerPrinted;
    if (stepped)
        stepBack();
    const int height = heightOf(bandPageFooter);
    // The footer hangs from the bottom margin instead of following y, so it sits at the same place
    // however full the page is. y is left as it was.
    const QRect box = RectFromEdges(leftMargin, pageBottom() - height, leftMargin + r.BandWidth(bandPageFooter),
                                    pageBottom());
    emitBand(bandPageFooter, box, limitOf(bandPageFooter, height));
    if (stepped)
        stepForward();
    lastBand = bandPageFooter;
    bandHeight = savedHeight;
    adjustLimit = savedLimit;
}

// Moves to the next column when a band of this height no longer fits above the footer. In the last
// column it does nothing, as the break is then up to pageBreakCheck. A band that ends exactly at
// the footer's top still fits.
void TWZPageFormatter::columnCheck(int height)
{
    if (columnNumber >= page.ColumnCount())
        return;
    if (height + y + footerHeight() <= pageBottom())
        return;
    ++columnNumber;
    columnOffset += r.BandWidth(bandColumnHeader) + page.ColumnSpace();
    // The new column starts below the page header and, on page 1, the title, which span all
    // columns and are not repeated. Only the column header prints again.
    y = topMargin + (shownHere(bandPageHeader) ? heightOf(bandPageHeader) : 0)
        + (r.CurrentPage() == 1 && band(bandTitle).Visible() ? heightOf(bandTitle) : 0);
    headerBand(bandColumnHeader, columnOffset + leftMargin);
}

// Decides whether the band about to print needs a new page and, if so, ends this one in a fixed
// order: page totals, footer and page objects, page length, next page. bandHeight must hold the
// height of the coming band. Without a break the current record surely belongs to this page, so
// its pending totals are added at once.
bool TWZPageFormatter::pageBreakCheck(int index)
{
    bool breaks = false;
    const bool forcing = index == bandGroupHeader || index == bandData || index == bandTotals || index == bandSubHeader1
                         || index == bandSubHeader2;
    // A forced break is skipped while y is still at the bottom of the headers, or a band that asks
    // for a new page would leave an empty page behind it.
    if (band(index).ForceNewPage() && forcing && headerHeight() < y) {
        breaks = true;
    } else if (page.RecordsPerPage() > 0 && page.RecordsPerPage() == recordsOnPage) {
        breaks = true;
    } else if (columnNumber >= page.ColumnCount()) {
        // Room is kept for the page totals as well as the footer. With a page bottom of 1000, y at
        // 900, a footer of 50 and totals of 30, a band of 20 still fits and one of 21 breaks the
        // page.
        const int totals = lastBand != bandPageTotals && shownHere(bandPageTotals) ? heightOf(bandPageTotals) : 0;
        breaks = totals + y + footerHeight() + bandHeight > pageBottom();
    }
    if (!breaks) {
        doPendingFills();
        return false;
    }
    pageTotals();
    endOfPage(false);
    finishPage();
    recordsOnPage = 0;
    startPage();
    return true;
}

// --- bands ------------------------------------------------------------------

void TWZPageFormatter::bandStep(int index, bool groupFooter)
{
    // Prints a group band. The order matters: the column is checked first, then the data steps
    // back for a footer, and only then may the page break, so that bands printed by that break
    // find movedBack set and do not step back a second time. The box is built last, since both
    // checks can change y and the column.
    const int height = heightOf(index);
    bandHeight = height;
    columnCheck(height);
    if (groupFooter && !movedBack && !dataEnded) {
        stepBack();
        movedBack = true;
    }
    pageBreakCheck(index);
    const int left = columnOffset + leftMargin;
    const QRect box = RectFromEdges(left, y, left + r.BandWidth(index), y + height);
    emitBand(index, box, limitOf(index, height));
    y += height;
    lastBand = index;
}

// The local data is the band and hides the member of the same name, which holds the data options.
void TWZPageFormatter::dataBand()
{
    const TWZBand &data = band(bandData);
    if (!data.Visible())
        return;
    const int stretchLimit = r.MaxBottom(bandData, measure);
    int height = data.HeightPix();
    // The band grows to its lowest stretching object, and the bottom frame line gets room of its
    // own below that. With a design height of 20, a lowest bottom of 35 and a pen of 2, the band
    // becomes 37 high while the adjust limit stays 35, so the objects end above the line.
    if (data.AutoStretch() && stretchLimit > height) {
        height = stretchLimit;
        if (data.Frame() & wzFrameBottom)
            height += data.PenWidth();
    }
    bandHeight = height;
    columnCheck(height);
    // After a break the page totals have been reset, so the record is now added to those of its
    // new page, before the band prints.
    if (pageBreakCheck(bandData))
        doPendingFills();
    const int left = columnOffset + leftMargin;
    const QRect box = RectFromEdges(left, y, left + r.BandWidth(bandData), y + height);
    emitBand(bandData, box, std::min(stretchLimit, height));
    y += height;
    lastBand = bandData;
}

// Prints what follows the last record. dataEnded is set first because no band from here on may
// step back: the data already stands on the record the footers have to show.
void TWZPageFormatter::endOfData()
{
    dataEnded = true;
    if (data.DataSourceType() != rdstDB) {
        const int last = data.DataSourceType() == rdstFileSystem ? int(data.FileFolderList().size())
                                                                 : int(data.DataList()->Count());
        if (r.RecNo() > last)
            r.SetRecNo(last);
    }
    if (recordCounter > 0) {
        const TwzReportReportOptions &options = *r.ReportOptions();
        const QString expressions[3] = {options.GroupingExpression1(), options.GroupingExpression2(),
                                        options.GroupingExpression3()};
        // At the end every group that has an expression is closed, innermost first, whether or not
        // its value changed. Without a single record no group was opened, so no footer prints.
        for (int level = 2; level >= 0; --level) {
            if (!expressions[level].trimmed().isEmpty() && band(groupFooterBands[level]).Visible())
                bandStep(groupFooterBands[level], true);
        }
    }
    pageTotals();
    if (band(bandTotals).Visible()) {
        const int stretchLimit = r.MaxBottom(bandTotals, measure);
        const int height = heightOf(bandTotals);
        bandHeight = height;
        columnCheck(height);
        pageBreakCheck(bandTotals);
        const int left = columnOffset + leftMargin;
        const QRect box = RectFromEdges(left, y, left + r.BandWidth(bandTotals), y + height);
        emitBand(bandTotals, box, std::min(stretchLimit, height));
        lastBand = bandTotals;
    }
    endOfPage(true);
}

// --- objects ----------------------------------------------------------------

void TWZPageFormatter::emitBand(int index, const QRect &box, int limit)
{
    TWZBand &b = band(index);
    bandHeight = box.height();
    adjustLimit = limit;
    // The band goes out before its objects, so its box gets the lower order number and lies
    // beneath them.
    writeObject(b, box, index);
    for (int i = 0; i < b.ComponentCount(); ++i) {
        if (auto *object = qobject_cast<TWZPrintable *>(b.Components(i)))
            printObject(box.left(), box.top(), index, *object);
    }
}

// Works out the final box of one object and writes it. x and y are the top left of its band, or 0
// for objects on the page; the parameter y hides the member y.
void TWZPageFormatter::printObject(int x, int y, int bandIndex, TWZPrintable &object)
{
    if (!object.IsOnPaper())
        return;
    // Objects on the page itself are not bound to a band's height.
    const int heightLimit = bandIndex == -1 ? page.PageH : bandHeight;
    auto *label = qobject_cast<TWZLabel *>(&object);
    auto *image = qobject_cast<TWZImage *>(&object);
    QRect box;
    // Texts and images that size themselves are measured on their current value, then cut to the
    // height of the band, or of the page for an object outside the bands. Other objects keep their
    // design size.
    if (label && (label->AutoSize() || label->AutoStretch())) {
        box = label->AdjustBounds(measure, label->GetValue(), false).translated(x, y);
        box.setHeight(std::min(box.height(), heightLimit));
    } else if (image && image->AutoSize()) {
        box = image->AdjustBounds(nullptr, false).translated(x, y);
        box.setHeight(std::min(box.height(), heightLimit));
    } else {
        box = object.ClientRect().translated(x, y);
    }
    // Pulls the bottoms of labels and some images down to a common line; a box that already
    // reaches lower is not shortened. In a band at y 100 with a limit of 35, a label ending at 118
    // is extended to 135.
    if (bandIndex != -1 && band(bandIndex).AdjustBottoms() && adjustLimit > 0 && adjustLimit != page.PageH
        && (label || (image && image->SourceType() > 0))) {
        const int bottom = std::max(RectBottom(box), y + adjustLimit);
        box.setHeight(bottom - box.top());
    }
    writeObject(object, box, bandIndex);
}

// Writes the kind code, lets the object write itself through Draw without a canvas, then reads the
// start of that record back to learn what was really written. The box record is built from those
// bytes and not from the box passed in, because Draw may change both the box and the code.
void TWZPageFormatter::writeObject(TWZPrintable &object, const QRect &box, int bandIndex)
{
    const bool pageLevel = bandIndex == -1;
    TBinaryWriter(stream).WriteInt32(kindCode(object, pageLevel).code());
    const qint64 p = stream.pos();

    // The writing state is undone on the error path too, so that an object does not stay in it
    // after a failed run.
    const TWZObjectState saved = object.ObjectState();
    object.SetObjectState(osWriting);
    QRect out = box;
    bool printed = true;
    try {
        object.Draw(nullptr, out, printed);
    } catch (...) {
        object.SetObjectState(saved);
        throw;
    }
    object.SetObjectState(saved);

    const qint64 end = stream.pos();
    checkPosition(end);
    // What went out: the kind code (an object may have rewritten it), the
    // printed flag and the box.
    stream.seek(p - 4);
    const QByteArray head = stream.read(4 + 1 + 16);
    stream.seek(end);
    // An object that did not print gets no box and uses up no order number.
    if (head.size() < 5 || head.at(4) == 0)
        return;
    if (head.size() < 21)
        RaiseInvalidReportStructure();
    const auto int32At = [&head](int offset) { return LoadInt32LE(head.constData() + offset); };
    const int written = int32At(0);
    const int left = int32At(5);
    const int right = int32At(9);
    const int top = int32At(13);
    const int bottom = int32At(17);
    // A plain printable belongs to no band.
    const bool plainObject = written == qint32(TWZPageObjectKind::Printable);
    const int boxBand = object.IsBand() ? bandIndex : (pageLevel || plainObject) ? -1 : bandIndex;
    ++objectCounter;
    record.Left = left;
    record.Top = top;
    record.ZOrder = objectCounter;
    record.Width = right - left;
    record.Height = bottom - top;
    record.ObjectType = quint16(written);
    record.PageNum = r.CurrentPage();
    record.BandIndex = qint8(boxBand);
    // Points at the kind code, so a box leads straight to the start of its object's record.
    record.StreamPos = quint32(p - 4);
    WriteCellPositionRecord(pageBoxBuffer, record);
}

// --- the end of the stream ----------------------------------------------------

void TWZPageFormatter::secondPass()
{
    // Evaluates the expressions that had to wait for the end of the walk and writes the results
    // over the stored texts. The pages keep their layout because each text keeps its number of
    // characters.
    if (!r.DoublePass() || r.DoublePassAnchors().isEmpty())
        return;
    r.SetFinalPass(true);
    const TDoublePassAnchors anchors = r.DoublePassAnchors();
    for (const TDoublePassAnchor &anchor : anchors) {
        const qint64 saved = stream.pos();
        stream.seek(anchor.StreamPos);
        TWZPageRecordReader in(stream, CurrentEngineMajorVersion());
        const QString stored = in.ReadText();
        // The length includes the mark, so it is the room for the result. A stored
        // NEED_CALC:page_count() has 22 characters; a result of 7 is padded with 21 blanks, and a
        // longer result than the room is cut.
        const qsizetype length = stored.size();
        QString expression = stored;
        if (expression.startsWith(needCalcMark))
            expression.remove(0, needCalcMark.size());
        QString value = r.ExpressionValue(expression, nullptr);
        if (auto *formatted = qobject_cast<TWZExpression *>(anchor.Component))
            value = formatted->FormatExpressionValue(value);
        if (value.size() > length) {
            value.truncate(length);
        } else if (value.size() < length) {
            // Padded by the label's alignment: 1 right, 2 centred.
            for (int skip = 0; skip < 3; ++skip)
                in.ReadInt32();
            in.ReadText();
            in.ReadInt32();
            in.ReadInt32();
            const qint32 align = in.ReadInt32();
            const qsizetype missing = length - value.size();
            if (align == 1)
                value = QString(missing, QLatin1Char(' ')) + value;
            else if (align == 2)
                value = QString(missing / 2, QLatin1Char(' ')) + value
                        + QString(missing - missing / 2, QLatin1Char(' '));
            else
                value += QString(missing, QLatin1Char(' '));
        }
        stream.seek(anchor.StreamPos);
        WriteStreamText(stream, value);
        stream.seek(saved);
        // Page 1 may already have been drawn with the provisional texts, so FormatPages has to
        // draw it again.
        redraw = true;
    }
    r.DoublePassAnchors().clear();
}

// Closes the last page and appends, in this order, the boxes, their size in bytes, the page table
// and its size in bytes. A reader starts from the last four bytes and works backwards, as
// FormatPages does for a static report, so nothing may be written after them.
void TWZPageFormatter::finishStream()
{
    stream.seek(stream.size());
    finishPage();
    const qint64 boxBytes = boxes.size();
    checkPosition(stream.pos() + boxBytes);
    boxes.seek(0);
    QByteArray chunk;
    // Copied in pieces of 1 MB, so that the boxes of a long report are not held in memory all at
    // once.
    while (!(chunk = boxes.read(1 << 20)).isEmpty()) {
        if (stream.write(chunk) != chunk.size())
            throw EWriteError(QStringLiteral("Cannot write the page file. %1").arg(stream.errorString()));
    }
    TBinaryWriter(stream).WriteInt32(qint32(boxBytes));
    stream.write(pageTable);
    TBinaryWriter(stream).WriteInt32(qint32(pageTable.size()));
    checkPosition(stream.pos());
}

// --- the report's side ----------------------------------------------------------

int TWZReport::MaxBottom(int BandIndex, TCanvas &Canvas)
{
    // Gives the lowest bottom edge, relative to the band, of the stretching labels and self-sizing
    // images that will print; 0 for an unknown index or a band without such objects.
    if (BandIndex < 0 || BandIndex >= int(Bands.size()))
        return 0;
    int result = 0;
    TWZBand *band = Bands[BandIndex];
    for (int i = 0; i < band->ComponentCount(); ++i) {
        auto *object = qobject_cast<TWZPrintable *>(band->Components(i));
        if (!object)
            continue;
        if (auto *label = qobject_cast<TWZLabel *>(object)) {
            if (label->AutoStretch() && label->IsOnPaper()) {
                QString value = label->GetValue();
                // Blanks and empty lines at the end of a text must not stretch the band.
                while (!value.isEmpty() && value.back().isSpace())
                    value.chop(1);
                result = std::max(result, label->TopPix() + label->AdjustBounds(Canvas, value, false).height());
            }
        } else if (auto *image = qobject_cast<TWZImage *>(object)) {
            if (image->AutoSize() && image->IsOnPaper())
                result = std::max(result, image->TopPix() + image->AdjustBounds(nullptr, false).height());
        }
    }
    return result;
}

// Derives all pixel sizes from the millimetres, not from earlier pixels, so calling it again with
// another resolution piles up no rounding errors. Bands only get a height here, while the objects
// get all four values.
void TWZReport::ApplyPixelGeometry(float PixPerMMx, float PixPerMMy)
{
    FPageOptions->ApplyPixelsPerMM(PixPerMMx, PixPerMMy);
    FLeftMarginPix = FPageOptions->LeftMarginPix();
    FRightMarginPix = FPageOptions->RightMarginPix();
    FTopMarginPix = FPageOptions->TopMarginPix();
    FBottomMarginPix = FPageOptions->BottomMarginPix();
    FColumnSpace = FPageOptions->ColumnSpace();
    const auto pixels = [](float mm, float factor, const TComponent *object, const char *name) {
        return RoundToPagePixels(double(mm) * factor, object->Name() + QLatin1Char('.') + QLatin1String(name), mm);
    };
    const auto place = [&](TWZPrintable *object) {
        object->FLeftPix = pixels(object->FLeftMM, PixPerMMx, object, "LeftMM");
        object->FTopPix = pixels(object->FTopMM, PixPerMMy, object, "TopMM");
        object->FWidthPix = pixels(object->FWidthMM, PixPerMMx, object, "WidthMM");
        object->FHeightPix = pixels(object->FHeightMM, PixPerMMy, object, "HeightMM");
    };
    for (TWZBand *band : Bands) {
        band->FHeightPix = pixels(band->FHeightMM, PixPerMMy, band, "HeightMM");
        for (int i = 0; i < band->ComponentCount(); ++i) {
            if (auto *object = qobject_cast<TWZPrintable *>(band->Components(i)))
                place(object);
        }
    }
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto *object = qobject_cast<TWZPrintable *>(Components(i)))
            place(object);
    }
}

void TWZReport::ApplyVariableInitValues(const TStrings *VarInitValues)
{
    // The values of the last run are dropped first, then the declared ones are set, and the
    // caller's come last so that they win.
    FReportOptions->FreeVariableValues();
    if (FReportOptions->VariableList().Count() > 0) {
        FReportOptions->CreateVariableValues();
        FReportOptions->VariableValues()->Assign(FReportOptions->VariableList());
    }
    if (!VarInitValues)
        return;
    for (qsizetype i = 0; i < VarInitValues->Count(); ++i) {
        const QString line = VarInitValues->Strings(i);
        // Split at the first equals sign only, so a=b=c gives the name a and the value b=c. A line
        // without the sign sets an empty value.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            FReportOptions->SetVariableValue(line.trimmed().toUpper(), QString());
        else
            FReportOptions->SetVariableValue(line.left(equals), line.mid(equals + 1));
    }
}

// Makes FStream ready. A static report reads finished pages from the external stream or the
// template file; any other report prepares its data, pixel sizes and variables and gets a new page
// file. The marks of an earlier second pass are cleared in both cases, as FormatPages collects
// them anew.
void TWZReport::LoadPreview(const QString &PageFile, const TStrings *VarInitValues, float ScreenPixInMMx,
                            float ScreenPixInMMy)
{
    if (FStatic) {
        ReleasePageStream();
        if (FExternalStream) {
            FStream = FExternalStream;
        } else {
            auto file = std::make_unique<QFile>(FTemplateFileName);
            if (!file->open(QIODevice::ReadOnly))
                throw EFOpenError(
                    QStringLiteral("Cannot open file \"%1\". %2").arg(FTemplateFileName, file->errorString()));
            FStaticFile = std::move(file);
            FStream = FStaticFile.get();
        }
        FPageFileName.clear();
        FPagesComplete = true;
    } else {
        TwzReportDataOptions &data = *FDataOptions;
        if (data.DataSourceType() == rdstDB) {
            TDataSet *dataset = data.Dataset();
            const bool wasOpen = dataset && dataset->Active();
            data.ApplySortOrder();
            data.ApplyFilter();
            // Sorting or filtering may leave the data set closed. It is opened again only if it
            // was open before, so a closed one stays closed.
            if (dataset && wasOpen && !dataset->Active())
                dataset->SetActive(true);
            FRecordCount = data.DatabaseSQLBased() ? 1 : (dataset && dataset->Active() ? dataset->RecordCount() : 0);
        } else {
            // Files and folders are read afresh; the lines a host handed in
            // are the data itself and stay.
            if (data.DataSourceType() != rdstList)
                data.DeactivateDataset();
            data.ActivateDataset();
            FRecordCount = data.DataSourceType() == rdstFileSystem ? int(data.FileFolderList().size())
                                                                   : int(data.DataList()->Count());
        }
        ApplyPixelGeometry(ScreenPixInMMx, ScreenPixInMMy);
        ApplyVariableInitValues(VarInitValues);

        ReleasePageStream();
        FPagesComplete = false;
        FPageFileName = PageFile;
        FCurrentPage = 1;
        FPageFile = std::make_unique<TwzPageFile>(PageFile);
        FStream = &FPageFile->Stream();
    }
    FFinalPass = false;
    FDoublePass = false;
    FDoublePassComponents.clear();
    FDoublePassAnchors.clear();
    FInPreview = true;
}

// True only when the current stream is the report's own page file. finishPage relies on this: it
// announces a finished page only once the page has been flushed for a second reader.
bool TWZReport::FlushPageFile()
{
    if (!FPageFile || FStream != &FPageFile->Stream())
        return false;
    FPageFile->Flush();
    return true;
}

bool TWZReport::OpenPageFileReader(QFile &Reader) const
{
    return FPageFile && FPageFile->OpenReader(Reader);
}

void TWZReport::ReleasePageStream()
{
    // An external stream that the report does not have to destroy is forgotten once it has been
    // used; the next static load then takes the template file unless a stream is set again.
    if (FStream && FStream == FExternalStream && !FDestroyExternalStream)
        FExternalStream = nullptr;
    // FStream does not own what it points to, so it is cleared before the file objects behind it
    // go.
    FStream = nullptr;
    FStaticFile.reset();
    FPageFile.reset();
    FPagesComplete = false;
}

// Undoes what a preview set up, including the filter and sort order that were put on the data set.
void TWZReport::UnloadPreview()
{
    FVisible = false;
    FDoublePassComponents.clear();
    FDoublePassAnchors.clear();
    FReportOptions->FreeVariableValues();
    ReleasePageStream();

    TDataSet *dataset = FDataOptions->Dataset();
    if (dataset && !FDataOptions->Filter().trimmed().isEmpty() && FRemoveFilterOnUnload) {
        dataset->SetFiltered(false);
        dataset->SetFilter(QString());
    }
    if (dataset && !FSortOrder.isEmpty()) {
        QString className = QString::fromLatin1(dataset->metaObject()->className()).toLower();
        // Cuts off a namespace, so that ns::TAdoQuery is compared as tadoquery. How the sort order
        // is removed depends on the class: ADO sets have a sort property, sets without table in
        // their name get their SQL rebuilt without an order, and tables of the listed engines lose
        // their index fields.
        className = className.mid(className.lastIndexOf(QLatin1Char(':')) + 1);
        if (className.startsWith(QLatin1String("tado"))) {
            dataset->SetSort(QString());
        } else if (!className.contains(QLatin1String("table"))) {
            SetDatasetSQLText(BuildSortedSQL(GetDatasetSQLText(dataset), QString()), dataset);
        } else {
            const TDbEngine engine = GetDatasetEngine(dataset);
            if (engine == grwFireDAC || engine == grwIB || engine == grwBDE)
                dataset->SetIndexFieldNames(QString());
        }
    }
    FPageFileName.clear();
    FInPreview = false;
}

// Runs a report from loading to the drawn first page. False means that a handler stopped it or
// that obsolete functions were not replaced; errors come out as exceptions.
bool TWZReport::FormatPages(int ZoomFactor, TPreviewImage *Image1, TPreviewImage *Image2, TCanvas *PreviewFormCanvas,
                            const TStrings *VarInitValues)
{
    ApplyPageMetrics(*FPageOptions);
    LoadPreview(NewPageFileName(), VarInitValues, ScreenPixelsPerMMX, ScreenPixelsPerMMY);

    TWarningDescrs warnings;
    CollectWarnings(warnings);
    if (OnBeforePreview) {
        bool abort = false;
        OnBeforePreview(this, warnings, abort);
        if (abort)
            return false;
    }
    if (!warnings.isEmpty() && !ReplaceObsoleteFunctions())
        return false;

    bool redraw = false;
    if (!FStatic) {
        EnsureCalculator();
        TFunctionDescrs calls;
        if (ListReportFunctions(formattingFunctions, true, calls, true)) {
            bool statistics = false;
            for (const TFunctionDescr &call : calls) {
                // page_count is known only after the last page, and a first parameter of 2
                // likewise asks for the final value. Either one turns on the second pass, which
                // also keeps finishPage from announcing pages whose texts may still change.
                if (call.FunctionName.compare(QLatin1String("page_count"), Qt::CaseInsensitive) == 0
                    || call.FunctionParams.value(0).ParamValue == QLatin1String("2")) {
                    FDoublePass = true;
                    TWZPrintable *object = FindComponentByName(call.ComponentName);
                    if (object && !FDoublePassComponents.contains(object))
                        FDoublePassComponents.append(object);
                }
                statistics = statistics || NameInCommaList(call.FunctionName, ReportStatisticsFunctionNames(), false);
            }
            // Statistics are prepared only if some expression uses them, and this has to happen
            // before the run, which fetches DBStats and feeds it record by record.
            if (statistics)
                SetupStatistics(calls);
        }
    }

    Sizing(FPageOptions->PageW, FPageOptions->PageH);
    if (Image1)
        Image1->SetBounds(0, 0, FPageOptions->PageW, FPageOptions->PageH);

    if (FStatic) {
        FCurrentPage = 1;
        if (FStream->size() < 4 || !FStream->seek(FStream->size() - 4))
            RaiseInvalidReportStructure();
        // The last four bytes hold the size of the page table, and each page takes four bytes in
        // it: a size of 12 means 3 pages. A size that is negative or larger than the stream cannot
        // belong to a page file.
        const qint32 tableSize = TBinaryReader(*FStream).ReadInt32();
        if (tableSize < 0 || tableSize > FStream->size())
            RaiseInvalidReportStructure();
        FPageCount = tableSize / 4;
    } else {
        TReportFormattingScope formatting;
        // Frees the temporary resources on every way out of this block, including an abort or an
        // error. The formatter is declared later and is therefore destroyed first, while the
        // report's resources still exist.
        const struct Cleanup {
            TWZReport &report;
            ~Cleanup() { report.FreeTempResources(); }
        } cleanup{*this};
        // The formatter reads the records once, stepping back one record at
        // most (for the footers of a group or a page), so that its own query
        // need not keep every record it read.
        const bool forward = FDataOptions->BeginForwardReading(1);
        // Used when the run has already failed or been stopped; an error from ending the forward
        // reading must not replace the first one. After a successful run the same call is made
        // directly, so that its error is reported.
        const auto endForward = [&] {
            if (forward)
                ignoreErrors<AnyError>("the run's own error is the one reported",
                                       [&] { FDataOptions->EndForwardReading(); });
        };
        TWZPageFormatter formatter(*this, ZoomFactor, Image1, Image2, PreviewFormCanvas);
        try {
            formatter.Run();
            // Ignored: a handler stopped the run, which the false result tells.
        } catch (const TFormatAborted &) {
            endForward();
            return false;
        } catch (...) {
            endForward();
            throw;
        }
        if (forward)
            FDataOptions->EndForwardReading();
        if (FPageFile)
            FPageFile->Flush();
        // Set only after the whole stream, trailing tables included, has been written and flushed;
        // after an abort or an error it stays false.
        FPagesComplete = true;
        redraw = formatter.Redraw();
    }

    if (!FVisible || redraw)
        DrawPage(false, false, 1, ZoomFactor, Image1, Image2, PreviewFormCanvas);
    FCurrentPage = 1;
    return true;
}

} // namespace tabulix
