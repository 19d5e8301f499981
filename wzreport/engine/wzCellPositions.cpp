/*
 * Keeps the boxes of printed report objects, stores them as fixed-size binary records and works
 * out which column and row of a table each box falls in. A list is loaded or filled, may be
 * filtered and sorted, and is then passed to the grid. TwzCellGrid gathers box edges in
 * IntervalList, snapping nearly equal ones together, turns them into column and row positions page
 * by page, and finally looks each box up in them. The calls must come in that order: Add,
 * ClosePage, ColumnPositions, PlaceCells. Laying the grid moves the boxes themselves, not only
 * their cell numbers.
 */
#include "wzreport/engine/wzCellPositions.h"

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzDrawing.h"
#include "wzreport/engine/wzEngineUtils.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace tabulix {

namespace {

const QString invalidStructure = QStringLiteral("WZR-00004: Invalid report structure.");

// Inserts into an ascending list without repeats; true when it was new.
bool insertSorted(TIntArray &list, qint32 value)
{
    const auto at = std::lower_bound(list.begin(), list.end(), value);
    if (at != list.end() && *at == value)
        return false;
    list.insert(at, value);
    return true;
}

// The fields of a position that sorting carries, as a plain value.
struct PositionValues {
    // Sort empties the collection before refilling it, so the values have to live outside the
    // items. The Init fields are not carried, because Sort sets them anew from the current box.
    qint32 left, top, width, height, zOrder;
    quint16 objectType;
    qint32 pageNum;
    qint8 bandIndex;
    quint32 streamPos;
    qint32 col, row, colSpan, rowSpan;
};

PositionValues valuesOf(const TwzReportCellPosition &p)
{
    // Filled by position, so the order here must match the declaration above. Many neighbours
    // share one type, and a swapped pair would still compile.
    return {p.Left,     p.Top,       p.Width,     p.Height, p.ZOrder, p.ObjectType, p.PageNum,
            p.BandIndex, p.StreamPos, p.Col,      p.Row,    p.ColSpan, p.RowSpan};
}

// Reading order: page, top, left; at one place bands come first, by their
// index; everything else keeps its order.
bool readsBefore(const PositionValues &a, const PositionValues &b)
{
    if (a.pageNum != b.pageNum)
        return a.pageNum < b.pageNum;
    if (a.top != b.top)
        return a.top < b.top;
    if (a.left != b.left)
        return a.left < b.left;
    const TWZPageKindCode kindA(a.objectType);
    const TWZPageKindCode kindB(b.objectType);
    // Two objects that are not bands compare as equal in both directions, so only a stable sort
    // keeps their stored order.
    return kindA.isBand() && (!kindB.isBand() || a.objectType < b.objectType);
}

// The edges of the boxes along one axis, with the tolerance that snaps a
// box onto the edges already there.
class IntervalList {
public:
    // endOffset 1 makes an end the last pixel of the box, 0 the first pixel behind it: a box at 10
    // of size 20 ends at 29 or at 30.
    IntervalList(int tolerance, bool adjust, int endOffset)
        : m_tolerance(tolerance), m_adjust(adjust), m_endOffset(endOffset)
    {
    }

    // start and size are the box's left and width (or top and height) and
    // are moved where the edges snap.
    void Add(qint32 &boxStart, qint32 &boxSize)
    {
        // Walks the known intervals in the order they were added and goes on after a snap, so
        // later intervals are compared with the moved start. With tolerance 2, adjusting on,
        // offset 0 and a known interval 10 to 50, a box at 11 of size 40 moves to 10, ends at 50
        // and adds nothing new.
        qint32 start = boxStart;
        qint32 end = start + boxSize - m_endOffset;
        for (const TInterval &interval : m_intervals) {
            if (m_adjust && within(interval.x1, start)) {
                start = interval.x1;
                boxStart = start;
                end = start + boxSize - m_endOffset;
            }
            if (start == interval.x1) {
                if (m_adjust && within(interval.x2, end)) {
                    end = interval.x2;
                    boxSize = end - start + m_endOffset;
                }
                // Both edges are known already, so the box shapes no new interval. With adjusting
                // off, this needs an exact match of start and end.
                if (end == interval.x2)
                    return;
            }
            // A box that begins about where another one ends is pulled onto that end, so no sliver
            // opens between the two. This applies with adjusting off as well: with tolerance 2 and
            // an end at 50, a start of 52 becomes 50.
            if (within(interval.x2, start)) {
                start = interval.x2;
                boxStart = start;
            }
        }
        m_intervals.push_back({start, end});
    }

