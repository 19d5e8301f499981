#pragma once

// The base of the exporters that turn the formatted pages of a report into a
// document. It reads the page table and the object boxes at the end of the
// report's page stream, lays a grid of columns and rows over the boxes,
// re-creates every object of every exported page from its record and hands
// it to the subclass's WriteObject, page by page. Where the boxes are stored
// page after page, only one page's boxes are held at a time: a first read
// gathers the grid's edges, and each page's cells are laid again as the page
// is exported.
//
// The output goes to a temporary file beside the target, which replaces the
// target only when the whole export succeeded.

#include "wzcommon/foundation/wzTypes.h"
#include "wzreport/engine/wzCellPositions.h"
#include "wzreport/export/wzReportCellPlan.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace tabulix {

class TEncoding;
class TWZPrintable;
class TWZReport;
class TExportOutputFile;
class TStagedFiles;

// Progress after each exported page: Sender, pages done, pages in the range.
using TReportExportAfterWritePageEvent = std::function<void(QObject *Sender, int aPagesDone, int aPageCount)>;

// Rounds to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double Value);
// round(Value / Step) x Step; a step below 1 counts as 1.
int SnapToGrid(int Value, int Step);
// Whether the configured ANSI code page holds every character of Text.
bool FitsAnsiCodePage(const QString &Text);
// Whether a link may go into a document: http, https and mailto only.
bool IsExportableHyperlink(const QString &Link);
// The picture an exporter places for an object: an image that is not
// stretched gives its own bitmap, any other object its foreground as drawn.
QImage ExportedObjectPicture(TWZPrintable &Obj);

// A QObject so that it can be the sender of its progress event.
class TwzReportExport : public QObject {
public:
    explicit TwzReportExport(TWZReport *Report);
    ~TwzReportExport() override;

    // Runs the whole export. True when the document was written; false
    // when the report has no pages, and then nothing is written. Failures
    // raise, and then the target file is left as it was.
    virtual bool Execute();
    // What the last export wrote otherwise than it stands, each said once.
    const QStringList &Warnings() const { return FWarnings; }

    TWZReport *Report() const { return FReport; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &value) { FFileName = value; }
    QString Encoding() const { return FEncoding; }
    void SetEncoding(const QString &value) { FEncoding = value; }
    int HorzCellDiff() const { return FHorzCellDiff; }
    void SetHorzCellDiff(int value) { FHorzCellDiff = value; }
    int VertCellDiff() const { return FVertCellDiff; }
    void SetVertCellDiff(int value) { FVertCellDiff = value; }
    QString LineSeparator() const { return FLineSeparator; }
    void SetLineSeparator(const QString &value) { FLineSeparator = value; }
    bool SeparatePages() const { return FSeparatePages; }
    void SetSeparatePages(bool value) { FSeparatePages = value; }
    bool SuppressBlankRows() const { return FSuppressBlankRows; }
    void SetSuppressBlankRows(bool value) { FSuppressBlankRows = value; }
    bool SuppressBlankCols() const { return FSuppressBlankCols; }
    void SetSuppressBlankCols(bool value) { FSuppressBlankCols = value; }
    bool CollapseBlankCols() const { return FCollapseBlankCols; }
    void SetCollapseBlankCols(bool value) { FCollapseBlankCols = value; }
    bool CollapseBlankRows() const { return FCollapseBlankRows; }
    void SetCollapseBlankRows(bool value) { FCollapseBlankRows = value; }
    bool AdjustCellBounds() const { return FAdjustCellBounds; }
    void SetAdjustCellBounds(bool value) { FAdjustCellBounds = value; }
    bool UseBaseStream() const { return FUseBaseStream; }
    void SetUseBaseStream(bool value) { FUseBaseStream = value; }
    int PageStart() const { return FPageStart; }
    void SetPageStart(int value) { FPageStart = value; }
    int PageEnd() const { return FPageEnd; }
    void SetPageEnd(int value) { FPageEnd = value; }
    bool SortObjects() const { return FSortObjects; }
    void SetSortObjects(bool value) { FSortObjects = value; }
    bool CalculateColumnAndRowPositions() const { return FCalculateColumnAndRowPositions; }
    void SetCalculateColumnAndRowPositions(bool value) { FCalculateColumnAndRowPositions = value; }
    TReportExportAfterWritePageEvent ReportExportAfterWritePage() const { return FReportExportAfterWritePage; }
    void SetReportExportAfterWritePage(TReportExportAfterWritePageEvent value)
    {
        FReportExportAfterWritePage = std::move(value);
    }

protected:
    void AddWarning(const QString &Warning);
    virtual void NewRow();
    virtual void EndRow();
    virtual void BeginExport();
    // Instead of BeginExport, for an export that takes the pages as they
    // are formatted (LoadPageBoxesFrom, HandOverPageBoxes): no page table
    // is read.
    void BeginStreamedExport();
    virtual void EndExport();
    virtual void BeginPage(int PageNum);
    virtual void EndPage();
    virtual void ExportPage(int PageNum);
    virtual void WriteObject(TWZPrintable *Obj, bool PageLevel, const TwzReportCellPosition &Position, const QRect &R);
    virtual void GetAllowedClasses(TStringArray &Classes);

