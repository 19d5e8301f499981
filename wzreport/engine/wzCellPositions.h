#pragma once

// The boxes of the bands and objects drawn on formatted pages. Formatting
// records one per drawn object; prepared reports keep them at the end of
// the page stream; the table-like exports filter and sort them and lay a
// grid of columns and rows over them so that every object gets a cell.

#include "platform/classes/Collection.h"
#include "wzcommon/foundation/wzTypes.h"
#include "wzreport/engine/wzPageObjectKind.h"

#include <QStringList>

#include <memory>
#include <vector>

class QIODevice;

namespace tabulix {

class TwzReportCellPosition : public TCollectionItem {
    Q_OBJECT
public:
    explicit TwzReportCellPosition(TCollection *collection = nullptr);
    // Copies every field but the initial box.
    void Assign(const TPersistent *source) override;

    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Width = 0;
    qint32 Height = 0;
    // The box as it was when the positions were last sorted.
    qint32 InitLeft = 0;
    qint32 InitTop = 0;
    qint32 InitWidth = 0;
    qint32 InitHeight = 0;
    qint32 ZOrder = -1;
    // The kind code of the object's record in the page stream.
    quint16 ObjectType = 0;
    TWZPageKindCode KindCode() const { return TWZPageKindCode(ObjectType); }
    qint32 PageNum = 0;
    // -1 for an object placed on the page itself.
    qint8 BandIndex = -1;
    // Where the object's drawing record starts in the page stream.
    quint32 StreamPos = 0;
    // The grid cell, computed by CalculateColumnAndRowPositions.
    qint32 Col = -1;
    qint32 Row = -1;
    qint32 ColSpan = 0;
    qint32 RowSpan = 0;
};

struct TPageRowPosition {
    qint32 Position = 0;
    qint32 PageNum = 0;
};
using TPageRowPositions = std::vector<TPageRowPosition>;

// Writes one stored record: 31 bytes, or 30 without the band index (the
// layout before engine 4.0.1.9).
void WriteCellPositionRecord(QIODevice &Stream, const TwzReportCellPosition &Position, bool WithBandIndex = true);

// The class name the filter knows a kind code by; empty for plain objects.
QString CellPositionClassName(int ObjectType);

class TwzReportCellPositions : public TCollection {
    Q_OBJECT
public:
    explicit TwzReportCellPositions(TPersistent *owner = nullptr);

    // From another collection of positions: the positions, then the two
    // tolerances and SeparatePages.
    void Assign(const TPersistent *source) override;

    TwzReportCellPosition *Items(int index) const;
    TwzReportCellPosition *Add();
    TwzReportCellPosition *Add(qint32 aLeft, qint32 aTop, qint32 aZOrder, qint32 aWidth, qint32 aHeight,
                               quint16 aObjectType, qint32 aPageNum, qint8 aBandIndex, quint32 aStreamPos);
    TwzReportCellPosition *Insert(int index);

    // Bytes of one stored record for ReportEngineVersion: 31 from engine
    // 4.0.1.9 on (with the band index), 30 before; no version is the
    // running engine's.
    int RecordSize() const;
    // The records, then their byte count.
    void SaveToStream(QIODevice &Stream) const;
    // Reads the block that ends at the stream's position (right behind the
    // byte count) and leaves the stream behind the last record. A count
    // that the stream cannot hold, or that is not a whole number of
    // records, is "WZR-00004: Invalid report structure.".
    void LoadFromStream(QIODevice &Stream);

    // Keeps the positions whose kind's class is allowed (case ignored; an
    // empty name lets kinds without a class through) and, unless both
    // bounds are -1, whose page lies within PageStart..PageEnd.
    void Filter(const QStringList &AllowedClasses, int PageStart, int PageEnd);
    // Reading order: page, top, left, bands before objects at one place;
    // equal positions keep their order. Without SeparatePages the page
    // headers and footers and the column headers after page 1 are dropped.
    void Sort();
    // Lays the grid over the boxes and gives every position its cell.
    void CalculateColumnAndRowPositions(bool SeparatePages, bool SuppressBlankRows, bool SuppressBlankCols,
                                        bool CollapseBlankCols, bool CollapseBlankRows, bool AdjustCellBounds,
                                        TIntArray &ColPositions, TIntArray &RowPositions,
                                        TIntArray &BlankRowPositions);

    int HorzCellDiff = 4;
    int VertCellDiff = 4;
    bool SmartOverlap = true;
    QString ReportEngineVersion;
    bool SeparatePages = true;
};

// Lays the grid of columns and rows over positions in reading order. Fed a
// page at a time it needs only the page in hand: a page's rows are its own,
// and of the pages before it only the column edges carry over.
class TwzCellGrid {
public:
    TwzCellGrid(int HorzCellDiff, int VertCellDiff, bool SmartOverlap, bool SuppressBlankRows, bool SuppressBlankCols,
                bool CollapseBlankRows, bool AdjustCellBounds);
    ~TwzCellGrid();
    TwzCellGrid(const TwzCellGrid &) = delete;
    TwzCellGrid &operator=(const TwzCellGrid &) = delete;

    // Snaps the boxes of Positions[First, End) to the edges gathered so far
    // and gathers theirs. A page's rows are closed when a later page starts
    // or by ClosePage: its row positions go to Rows, the blank row below
    // it to BlankRows.
    void Add(TwzReportCellPositions &Positions, int First, int End, TPageRowPositions &Rows, TIntArray &BlankRows);
    void ClosePage(TwzReportCellPositions &Positions, TPageRowPositions &Rows, TIntArray &BlankRows);
    // The column positions of the edges gathered so far.
    TIntArray ColumnPositions() const;
    // Gives Positions[First, End) their cells. Rows holds the grid's rows
    // from row RowOffset on, in page and position order.
    static void PlaceCells(TwzReportCellPositions &Positions, int First, int End, const TIntArray &ColPositions,
                           const TPageRowPositions &Rows, int RowOffset);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tabulix