    const TIntervals &Intervals() const { return m_intervals; }
    bool IsEmpty() const { return m_intervals.isEmpty(); }
    void Clear() { m_intervals.clear(); }

private:
    // Widened to 64 bits so that the difference of two extreme edges cannot overflow. The
    // tolerance itself still counts as within.
    bool within(qint32 a, qint32 b) const { return std::abs(qint64(a) - qint64(b)) <= m_tolerance; }

    int m_tolerance;
    bool m_adjust;
    int m_endOffset;
    // In order of arrival, not sorted; closePage compares neighbours and therefore relies on boxes
    // arriving in reading order.
    TIntervals m_intervals;
};

} // namespace

// ---- one position -----------------------------------------------------------

TwzReportCellPosition::TwzReportCellPosition(TCollection *collection)
    : TCollectionItem(collection)
{
}

void TwzReportCellPosition::Assign(const TPersistent *source)
{
    const auto *other = qobject_cast<const TwzReportCellPosition *>(source);
    if (!other) {
        TCollectionItem::Assign(source);
        return;
    }
    Left = other->Left;
    Top = other->Top;
    Width = other->Width;
    Height = other->Height;
    ZOrder = other->ZOrder;
    ObjectType = other->ObjectType;
    PageNum = other->PageNum;
    BandIndex = other->BandIndex;
    StreamPos = other->StreamPos;
    Col = other->Col;
    Row = other->Row;
    ColSpan = other->ColSpan;
    RowSpan = other->RowSpan;
}

QString CellPositionClassName(int ObjectType)
{
    // Filter compares these names with its list of allowed classes. A kind outside the five gives
    // an empty name, which is looked up there like any other.
    switch (TWZPageKindCode(ObjectType).kind()) {
    case TWZPageObjectKind::Band:
        return QStringLiteral("TwzBand");
    case TWZPageObjectKind::Label:
        return QStringLiteral("TwzLabel");
    case TWZPageObjectKind::Image:
        return QStringLiteral("TwzImage");
    case TWZPageObjectKind::Shape:
        return QStringLiteral("TwzShape");
    case TWZPageObjectKind::Checkbox:
        return QStringLiteral("TwzCheckbox");
    default:
        return QString();
    }
}

// ---- the collection ---------------------------------------------------------

TwzReportCellPositions::TwzReportCellPositions(TPersistent *owner)
    : TCollection(CollectionItemClass<TwzReportCellPosition>(), owner)
{
}

void TwzReportCellPositions::Assign(const TPersistent *source)
{
    TCollection::Assign(source);
    if (const auto *other = qobject_cast<const TwzReportCellPositions *>(source)) {
        HorzCellDiff = other->HorzCellDiff;
        VertCellDiff = other->VertCellDiff;
        SeparatePages = other->SeparatePages;
    }
}

TwzReportCellPosition *TwzReportCellPositions::Items(int index) const
{
    // The cast holds because the constructor gives the collection TwzReportCellPosition as its
    // item class.
    return static_cast<TwzReportCellPosition *>(TCollection::Items(index));
}

TwzReportCellPosition *TwzReportCellPositions::Add()
{
    return static_cast<TwzReportCellPosition *>(TCollection::Add());
}

TwzReportCellPosition *TwzReportCellPositions::Insert(int index)
{
    return static_cast<TwzReportCellPosition *>(TCollection::Insert(index));
}