    // The encoding object of the Encoding name (see the .cpp for the names).
    void UpdateEncoding();
    // The byte-order mark of a UTF-8 or UTF-16 encoding object.
    void WritePreamble();
    void WriteText(QIODevice &Stream, const QString &Text);
    void WriteLine(QIODevice &Stream, const QString &Text);
    void ClearCellCoords();

    // A new temporary file beside FileName as FStream; Execute puts it in
    // place of FileName once the export succeeded.
    void CreateOutputStream();
    // The page stream of the report; WZR-00004 when there is none.
    QIODevice &PageStream() const;
    // Seeks to Pos; a position outside the stream is WZR-00004.
    void SeekPageStream(qint64 Pos) const;
    // Re-creates the object whose record starts at StreamPos: its record
    // type, the object read in the reading state, its box and visibility.
    struct TReadObject {
        qint64 StreamPos = 0;
        qint32 RecordType = 0;
        std::unique_ptr<TWZPrintable> Object;
        QRect R;
        bool Visible = true;
    };
    TReadObject ReadObjectAt(qint64 StreamPos, bool AsBand);
    // The first and last page of the exported range.
    int FirstPage() const;
    int LastPage() const;
    // Tolerances as the grid uses them: never below 1.
    int HorzStep() const;
    int VertStep() const;

    TWZReport *FReport;
    QString FFileName;
    QStringList FWarnings;
    QString FEncoding;
    QString FLineSeparator = QStringLiteral("\r\n");
    bool FSeparatePages = false;
    bool FSuppressBlankRows = true;
    bool FSuppressBlankCols = true;
    bool FCollapseBlankCols = false;
    bool FCollapseBlankRows = false;
    bool FAdjustCellBounds = false;
    bool FUseBaseStream = true;
    TStringArray FAllowedClasses;
    QString FReportEngineVersion;
    int FPageStart = -1;
    int FPageEnd = -1;
    bool FSortObjects = true;
    bool FCalculateColumnAndRowPositions = true;
    TReportExportAfterWritePageEvent FReportExportAfterWritePage;
    std::unique_ptr<TExportOutputFile> FOutput;
    QIODevice *FStream = nullptr;
    const TEncoding *FEncodingObj;
    TIntArray FColumnPositions;
    TIntArray FRowPositions;
    TIntArray FBlankRowPositions;
    std::unique_ptr<TwzReportCellPositions> FCellCoords;
    // The positions of each page, in the order of FCellCoords; built once,
    // so that a page's objects are found without a walk over all pages.
    std::vector<std::vector<TwzReportCellPosition *>> FPagePositions;

    // Exporters that neither sort nor lay a grid keep only where each
    // object is (FCellRefs, in stored order) instead of FCellCoords: a
    // report of a million rows has millions of objects. ExportPage then
    // hands over FRefPosition, filled from the reference FCurrentRef (its
    // box and cell are not kept).
    struct TCellRef {
        quint32 StreamPos = 0;
        quint16 ObjectType = 0;
        qint8 BandIndex = -1;
        qint32 PageNum = 0;
        qint32 ZOrder = 0;
        // Free for the subclass.
        qint32 Tag = -1;
    };
    static TCellRef RefOf(const TwzReportCellPosition &Position)
    {
        return {Position.StreamPos, Position.ObjectType, Position.BandIndex, Position.PageNum, Position.ZOrder, -1};
    }
    bool FCompactPositions = false;
    // Set by an exporter of compact positions that never reads FCellRefs:
    // each page's references are then read as the page is exported.
    bool FRefsPageByPage = false;
    bool FPagedRefs = false;
    // The stored boxes of each page (by page number, 0 unused) when the
    // grid is laid a page at a time; FCellCoords then holds one page.
    struct TPageBoxes {
        qint64 First = 0;
        qint32 Count = 0;
        // The grid row of the page's first row.
        qint32 RowOffset = 0;
    };
    bool FPagedPositions = false;
    std::vector<TPageBoxes> FPageBoxes;
    qint64 FBoxesStart = 0;
    int FBoxRecordSize = 0;
    // Lays the pages' cells again in order: a page's columns snap to the
    // edges of the pages before it as they did when the grid was laid.
    std::unique_ptr<TwzCellGrid> FPageGrid;
    int FPageGridNext = 1;
    std::vector<TCellRef> FCellRefs;
    std::vector<std::vector<quint32>> FPageRefs;
    std::unique_ptr<TwzReportCellPosition> FRefPosition;
    qsizetype FCurrentRef = -1;
    // Whether the object handed to WriteObject shows: a stored object may
    // be hidden.
    bool FObjectVisible = true;
    int FHorzCellDiff = 12;
    int FVertCellDiff = 8;
    qint32 FPageAnchorsSize = 0;
    qint32 FCurrentPageSize = 0;
    int FCurRow = 0;
    int FCurCol = 0;
    int FColCount = 0;
    int FRowCount = 0;
    int FPreviousTop = 0;
    int FBandIndex = 0;
    int FPreviousBandIndex = 0;
    bool FInBand = false;

    // Calls Visit for the reference of every exported object, in stored
    // order (page after page when FPagedRefs, which keeps no reference:
    // Visit gets a copy then). Only for exporters of compact positions.
    void ForEachStoredRef(const std::function<void(TCellRef &)> &Visit);
    // The positions of page PageNum, with their cells, in stored order; once
    // ExportPage has begun the page when the grid is laid page by page.
    // None for exporters of compact positions.
    std::vector<TwzReportCellPosition *> PagePositions(int PageNum) const;
    // Those positions in the order ExportPage hands them over: row by row
    // and column by column when HandsOverRowByRow.
    QList<TwzReportCellPosition *> HandOverOrder(int PageNum) const;
    // Whether the objects reach WriteObject row by row and column by column:
    // when they are sorted, and always for an exporter that can only write
    // its rows and cells one after another.
    virtual bool HandsOverRowByRow() const { return FSortObjects; }
    // Where the table exporters put the page's objects, so that overlapping
    // objects each keep their value (built once per page, on first use).
    const TwzReportCellPlan &PageCellPlan(int PageNum);
    // Whether the object's value goes into its cell: a text by default.
    virtual bool HoldsValue(const TwzReportCellPosition &Position) const;
    // Hands the boxes FCellCoords holds (one page's, in stored order) to
    // WriteObject, and lets them go.
    void HandOverPageBoxes();
    // FCellCoords holds the exported ones of a page's stored boxes, as the
    // page's formatting handed them over.
    void LoadPageBoxesFrom(const QByteArray &Boxes);
    TwzReportCellPlan FCellPlan;
    int FCellPlanPage = -1;
    // Where objects are read from instead of the report's stream (a reader
    // of the page file of its own); none by default.
    QIODevice *FRecordStream = nullptr;

private:
    // The positions' settings and the allowed classes for a new export.
    void ResetExportState();
    void LocatePageTable();
    void PrepareCellPositions();
    void RebuildCellPositions();
    // The stored boxes read a slice at a time into FCellRefs.
    void LoadCellRefs();
    // Where the stored boxes of each page are, when they lie page after
    // page; false when they do not, and the whole block is read instead.
    bool IndexPageBoxes();
    // The grid's columns and rows, one page's boxes at a time.
    void LayPagedGrid();
    // The exported boxes of one page in FCellCoords, in stored order or
    // sorted.
    void LoadPageBoxes(int PageNum, bool Sorted = true);
    // FCellCoords holds page PageNum's boxes with their cells.
    void PlacePageCells(int PageNum);
    void IndexPages();
    void HandOver(TwzReportCellPosition &Position);
    // The stream offset of page PageNum's block, from the page table.
    qint64 PageOffset(int PageNum) const;
};

// A new file written beside its target and renamed over it on Commit; when
// it is dropped without Commit, the target stays as it was. The files the
// export writes beside it (pictures) are staged in SideFiles and follow it.
class TExportOutputFile {
public:
    // Raises EFOpenError when the folder takes no new file.
    explicit TExportOutputFile(const QString &FileName);
    ~TExportOutputFile();
    QIODevice &Device();
    TStagedFiles &SideFiles();
    // Raises EWriteError when the data or the rename fail.
    void Commit();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tabulix