TwzReportCellPosition *TwzReportCellPositions::Add(qint32 aLeft, qint32 aTop, qint32 aZOrder, qint32 aWidth,
                                                   qint32 aHeight, quint16 aObjectType, qint32 aPageNum,
                                                   qint8 aBandIndex, quint32 aStreamPos)
{
    // Sets only the fields that a stored record has. Col, Row and the spans come later from
    // PlaceCells, the Init fields from Sort.
    TwzReportCellPosition *p = Add();
    p->Left = aLeft;
    p->Top = aTop;
    p->ZOrder = aZOrder;
    p->Width = aWidth;
    p->Height = aHeight;
    p->ObjectType = aObjectType;
    p->PageNum = aPageNum;
    p->BandIndex = aBandIndex;
    p->StreamPos = aStreamPos;
    return p;
}

void WriteCellPositionRecord(QIODevice &Stream, const TwzReportCellPosition &Position, bool WithBandIndex)
{
    // One write for the record: formatting writes one for every object.
    const TwzReportCellPosition &p = Position;
    // Room for the longer form: five 4-byte values, 2 bytes of type, 4 of page, 1 of band and 4 of
    // stream position make 31; without the band byte 30 are used.
    char record[31];
    char *at = record;
    const auto put = [&at](auto value) {
        qToLittleEndian(value, at);
        at += sizeof(value);
    };
    // The casts fix the width of each field, as put advances by the size of its argument. Order
    // and widths must stay in step with the offsets in LoadFromStream.
    put(qint32(p.Left));
    put(qint32(p.Top));
    put(qint32(p.ZOrder));
    put(qint32(p.Width));
    put(qint32(p.Height));
    put(quint16(p.ObjectType));
    put(qint32(p.PageNum));
    if (WithBandIndex)
        put(qint8(p.BandIndex));
    put(quint32(p.StreamPos));
    TBinaryWriter(Stream).WriteBuffer(record, at - record);
}

int TwzReportCellPositions::RecordSize() const
{
    const QString version = ReportEngineVersion.isEmpty() ? CurrentEngineVersion : ReportEngineVersion;
    // An empty version counts as the current one. Saving and loading both take the record length
    // from here, so ReportEngineVersion has to be set before either.
    return CompareVersions(version, QStringLiteral("4.0.1.9")) >= 0 ? 31 : 30;
}

void TwzReportCellPositions::SaveToStream(QIODevice &Stream) const
{
    const bool withBand = RecordSize() == 31;
    for (int i = 0; i < Count(); ++i)
        WriteCellPositionRecord(Stream, *Items(i), withBand);
    // The byte count stands behind the records, so a reader can find their start from the end.
    // Three records of 31 bytes are followed by the number 93.
    TBinaryWriter(Stream).WriteInt32(qint32(qint64(Count()) * RecordSize()));
}

void TwzReportCellPositions::LoadFromStream(QIODevice &Stream)
{
    Clear();
    // Reads backwards from the current position, which must lie just behind the byte count. With
    // the stream at 197 and a count of 93, the count is read at 193 and the records start at 100.
    const qint64 end = Stream.pos();
    // The former positions are already cleared when this is raised, so a failed load does not
    // bring them back.
    if (end < 4 || end > Stream.size())
        throw EReadError(invalidStructure);
    Stream.seek(end - 4);
    TBinaryReader in(Stream);
    const qint32 bytes = in.ReadInt32();
    const int size = RecordSize();
    // The count must fit in front of itself and hold whole records of the size this engine version
    // uses; 93 bytes pass for records of 31 but not for records of 30.
    if (bytes < 0 || bytes > end - 4 || bytes % size != 0)
        throw EReadError(invalidStructure);
    const qint64 start = end - 4 - bytes;
    Stream.seek(start);
    // One read of the whole block, then records from memory.
    const QByteArray block = Stream.read(bytes);
    if (block.size() != bytes)
        throw EReadError(invalidStructure);
    const auto *b = reinterpret_cast<const uchar *>(block.constData());
    const auto int32At = [&](qsizetype at) { return LoadInt32LE(b + at); };
    const bool withBand = size == 31;
    BeginUpdate();
    try {
        for (qsizetype at = 0; at < bytes; at += size) {
            TwzReportCellPosition *p = Add();
            p->Left = int32At(at);
            p->Top = int32At(at + 4);
            p->ZOrder = int32At(at + 8);
            p->Width = int32At(at + 12);
            p->Height = int32At(at + 16);
            p->ObjectType = LoadUInt16LE(b + at + 20);
            p->PageNum = int32At(at + 22);
            if (withBand)
                p->BandIndex = qint8(b[at + 26]);
            // The band byte, where present, pushes this last field from offset 26 to 27.
            p->StreamPos = quint32(int32At(at + (withBand ? 27 : 26)));
            // Boxes as page records hold them; the grid adds edges and sizes.
            const auto edge = [](qint32 v) { return v >= -MaxRecordEdge && v <= MaxRecordEdge; };
            const auto extent = [](qint32 v) { return v >= -MaxRecordExtent && v <= MaxRecordExtent; };
            if (!edge(p->Left) || !edge(p->Top) || !extent(p->Width) || !extent(p->Height))
                throw EReadError(invalidStructure);
        }
    } catch (...) {
        // Each BeginUpdate needs its EndUpdate on the failing path too. Records added up to that
        // point stay in the collection.
        EndUpdate();
        throw;
    }
    EndUpdate();
    // Leaves the stream on the byte count, not behind it and not at the first record; a caller
    // that reads on has to reckon with that.
    Stream.seek(end - 4);
}

void TwzReportCellPositions::Filter(const QStringList &AllowedClasses, int PageStart, int PageEnd)
{
    // Only -1 for both bounds means every page. A start of 3 with an end of -1 is taken literally
    // and matches no page.
    const bool allPages = PageStart == -1 && PageEnd == -1;
    BeginUpdate();
    // Runs from the end so that a deletion does not shift the items still to be visited.
    for (int i = Count() - 1; i >= 0; --i) {
        const TwzReportCellPosition &p = *Items(i);
        const bool classAllowed = AllowedClasses.contains(CellPositionClassName(p.ObjectType), Qt::CaseInsensitive);
        const bool pageAllowed = allPages || (p.PageNum >= PageStart && p.PageNum <= PageEnd);
        if (!classAllowed || !pageAllowed)
            Delete(i);
    }
    EndUpdate();
}

void TwzReportCellPositions::Sort()
{
    std::vector<PositionValues> values;
    values.reserve(size_t(Count()));
    for (int i = 0; i < Count(); ++i) {
        const TwzReportCellPosition &p = *Items(i);
        // When pages run together, page headers, page footers and column headers after page 1
        // would interrupt the data. They are dropped here, so sorting can shorten the collection.
        if (!SeparatePages && (p.BandIndex == 0 || p.BandIndex == 8 || (p.BandIndex == 2 && p.PageNum > 1)))
            continue;
        values.push_back(valuesOf(p));
    }
    // A stable sort gives the order of inserting each position in turn
    // before the first one that reads after it.
    std::stable_sort(values.begin(), values.end(), readsBefore);
    BeginUpdate();
    try {
        Clear();
        for (const PositionValues &v : values) {
            TwzReportCellPosition *p = Add(v.left, v.top, v.zOrder, v.width, v.height, v.objectType, v.pageNum,
                                           v.bandIndex, v.streamPos);
            p->Col = v.col;
            p->Row = v.row;
            p->ColSpan = v.colSpan;
            p->RowSpan = v.rowSpan;
            // Keeps the box as it was before the grid snaps edges or collapses gaps, both of which
            // overwrite Left, Top, Width and Height.
            p->InitLeft = v.left;
            p->InitTop = v.top;
            p->InitWidth = v.width;
            p->InitHeight = v.height;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// ---- the grid -----------------------------------------------------------------

struct TwzCellGrid::Impl {
    // Smart overlap stores ends as last pixels, so two boxes that share one border line do not
    // count as overlapping: an end of 29 followed by a start of 29 passes, an end of 30 would not.
    Impl(int horz, int vert, bool smartOverlap, bool adjust)
        : columns(horz, adjust, smartOverlap ? 1 : 0)
        , rows(vert, adjust, smartOverlap ? 1 : 0)
        , vertCellDiff(vert)
    {
    }

    // The rows of one page; with CollapseBlankRows the gaps between them
    // are taken out of the row positions and the tops below them.
    void closePage(TwzReportCellPositions &Positions, TPageRowPositions &Rows, TIntArray &BlankRows)
    {
        const TIntervals &intervals = rows.Intervals();
        const qsizetype n = intervals.size();
        // One row that starts above the end of the row before it marks the whole page: no gap is
        // collapsed there, and row ends are kept even close to the next start. Rows with equal
        // starts do not count.
        bool overlap = false;
        for (qsizetype k = 1; k < n; ++k) {
            if (intervals[k].x1 != intervals[k - 1].x1 && intervals[k].x1 < intervals[k - 1].x2)
                overlap = true;
        }
        TIntArray scratch;
        qint64 shift = 0;
        // With blank rows kept, collapsing on and tolerance 2, the rows 10 to 30, 50 to 70 and 100
        // to 120 give the positions 10, 30, 50 and 70. The gap of 20 moves the second row to 30,
        // and the next gap of 30 brings the shift to 50, so the third starts at 50.
        for (qsizetype k = 0; k < n; ++k) {
            const TInterval &interval = intervals[k];
            // The gaps taken out lie between this row and the first one.
            const qint32 moved = qint32(interval.x1 - shift);
            insertSorted(scratch, moved);
            if (shift != 0) {
                for (int i = first; i <= last; ++i) {
                    if (Positions.Items(i)->Top == interval.x1)
                        Positions.Items(i)->Top = moved;
                }
            }
            // Suppressing wins over collapsing: row ends are not recorded, and the shift stays 0.
            if (suppressBlankRows)
                continue;
            const bool lastInterval = k == n - 1;
            // An end within the tolerance of the next start is left out, as it would open a row
            // too thin to matter. The last row's end has no successor and is entered in any case.
            if (lastInterval || overlap
                || std::abs(qint64(intervals[k + 1].x1) - qint64(interval.x2)) > vertCellDiff) {
                if (insertSorted(scratch, qint32(interval.x2 - shift)) && lastInterval)
                    BlankRows.append(scratch.last());
            }
            if (collapseBlankRows && !overlap && !lastInterval) {
                const qint64 gap = qint64(intervals[k + 1].x1) - interval.x2;
                if (gap > 0)
                    shift += gap;
            }
        }
        // Only the rows start afresh; the columns are shared by the pages. Ascending positions
        // appended in page order keep Rows sorted, which the searches in PlaceCells depend on.
        rows.Clear();
        for (qint32 value : scratch)
            Rows.push_back({value, page});
    }

    IntervalList columns;
    IntervalList rows;
    int vertCellDiff;
    bool suppressBlankRows = false;
    bool suppressBlankCols = false;
    bool collapseBlankRows = false;
    int page = 1;
    // First and last item index of the open page, used to find the tops to move; -1 until the
    // first box arrives.
    int first = -1;
    int last = -1;
};

TwzCellGrid::TwzCellGrid(int HorzCellDiff, int VertCellDiff, bool SmartOverlap, bool SuppressBlankRows,
                         bool SuppressBlankCols, bool CollapseBlankRows, bool AdjustCellBounds)
    : d(std::make_unique<Impl>(HorzCellDiff, VertCellDiff, SmartOverlap, AdjustCellBounds))
{
    d->suppressBlankRows = SuppressBlankRows;
    d->suppressBlankCols = SuppressBlankCols;
    d->collapseBlankRows = CollapseBlankRows;
}

TwzCellGrid::~TwzCellGrid() = default;

void TwzCellGrid::Add(TwzReportCellPositions &Positions, int First, int End, TPageRowPositions &Rows,
                      TIntArray &BlankRows)
{
    for (int i = First; i < End; ++i) {
        TwzReportCellPosition &p = *Positions.Items(i);
        // Page-level objects take no part in shaping the grid.
        if (p.KindCode().isPageLevel())
            continue;
        // Snaps the item's own Left and Width, as the row call below does with Top and Height.
        d->columns.Add(p.Left, p.Width);
        // A page is closed only when a higher page number turns up, so boxes must come in page
        // order. The open page survives between calls, and its items must keep their indexes until
        // it is closed.
        if (p.PageNum > d->page) {
            if (!d->rows.IsEmpty())
                d->closePage(Positions, Rows, BlankRows);
            d->page = p.PageNum;
            d->first = i;
        } else if (d->first < 0) {
            d->first = i;
        }
        d->last = i;
        d->rows.Add(p.Top, p.Height);
    }
}

void TwzCellGrid::ClosePage(TwzReportCellPositions &Positions, TPageRowPositions &Rows, TIntArray &BlankRows)
{
    // Needed after the last Add, since no later page number comes to close the final page. A
    // second call does nothing, because closing empties the row list.
    if (!d->rows.IsEmpty())
        d->closePage(Positions, Rows, BlankRows);
}

TIntArray TwzCellGrid::ColumnPositions() const
{
    TIntArray positions;
    // Intervals 10 to 50 and 60 to 90 give 10, 50, 60, 90, or just 10 and 60 when blank columns
    // are suppressed.
    for (const TInterval &interval : d->columns.Intervals()) {
        insertSorted(positions, interval.x1);
        if (!d->suppressBlankCols)
            insertSorted(positions, interval.x2);
    }
    return positions;
}

void TwzCellGrid::PlaceCells(TwzReportCellPositions &Positions, int First, int End, const TIntArray &ColPositions,
                             const TPageRowPositions &Rows, int RowOffset)
{
    const auto pageRowLess = [](const TPageRowPosition &a, const TPageRowPosition &b) {
        // Page before position, so that equal tops on different pages remain separate rows.
        return a.PageNum != b.PageNum ? a.PageNum < b.PageNum : a.Position < b.Position;
    };
    for (int i = First; i < End; ++i) {
        TwzReportCellPosition &p = *Positions.Items(i);
        // The column: the last column position at or before the left edge.
        const auto colAfter = std::upper_bound(ColPositions.cbegin(), ColPositions.cend(), p.Left);
        // A box left of the first column position keeps the Col and ColSpan it had.
        if (colAfter != ColPositions.cbegin()) {
            const qint32 j = qint32(colAfter - ColPositions.cbegin()) - 1;
            // With columns at 10, 50 and 90, a box at 10 of width 80 has its last pixel at 89. The
            // first position not below that is 90, index 2, so the box spans 2 columns from column
            // 0.
            const qint32 lastPixel = p.Width + ColPositions[j] - 1;
            const qint32 k = qint32(std::lower_bound(ColPositions.cbegin(), ColPositions.cend(), lastPixel)
                                    - ColPositions.cbegin());
            p.Col = j;
            p.ColSpan = k - j;
        }
        // The row: the last row position of the box's page at or above its top.
        const auto rowAfter =
            std::upper_bound(Rows.cbegin(), Rows.cend(), TPageRowPosition{p.Top, p.PageNum}, pageRowLess);
        // The entry found may belong to an earlier page when the box lies above the first row of
        // its own; Row and RowSpan then stay as they were.
        if (rowAfter != Rows.cbegin() && (rowAfter - 1)->PageNum == p.PageNum) {
            // RowOffset is the row number of the first entry in Rows, which lets Rows hold just a
            // part of a longer table.
            const qint32 r = RowOffset + qint32(rowAfter - Rows.cbegin()) - 1;
            // Matches the ends that smart overlap stores: a box at 10 of height 20 ended at 29,
            // and 10 + 20 - 1 finds that position again.
            const qint32 lastPixel = p.Height + (rowAfter - 1)->Position - 1;
            const TPageRowPosition wanted{lastPixel, p.PageNum};
            const auto found = std::lower_bound(Rows.cbegin(), Rows.cend(), wanted, pageRowLess);
            const bool present = found != Rows.cend() && found->PageNum == p.PageNum && found->Position == lastPixel;
            const qint32 k = present ? RowOffset + qint32(found - Rows.cbegin()) : 0;
            p.Row = r;
            // When the box's last pixel row is no row position (its end fell
            // within the tolerance of the next row), the span would come out
            // as minus the row: the box then covers its one row.
            p.RowSpan = k - r < 0 ? 1 : k - r;
        }
    }
}

void TwzReportCellPositions::CalculateColumnAndRowPositions(bool SeparatePagesOption, bool SuppressBlankRows,
                                                            bool SuppressBlankCols, bool CollapseBlankCols,
                                                            bool CollapseBlankRows, bool AdjustCellBounds,
                                                            TIntArray &ColPositions, TIntArray &RowPositions,
                                                            TIntArray &BlankRowPositions)
{
    // The grid snaps each box to the edges of the boxes before it, so it is
    // laid in reading order. Positions kept in another order (an export that
    // hands objects over as they were stored) are laid in reading order all
    // the same, or the edges of a box placed later than its right-hand
    // neighbour would open a column of their own between the two.
    std::vector<int> order(static_cast<size_t>(Count()));
    std::iota(order.begin(), order.end(), 0);
    const auto before = [this](int a, int b) { return readsBefore(valuesOf(*Items(a)), valuesOf(*Items(b))); };
    if (!std::is_sorted(order.begin(), order.end(), before)) {
        // Only indexes are sorted, so the caller's items stay in their stored order.
        std::stable_sort(order.begin(), order.end(), before);
        TwzReportCellPositions sorted;
        sorted.HorzCellDiff = HorzCellDiff;
        sorted.VertCellDiff = VertCellDiff;
        sorted.SmartOverlap = SmartOverlap;
        sorted.SeparatePages = SeparatePages;
        sorted.ReportEngineVersion = ReportEngineVersion;
        for (const int i : order) {
            const TwzReportCellPosition &p = *Items(i);
            sorted.Add(p.Left, p.Top, p.ZOrder, p.Width, p.Height, p.ObjectType, p.PageNum, p.BandIndex, p.StreamPos);
        }
        // The copy is in reading order, so this call takes the direct path below and does not
        // recurse again.
        sorted.CalculateColumnAndRowPositions(SeparatePagesOption, SuppressBlankRows, SuppressBlankCols, CollapseBlankCols,
                                              CollapseBlankRows, AdjustCellBounds, ColPositions, RowPositions,
                                              BlankRowPositions);
        // Item k of the copy came from item order[k] here. The snapped box goes back along with
        // its cell, since the grid has moved the copy's edges and not these.
        for (size_t k = 0; k < order.size(); ++k) {
            const TwzReportCellPosition &from = *sorted.Items(int(k));
            TwzReportCellPosition &to = *Items(order[k]);
            to.Left = from.Left;
            to.Top = from.Top;
            to.Width = from.Width;
            to.Height = from.Height;
            to.Col = from.Col;
            to.Row = from.Row;
            to.ColSpan = from.ColSpan;
            to.RowSpan = from.RowSpan;
        }
        return;
    }
    RowPositions.clear();
    BlankRowPositions.clear();
    TwzCellGrid grid(HorzCellDiff, VertCellDiff, SmartOverlap, SuppressBlankRows, SuppressBlankCols,
                     CollapseBlankRows, AdjustCellBounds);
    TPageRowPositions pageRows;
    grid.Add(*this, 0, Count(), pageRows, BlankRowPositions);
    grid.ClosePage(*this, pageRows, BlankRowPositions);
    ColPositions = grid.ColumnPositions();
    // The pages follow one another and each starts over: rows 10, 30 on page 1 and 10, 40 on page
    // 2 give 10, 30, 10, 40. An item's Row is an index into this list.
    for (const TPageRowPosition &r : pageRows)
        RowPositions.append(r.Position);
    // Has to wait until here: any box may still add a column edge, and the last page has its rows
    // only after ClosePage.
    TwzCellGrid::PlaceCells(*this, 0, Count(), ColPositions, pageRows, 0);
}

} // namespace tabulix
