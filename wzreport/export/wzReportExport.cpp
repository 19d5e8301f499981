/*
 * Runs the export of a page range. Execute checks the range, puts an in-memory window in place of
 * the report's stream, finds the page table, prepares the object boxes, passes each page's objects
 * to WriteObject and commits the output last. The page stream is read from its end: the page
 * offsets with their byte count, and before them the boxes with theirs. Boxes are held as full
 * positions, as short references or one page at a time; FPagedRefs, FPagedPositions and
 * FCompactPositions tell which, and most box methods depend on them.
 */
#include "wzreport/export/wzReportExport.h"

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/DiskFloor.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StagedFiles.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzDrawing.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzPageObjectKind.h"
#include "wzreport/engine/wzPrintable.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/export/wzPageStreamWindow.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace tabulix {

int RoundHalfEven(double Value)
{
    // The default rounding mode of the floating-point unit is to nearest,
    // ties to even.
    return int(std::nearbyint(Value));
}

// Ties go to the even multiple: with a step of 4, 10 (2.5 steps) becomes 8 and 14 (3.5 steps)
// becomes 16. A step below 1 counts as 1, which also avoids a division by zero.
int SnapToGrid(int Value, int Step)
{
    Step = std::max(Step, 1);
    return RoundHalfEven(double(Value) / Step) * Step;
}

bool FitsAnsiCodePage(const QString &Text)
{
    bool ascii = true;
    for (QChar c : Text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return true;
    // A character the code page lacks does not survive the way to bytes and back, so the text
    // compares unequal.
    const TEncoding *ansi = TEncoding::ANSI();
    return ansi->GetString(ansi->GetBytes(Text)) == Text;
}

// Surrounding spaces and the case of the scheme do not matter. A link without a scheme is refused,
// as is one to a local file.
bool IsExportableHyperlink(const QString &Link)
{
    const QString scheme = QUrl(Link.trimmed()).scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

// An image that is not stretched and has a bitmap gives that bitmap as it is; every other object
// draws itself into one.
QImage ExportedObjectPicture(TWZPrintable &Obj)
{
    QImage bitmap;
    auto *image = qobject_cast<TWZImage *>(&Obj);
    if (image && !image->Stretch() && image->Bitmap())
        bitmap = image->Bitmap()->Image();
    else
        Obj.GetBitmap(false, &bitmap);
    return bitmap;
}

// ---- the output file ---------------------------------------------------------

struct TExportOutputFile::Impl {
    explicit Impl(const QString &target) : target(target), file(TDiskFloor::ForFile(target)) {}
    QString target;
    TFlooredFile<QTemporaryFile> file;
    TStagedFiles sideFiles;
};

TExportOutputFile::TExportOutputFile(const QString &FileName)
    : d(std::make_unique<Impl>(QFileInfo(FileName).absoluteFilePath()))
{
    const QFileInfo info(FileName);
    // The work file lies in the target's own directory because a rename cannot cross file systems.
    // The leading dot keeps it out of ordinary listings.
    d->file.setFileTemplate(info.absolutePath() + u"/." + info.fileName() + QStringLiteral(".XXXXXX"));
    // A directory as target is refused here, before any page is exported, and not only when the
    // rename fails.
    if (info.isDir() || !d->file.open())
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, d->file.errorString()));
}

// Without a successful Commit the temporary file removes itself here and the target stays as it
// was.
TExportOutputFile::~TExportOutputFile() = default;

QIODevice &TExportOutputFile::Device()
{
    return d->file;
}

TStagedFiles &TExportOutputFile::SideFiles()
{
    return d->sideFiles;
}

// Puts the finished document in place. The order matters: buffered data and the mode are settled
// and synced to disk under the temporary name, and only then does the rename replace the target. A
// failure before the rename leaves an existing target untouched.
void TExportOutputFile::Commit()
{
    const auto fail = [this](const QString &reason) {
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(d->target, reason));
    };
    if (!d->file.flush() || d->file.error() != QFileDevice::NoError)
        fail(d->file.errorString());
    // The temporary file is private to the user; the document gets the
    // mode a new file of the user's would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The umask can only be read by setting it, hence the two calls above. A umask of 022 gives
    // the document mode 0644.
    if (::fchmod(d->file.handle(), 0666 & ~mask) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Without the sync a crash soon after the rename could leave the target's name on incomplete
    // contents.
    if (::fsync(d->file.handle()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (std::rename(QFile::encodeName(d->file.fileName()).constData(), QFile::encodeName(d->target).constData()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Automatic removal is switched off only after the rename, so that each earlier failure still
    // cleans up the work file.
    d->file.setAutoRemove(false);
    d->file.close();
    // Side files follow once the document itself is in place.
    d->sideFiles.Commit();
}

// ---- reading the page stream -------------------------------------------------

namespace {

// The window in place of the report's stream for one export.
class TPageStreamWindowScope {
public:
    explicit TPageStreamWindowScope(TWZReport &Report) : m_report(Report), m_source(Report.Stream())
    {
        if (m_source) {
            m_window = std::make_unique<TwzPageStreamWindow>(*m_source);
            m_report.SetStream(m_window.get());
        }
    }
    // The report gets its own stream back before m_window is destroyed, as members go after this
    // body. The report therefore never keeps a pointer to a dead window, also when the export
    // throws.
    ~TPageStreamWindowScope()
    {
        if (m_source)
            m_report.SetStream(m_source);
    }
    TPageStreamWindowScope(const TPageStreamWindowScope &) = delete;
    TPageStreamWindowScope &operator=(const TPageStreamWindowScope &) = delete;

private:
    TWZReport &m_report;
    QIODevice *m_source;
    std::unique_ptr<TwzPageStreamWindow> m_window;
};

// Stored boxes into Into, checked as the whole block is.
void loadBoxBytes(QByteArray data, TwzReportCellPositions &Into)
{
    // The block is read from its end, behind its byte count.
    const qint64 bytes = data.size();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadWrite);
    buffer.seek(bytes);
    // Writing the count leaves the position just behind it, which is where LoadFromStream starts
    // reading backwards.
    TBinaryWriter(buffer).WriteInt32(qint32(bytes));
    Into.Clear();
    Into.LoadFromStream(buffer);
}

// The stored boxes of Bytes bytes from At into Into.
void loadBoxes(QIODevice &Stream, qint64 At, qint64 Bytes, TwzReportCellPositions &Into)
{
    if (At < 0 || At > Stream.size() || !Stream.seek(At))
        RaiseInvalidReportStructure();
    QByteArray data = Stream.read(Bytes);
    if (data.size() != Bytes)
        RaiseInvalidReportStructure();
    loadBoxBytes(std::move(data), Into);
}

} // namespace

// ---- the exporter --------------------------------------------------------------

TwzReportExport::TwzReportExport(TWZReport *Report) : FReport(Report), FEncodingObj(TEncoding::ANSI())
{
}

TwzReportExport::~TwzReportExport() = default;

// A record stream, when set, takes precedence over the report's own stream, and reads through this
// method follow it.
QIODevice &TwzReportExport::PageStream() const
{
    if (FRecordStream)
        return *FRecordStream;
    if (!FReport || !FReport->Stream())
        RaiseInvalidReportStructure();
    return *FReport->Stream();
}

void TwzReportExport::SeekPageStream(qint64 Pos) const
{
    QIODevice &stream = PageStream();
    if (Pos < 0 || Pos > stream.size() || !stream.seek(Pos))
        RaiseInvalidReportStructure();
}

int TwzReportExport::HorzStep() const
{
    return std::max(FHorzCellDiff, 1);
}

int TwzReportExport::VertStep() const
{
    return std::max(FVertCellDiff, 1);
}

// Both bounds below 1 mean the whole report. If just one is below 1 the values go out as they are,
// and Execute rejects them: 0 to 5 fails on the first page, 3 to 0 on the last.
int TwzReportExport::FirstPage() const
{
    return FPageStart < 1 && FPageEnd < 1 ? 1 : FPageStart;
}

int TwzReportExport::LastPage() const
{
    return FPageStart < 1 && FPageEnd < 1 ? FReport->PageCount() : FPageEnd;
}

void TwzReportExport::LocatePageTable()
{
    // A static report brings pages of the engine that saved it, while the pages of any other
    // report come from this engine. The version later decides whether stored boxes are expected.
    FReportEngineVersion = FReport->Static() ? FReport->ReportOptions()->EngineVersion() : CurrentEngineVersion;
    QIODevice &stream = PageStream();
    const qint64 size = stream.size();
    if (size < 4)
        RaiseInvalidReportStructure();
    // The last four bytes hold the size of the page table in bytes, at four bytes a page. With
    // three pages the value is 12 and the table starts 16 bytes before the end. A table with fewer
    // entries than the report has pages is rejected.
    SeekPageStream(size - 4);
    FPageAnchorsSize = TBinaryReader(stream).ReadInt32();
    if (FPageAnchorsSize < 0 || FPageAnchorsSize % 4 != 0 || FPageAnchorsSize > size - 4
        || FPageAnchorsSize / 4 < FReport->PageCount())
        RaiseInvalidReportStructure();
    SeekPageStream(size - FPageAnchorsSize - 4);
}

qint64 TwzReportExport::PageOffset(int PageNum) const
{
    QIODevice &stream = PageStream();
    if (PageNum < 1 || PageNum > FPageAnchorsSize / 4)
        RaiseInvalidReportStructure();
    // With three pages, the entry of page 2 starts at size - 12 - 4 + 4, which is 12 bytes before
    // the end.
    SeekPageStream(stream.size() - FPageAnchorsSize - 4 + 4 * qint64(PageNum - 1));
    const qint32 offset = TBinaryReader(stream).ReadInt32();
    // A page block holds at least its size and its number.
    if (offset < 0 || offset + 8 > stream.size() - FPageAnchorsSize - 4)
        RaiseInvalidReportStructure();
    return offset;
}

// Returns false when there are no pages to export, true once the document is committed, and throws
// otherwise.
bool TwzReportExport::Execute()
{
    if (!FReport)
        RaiseInvalidReportStructure();
    if (FReport->HasIncompletePages())
        RaiseIncompletePages();
    const int first = FirstPage();
    const int last = LastPage();
    // The check is skipped when the whole report is asked for, so an empty report gets to the
    // quiet return below and not to an error.
    if (!(FPageStart < 1 && FPageEnd < 1) && (first < 1 || last < first || last > FReport->PageCount()))
        throw Exception(QStringLiteral("The pages %1 to %2 are not in the report, which has %3 pages.")
                            .arg(FPageStart)
                            .arg(FPageEnd)
                            .arg(FReport->PageCount()));
    FWarnings.clear();
    // A report without pages gives no document: the target stays as it was.
    if (last < first)
        return false;
    // The window has to be in place before the page table is read, and it outlives the try block,
    // so EndExport and the handler still run with it.
    const TPageStreamWindowScope window(*FReport);
    try {
        LocatePageTable();
        BeginExport();
        for (int page = first; page <= last; ++page)
            ExportPage(page);
        EndExport();
        if (FOutput)
            FOutput->Commit();
    } catch (...) {
        // The work file and whatever was staged beside it go now, not when
        // the exporter does.
        FStream = nullptr;
        FOutput.reset();
        throw;
    }
    FStream = nullptr;
    FOutput.reset();
    return true;
}

void TwzReportExport::AddWarning(const QString &Warning)
{
    if (!FWarnings.contains(Warning))
        FWarnings.append(Warning);
}

void TwzReportExport::CreateOutputStream()
{
    // FStream points into the object FOutput owns, so it is cleared before that object is
    // replaced.
    FStream = nullptr;
    FOutput = std::make_unique<TExportOutputFile>(FFileName);
    FStream = &FOutput->Device();
}

void TwzReportExport::NewRow()
{
    // The row starts at -1 after ResetExportState, so the first call leads to row 0.
    ++FCurRow;
    FCurCol = 0;
}

void TwzReportExport::EndRow()
{
}

void TwzReportExport::BeginExport()
{
    ResetExportState();
    if (FUseBaseStream)
        CreateOutputStream();
    PrepareCellPositions();
}

void TwzReportExport::ResetExportState()
{
    FCurRow = -1;
    FCurCol = -1;
    FColCount = 0;
    FRowCount = 0;
    FBandIndex = -1;
    FPreviousBandIndex = -1;
    FInBand = false;
    // The position list is reused if an earlier export left one; EndExport gives it up, so usually
    // a new one is made.
    if (FCellCoords)
        FCellCoords->Clear();
    else
        FCellCoords = std::make_unique<TwzReportCellPositions>();
    FAllowedClasses.clear();
    GetAllowedClasses(FAllowedClasses);
    FCellCoords->HorzCellDiff = HorzStep();
    FCellCoords->VertCellDiff = VertStep();
    FCellCoords->SeparatePages = FSeparatePages;
    // An empty version stands for the current engine.
    const QString version = FReport->ReportOptions()->EngineVersion();
    FCellCoords->ReportEngineVersion = version.isEmpty() ? CurrentEngineVersion : version;
}

// Prepares an export that has no page table to read. The boxes of each page are handed in through
// LoadPageBoxesFrom and written by HandOverPageBoxes. No grid is laid out and no output file is
// opened here.
void TwzReportExport::BeginStreamedExport()
{
    // Pages come as they are formatted, by this engine, each with its boxes.
    FReportEngineVersion = CurrentEngineVersion;
    ResetExportState();
    FCellRefs.clear();
    FPagedPositions = false;
    FPageBoxes.clear();
    FPageGrid.reset();
    FPagedRefs = true;
}

void TwzReportExport::PrepareCellPositions()
{
    const bool stored = CompareVersions(FReportEngineVersion, QStringLiteral("3.0.3.0")) >= 0;
    FCellRefs.clear();
    FPagedPositions = false;
    FPagedRefs = false;
    FPageBoxes.clear();
    FPageGrid.reset();
    if (stored && FCompactPositions && FRefsPageByPage && IndexPageBoxes()) {
        // Read through once, so that a damaged box is reported before
        // anything is written.
        for (size_t page = 1; page < FPageBoxes.size(); ++page)
            LoadPageBoxes(int(page), false);
        FCellCoords->Clear();
        FPagedRefs = true;
        FColCount = FColumnPositions.size();
        FRowCount = FRowPositions.size();
        return;
    }
    // Laying the grid page by page serves only exports that want the objects sorted and the rows
    // and columns calculated; other combinations take the whole block below.
    if (stored && !FCompactPositions && FSortObjects && FCalculateColumnAndRowPositions && IndexPageBoxes()) {
        FPagedPositions = true;
        LayPagedGrid();
        FColCount = FColumnPositions.size();
        FRowCount = FRowPositions.size();
        return;
    }
    if (stored && FCompactPositions) {
        LoadCellRefs();
    } else if (stored) {
        QIODevice &stream = PageStream();
        // The position is set behind the box block, which ends where the page table starts and is
        // read backwards from its byte count.
        SeekPageStream(stream.size() - FPageAnchorsSize - 4);
        FCellCoords->LoadFromStream(stream);
        FCellCoords->Filter(FAllowedClasses, FPageStart, FPageEnd);
    } else {
        RebuildCellPositions();
    }
    // After LoadCellRefs the position list is empty, so sorting and laying the grid have nothing
    // to do in that case.
    if (FSortObjects)
        FCellCoords->Sort();
    if (FCalculateColumnAndRowPositions)
        FCellCoords->CalculateColumnAndRowPositions(FSeparatePages, FSuppressBlankRows, FSuppressBlankCols,
                                                    FCollapseBlankCols, FCollapseBlankRows, FAdjustCellBounds,
                                                    FColumnPositions, FRowPositions, FBlankRowPositions);
    FColCount = FColumnPositions.size();
    FRowCount = FRowPositions.size();
    // Rebuilt boxes arrive as full positions and are cut down to references here. This has to
    // happen before IndexPages, which looks only at the references in compact mode.
    if (FCompactPositions && !stored) {
        for (int i = 0; i < FCellCoords->Count(); ++i) {
            const TwzReportCellPosition &p = *FCellCoords->Items(i);
            FCellRefs.push_back(RefOf(p));
        }
        FCellCoords->Clear();
    }
    IndexPages();
}

// Notes for each page where its run of boxes starts and how long it is, without building any
// position. This works only if the records lie in rising page order. Page numbers 1, 1, 3 give
// page 1 the start 0 and count 2, page 2 the count 0, and page 3 the start 2 and count 1. On false
// the caller falls back to the whole block.
bool TwzReportExport::IndexPageBoxes()
{
    // Anything out of the ordinary goes the way of the whole block, which
    // also reports a damaged one as it always did.
    QIODevice &stream = PageStream();
    const qint64 blockEnd = stream.size() - FPageAnchorsSize - 4;
    if (blockEnd < 4)
        return false;
    SeekPageStream(blockEnd - 4);
    const qint32 blockSize = TBinaryReader(stream).ReadInt32();
    const int recordSize = FCellCoords->RecordSize();
    if (blockSize < 0 || blockSize % recordSize != 0 || blockSize > blockEnd - 4)
        return false;
    const int pages = std::max(FReport->PageCount(), 0);
    // Page numbers start at 1, so the index has one slot more than there are pages.
    std::vector<TPageBoxes> index(size_t(pages) + 1);
    const qint64 start = blockEnd - 4 - blockSize;
    const qint64 records = blockSize / recordSize;
    constexpr qint64 sliceRecords = 4096;
    constexpr int pageNumAt = 22;
    int current = 0;
    for (qint64 first = 0; first < records; first += sliceRecords) {
        const qint64 count = std::min(sliceRecords, records - first);
        SeekPageStream(start + first * recordSize);
        const QByteArray data = stream.read(count * recordSize);
        if (data.size() != count * recordSize)
            return false;
        const auto *b = reinterpret_cast<const uchar *>(data.constData());
        for (qint64 i = 0; i < count; ++i) {
            // The page number is taken straight from the record's bytes, and the slices keep the
            // memory small however many boxes there are.
            const qint32 page = LoadInt32LE(b + i * recordSize + pageNumAt);
            if (page != current) {
                // A page number that goes back would split a page into two runs, which one start
                // and count cannot describe.
                if (page <= current || page > pages)
                    return false;
                current = page;
                index[size_t(page)].First = first + i;
            }
            ++index[size_t(current)].Count;
        }
    }
    // The members change only on success, so a refused block leaves the index empty, as the caller
    // had set it.
    FPageBoxes = std::move(index);
    FBoxesStart = start;
    FBoxRecordSize = recordSize;
    return true;
}

// Makes FCellCoords hold the boxes of this one page, replacing what was there. Pointers to the
// previous page's positions must not be used after it. A page without boxes, or outside the index,
// leaves the list empty.
void TwzReportExport::LoadPageBoxes(int PageNum, bool Sorted)
{
    FCellCoords->Clear();
    if (PageNum < 1 || size_t(PageNum) >= FPageBoxes.size() || FPageBoxes[size_t(PageNum)].Count == 0)
        return;
    const TPageBoxes &boxes = FPageBoxes[size_t(PageNum)];
    loadBoxes(PageStream(), FBoxesStart + boxes.First * FBoxRecordSize, qint64(boxes.Count) * FBoxRecordSize,
              *FCellCoords);
    FCellCoords->Filter(FAllowedClasses, FPageStart, FPageEnd);
    if (Sorted)
        FCellCoords->Sort();
}

// First of two passes over the pages: it finds the columns of the whole report and the rows of
// each page. Columns are complete only after the last page, so cells cannot be assigned yet;
// PlacePageCells does that in the second pass.
void TwzReportExport::LayPagedGrid()
{
    FColumnPositions.clear();
    FRowPositions.clear();
    FBlankRowPositions.clear();
    TwzCellGrid grid(HorzStep(), VertStep(), FCellCoords->SmartOverlap, FSuppressBlankRows, FSuppressBlankCols,
                     FCollapseBlankRows, FAdjustCellBounds);
    TPageRowPositions rows;
    for (size_t page = 1; page < FPageBoxes.size(); ++page) {
        // The offset is the number of rows on the pages before. If the first two pages have 10 and
        // 7 rows, page 3 starts at 17.
        FPageBoxes[page].RowOffset = qint32(FRowPositions.size());
        // Every page is read, also outside the exported range, so that a
        // damaged box is reported wherever it lies.
        LoadPageBoxes(int(page));
        rows.clear();
        grid.Add(*FCellCoords, 0, FCellCoords->Count(), rows, FBlankRowPositions);
        grid.ClosePage(*FCellCoords, rows, FBlankRowPositions);
        for (const TPageRowPosition &r : rows)
            FRowPositions.append(r.Position);
    }
    FCellCoords->Clear();
    FColumnPositions = grid.ColumnPositions();
}

// Second pass: loads the page and gives its boxes their rows and columns. The grid is carried from
// page to page, so going forward costs one page each time, while asking for an earlier page, or
// the same one again, starts over at page 1.
void TwzReportExport::PlacePageCells(int PageNum)
{
    if (!FPageGrid || PageNum < FPageGridNext) {
        // These settings must match those in LayPagedGrid, or the rows found here would not agree
        // with the offsets and columns stored there.
        FPageGrid = std::make_unique<TwzCellGrid>(HorzStep(), VertStep(), FCellCoords->SmartOverlap, FSuppressBlankRows,
                                                  FSuppressBlankCols, FCollapseBlankRows, FAdjustCellBounds);
        FPageGridNext = 1;
    }
    TPageRowPositions rows;
    TIntArray blankRows;
    // Pages skipped since the last one still shape the columns.
    for (int page = FPageGridNext; page <= PageNum; ++page) {
        // After the last round FCellCoords and rows both belong to PageNum, which the placing
        // below depends on.
        LoadPageBoxes(page);
        rows.clear();
        FPageGrid->Add(*FCellCoords, 0, FCellCoords->Count(), rows, blankRows);
        FPageGrid->ClosePage(*FCellCoords, rows, blankRows);
    }
    FPageGridNext = PageNum + 1;
    const qint32 offset = PageNum >= 1 && size_t(PageNum) < FPageBoxes.size() ? FPageBoxes[size_t(PageNum)].RowOffset
                                                                              : 0;
    TwzCellGrid::PlaceCells(*FCellCoords, 0, FCellCoords->Count(), FColumnPositions, rows, offset);
}

// Reads the box block in slices and keeps only a short reference per box, so the full positions of
// the whole report are never in memory together. Unlike IndexPageBoxes, it raises an error for a
// damaged size, as there is no other way left to read the block.
void TwzReportExport::LoadCellRefs()
{
    QIODevice &stream = PageStream();
    const qint64 blockEnd = stream.size() - FPageAnchorsSize - 4;
    if (blockEnd < 4)
        RaiseInvalidReportStructure();
    SeekPageStream(blockEnd - 4);
    const qint32 blockSize = TBinaryReader(stream).ReadInt32();
    const int recordSize = FCellCoords->RecordSize();
    if (blockSize < 0 || blockSize % recordSize != 0 || blockSize > blockEnd - 4)
        RaiseInvalidReportStructure();
    // Each slice is read as a block of its own, with its byte count.
    constexpr qint64 sliceRecords = 4096;
    const qint64 start = blockEnd - 4 - blockSize;
    // This is an upper bound, since the filter may drop boxes.
    FCellRefs.reserve(size_t(blockSize / recordSize));
    TwzReportCellPositions slice;
    slice.ReportEngineVersion = FCellCoords->ReportEngineVersion;
    for (qint64 at = start; at < blockEnd - 4; at += sliceRecords * recordSize) {
        // The last slice takes what is left: 10000 records are read as 4096, 4096 and 1808.
        const qint64 bytes = std::min(sliceRecords * recordSize, blockEnd - 4 - at);
        loadBoxes(stream, at, bytes, slice);
        slice.Filter(FAllowedClasses, FPageStart, FPageEnd);
        for (int i = 0; i < slice.Count(); ++i) {
            const TwzReportCellPosition &p = *slice.Items(i);
            FCellRefs.push_back(RefOf(p));
        }
    }
}

// Visits the references of the export in stored order. Changes made by Visit last only when the
// references are held in FCellRefs; in the paged case it gets a temporary copy. That case also
// reloads and clears FCellCoords, so it must not run while HandOverPageBoxes is going through the
// list.
void TwzReportExport::ForEachStoredRef(const std::function<void(TCellRef &)> &Visit)
{
    if (!FPagedRefs) {
        for (TCellRef &ref : FCellRefs)
            Visit(ref);
        return;
    }
    // Pages lie in page order, so the exported range is its pages in turn.
    for (int page = FirstPage(); page <= LastPage(); ++page) {
        LoadPageBoxes(page, false);
        for (int i = 0; i < FCellCoords->Count(); ++i) {
            TCellRef ref = RefOf(*FCellCoords->Items(i));
            Visit(ref);
        }
    }
    FCellCoords->Clear();
}

// Fills one of two page indexes: places in FCellRefs in compact mode, otherwise pointers into
// FCellCoords. Those pointers hold only until the position list is cleared or loaded again.
// Entries with a page number outside the report are left out.
void TwzReportExport::IndexPages()
{
    const size_t pages = size_t(std::max(FReport->PageCount(), 0)) + 1;
    FPagePositions.assign(FCompactPositions ? 0 : pages, {});
    FPageRefs.assign(FCompactPositions ? pages : 0, {});
    if (FCompactPositions) {
        for (size_t i = 0; i < FCellRefs.size(); ++i) {
            const qint32 page = FCellRefs[i].PageNum;
            if (page >= 1 && size_t(page) < pages)
                FPageRefs[size_t(page)].push_back(quint32(i));
        }
        return;
    }
    for (int i = 0; i < FCellCoords->Count(); ++i) {
        TwzReportCellPosition *p = FCellCoords->Items(i);
        if (p->PageNum >= 1 && size_t(p->PageNum) < pages)
            FPagePositions[size_t(p->PageNum)].push_back(p);
    }
}

void TwzReportExport::RebuildCellPositions()
{
    // Pages of older engines carry no boxes: read every page for them.
    QIODevice &stream = PageStream();
    const qint64 tableStart = stream.size() - FPageAnchorsSize - 4;
    const int h = HorzStep();
    const int v = VertStep();
    int zorder = 0;
    for (int page = 1; page <= FReport->PageCount(); ++page) {
        const qint64 offset = PageOffset(page);
        SeekPageStream(offset);
        TBinaryReader in(stream);
        const qint32 size = in.ReadInt32();
        // The stored size does not count its own four bytes but does count the page number, hence
        // the minimum of 4. A block at 100 with size 50 ends at 154.
        const qint64 end = offset + 4 + qint64(size);
        if (size < 4 || end > tableStart)
            RaiseInvalidReportStructure();
        in.ReadInt32(); // the page number
        int bandIndex = -1;
        qint64 pos = stream.pos();
        while (pos < end) {
            TReadObject read = ReadObjectAt(pos, false);
            // Reading an object leaves the stream behind its record, which is where the next one
            // starts.
            pos = stream.pos();
            if (pos > end)
                RaiseInvalidReportStructure();
            // Band records carry no box here but set the band for the objects after them, until a
            // page-level record ends it.
            const TWZPageKindCode kind(read.RecordType);
            if (kind.isBand())
                bandIndex = kind.code();
            else if (kind.isPageLevel())
                bandIndex = -1;
            if (!read.Visible || kind.isBand())
                continue;
            const QString className = CellPositionClassName(kind.code());
            if (!FAllowedClasses.contains(className, Qt::CaseInsensitive) || className.isEmpty())
                continue;
            // With pages run together, objects of bands 0 and 8 are left out on every page, and
            // those of band 2 on every page but the first.
            if (!FSeparatePages && (bandIndex == 0 || bandIndex == 8 || (bandIndex == 2 && page > 1)))
                continue;
            const QRect &r = read.R;
            // Position and size are snapped separately, the size from the unrounded edges. The
            // z-order counts on over all pages and so keeps the reading order.
            FCellCoords->Add(SnapToGrid(r.left(), h), SnapToGrid(r.top(), v), zorder++,
                             SnapToGrid(RectRight(r) - r.left(), h), SnapToGrid(RectBottom(r) - r.top(), v),
                             quint16(kind.code()), page, qint8(bandIndex), quint32(read.StreamPos));
        }
    }
}

// Reads one record by creating its object and letting it draw in the reading state, which fills in
// rectangle and visibility. The stream is left behind the record, and RebuildCellPositions depends
// on that.
TwzReportExport::TReadObject TwzReportExport::ReadObjectAt(qint64 StreamPos, bool AsBand)
{
    QIODevice &stream = PageStream();
    SeekPageStream(StreamPos);
    // The seek allows a position right at the end of the stream, so room for the record type is
    // checked separately.
    if (StreamPos + 4 > stream.size())
        RaiseInvalidReportStructure();
    TReadObject read;
    read.StreamPos = StreamPos;
    read.RecordType = TBinaryReader(stream).ReadInt32();
    read.Object = FReport->CreatePageRecordObject(read.RecordType, AsBand, FRecordStream);
    // The state has to be set before Draw, which gets no painter here and is called for its
    // reading.
    read.Object->SetObjectState(osReading);
    try {
        read.Object->Draw(nullptr, read.R, read.Visible);
    } catch (const EReadError &) {
        // A record cut short by a damaged stream.
        RaiseInvalidReportStructure();
    }
    return read;
}

void TwzReportExport::EndExport()
{
    FPagedRefs = false;
    FPageBoxes.clear();
    FPageGrid.reset();
    FPagedPositions = false;
    FPagePositions.clear();
    FPageRefs.clear();
    FCellRefs.clear();
    FCellCoords.reset();
}

// Drops the cell plan of the page before and reads the page's size. Objects are later found by
// their stored stream positions, so the stream need not stay here.
void TwzReportExport::BeginPage(int PageNum)
{
    FCellPlan.Clear();
    FCellPlanPage = -1;
    const qint64 offset = PageOffset(PageNum);
    SeekPageStream(offset);
    TBinaryReader in(PageStream());
    FCurrentPageSize = in.ReadInt32();
    in.ReadInt32(); // the page number
    if (PageNum > FPageStart)
        NewRow();
}

void TwzReportExport::EndPage()
{
    EndRow();
}

void TwzReportExport::ExportPage(int PageNum)
{
    BeginPage(PageNum);
    FPreviousTop = -10000;
    if (FCompactPositions) {
        // One position object serves all references. Only the fields copied below are renewed, so
        // WriteObject must neither keep its address nor rely on its row and column in compact
        // mode.
        if (!FRefPosition)
            FRefPosition = std::make_unique<TwzReportCellPosition>();
        if (FPagedRefs) {
            LoadPageBoxes(PageNum, false);
            HandOverPageBoxes();
        } else if (PageNum >= 1 && size_t(PageNum) < FPageRefs.size()) {
            for (const quint32 index : FPageRefs[size_t(PageNum)]) {
                const TCellRef &ref = FCellRefs[index];
                FRefPosition->StreamPos = ref.StreamPos;
                FRefPosition->ObjectType = ref.ObjectType;
                FRefPosition->PageNum = ref.PageNum;
                FRefPosition->BandIndex = ref.BandIndex;
                FRefPosition->ZOrder = ref.ZOrder;
                // Tells WriteObject which reference is being written. It is valid only during the
                // hand-over from FCellRefs and goes back to -1 after the page; HandOverPageBoxes
                // does not set it.
                FCurrentRef = qsizetype(index);
                HandOver(*FRefPosition);
            }
        }
        FCurrentRef = -1;
    } else {
        // This has to come before HandOverOrder, which takes its pointers from the list filled
        // here.
        if (FPagedPositions)
            PlacePageCells(PageNum);
        for (TwzReportCellPosition *p : HandOverOrder(PageNum))
            HandOver(*p);
    }
    EndPage();
    // Progress counts within the exported range: for pages 5 to 8, page 6 is reported as 2 of 4.
    if (FReportExportAfterWritePage)
        FReportExportAfterWritePage(this, PageNum - FirstPage() + 1, LastPage() - FirstPage() + 1);
}

std::vector<TwzReportCellPosition *> TwzReportExport::PagePositions(int PageNum) const
{
    std::vector<TwzReportCellPosition *> positions;
    // In the paged case the list holds just the page loaded last and PageNum is not looked at, so
    // the call makes sense only for the page being exported.
    if (FPagedPositions) {
        for (int i = 0; i < FCellCoords->Count(); ++i)
            positions.push_back(FCellCoords->Items(i));
    } else if (PageNum >= 1 && size_t(PageNum) < FPagePositions.size()) {
        positions = FPagePositions[size_t(PageNum)];
    }
    return positions;
}

// Both the writing and the cell plan take their order from here, so values are planned in the
// order in which they are written.
QList<TwzReportCellPosition *> TwzReportExport::HandOverOrder(int PageNum) const
{
    const std::vector<TwzReportCellPosition *> positions = PagePositions(PageNum);
    QList<TwzReportCellPosition *> page(positions.begin(), positions.end());
    // Row by row, column by column; equal cells keep their order.
    if (HandsOverRowByRow())
        std::stable_sort(page.begin(), page.end(), [](const TwzReportCellPosition *a, const TwzReportCellPosition *b) {
            return a->Row != b->Row ? a->Row < b->Row : a->Col < b->Col;
        });
    return page;
}

// Builds the plan at the first request for a page and keeps it until another page is asked for or
// BeginPage drops it. With paged positions it must be called after PlacePageCells has loaded the
// page.
const TwzReportCellPlan &TwzReportExport::PageCellPlan(int PageNum)
{
    // The cells of a page are known once its objects are handed over.
    if (FCellPlanPage != PageNum) {
        FCellPlanPage = PageNum;
        FCellPlan.Build(HandOverOrder(PageNum),
                        [this](const TwzReportCellPosition &Position) { return HoldsValue(Position); });
    }
    return FCellPlan;
}

// Only labels count as values here, so in the plan other objects give way to them.
bool TwzReportExport::HoldsValue(const TwzReportCellPosition &Position) const
{
    return Position.KindCode().kind() == TWZPageObjectKind::Label;
}

// Writes whatever page FCellCoords holds, whether it came from LoadPageBoxes or LoadPageBoxesFrom,
// and empties the list afterwards.
void TwzReportExport::HandOverPageBoxes()
{
    if (!FRefPosition)
        FRefPosition = std::make_unique<TwzReportCellPosition>();
    for (int i = 0; i < FCellCoords->Count(); ++i) {
        const TCellRef ref = RefOf(*FCellCoords->Items(i));
        FRefPosition->StreamPos = ref.StreamPos;
        FRefPosition->ObjectType = ref.ObjectType;
        FRefPosition->PageNum = ref.PageNum;
        FRefPosition->BandIndex = ref.BandIndex;
        FRefPosition->ZOrder = ref.ZOrder;
        HandOver(*FRefPosition);
    }
    FCellCoords->Clear();
}

// Takes the bare box records of one page; loadBoxBytes adds the byte count that the loader expects
// at the end. An empty array means a page without boxes.
void TwzReportExport::LoadPageBoxesFrom(const QByteArray &Boxes)
{
    FCellCoords->Clear();
    if (Boxes.isEmpty())
        return;
    loadBoxBytes(Boxes, *FCellCoords);
    FCellCoords->Filter(FAllowedClasses, FPageStart, FPageEnd);
}

// Reads the object back from the stream and passes it to WriteObject. The object lives only as
// long as this call, so WriteObject must not keep the pointer.
void TwzReportExport::HandOver(TwzReportCellPosition &Position)
{
    TReadObject read = ReadObjectAt(Position.StreamPos, Position.KindCode().isBand());
    const TWZPageKindCode kind(read.RecordType);
    FInBand = !kind.isPageLevel();
    const bool band = kind.isBand();
    if (band)
        FBandIndex = kind.code();
    FObjectVisible = read.Visible;
    WriteObject(read.Object.get(), kind.isPageLevel(), Position, read.R);
    // The previous band and top are updated after WriteObject, so during the call they still
    // describe what came before. While a band is written, FBandIndex is already the new band and
    // FPreviousBandIndex the last one.
    if (band)
        FPreviousBandIndex = FBandIndex;
    FPreviousTop = read.R.top();
}

void TwzReportExport::WriteObject(TWZPrintable *, bool, const TwzReportCellPosition &, const QRect &)
{
}

void TwzReportExport::GetAllowedClasses(TStringArray &Classes)
{
    Classes = {QStringLiteral("TwzBand"), QStringLiteral("TwzLabel"), QStringLiteral("TwzImage"),
               QStringLiteral("TwzShape"), QStringLiteral("TwzCheckbox")};
}

// Turns the encoding name into an encoding object, ignoring case. UTF-16 without a byte order
// means little endian, and an empty or unknown name falls back to ANSI. Only the UTF-8 and
// little-endian UTF-16 names are rewritten to one spelling; the others stay as given.
void TwzReportExport::UpdateEncoding()
{
    const QString name = FEncoding.toUpper();
    if (name == u"UTF-8" || name == u"UTF8") {
        FEncodingObj = TEncoding::UTF8();
        FEncoding = QStringLiteral("UTF-8");
    } else if (name == u"UTF-16" || name == u"UTF16" || name == u"UTF-16LE" || name == u"UNICODELITTLE") {
        FEncodingObj = TEncoding::Unicode();
        FEncoding = QStringLiteral("UTF-16");
    } else if (name == u"UTF-16BE" || name == u"UNICODEBIG") {
        FEncodingObj = TEncoding::BigEndianUnicode();
    } else if (name == u"ASCII") {
        FEncodingObj = TEncoding::ASCII();
    } else {
        FEncodingObj = TEncoding::ANSI();
    }
}

// The preamble marks the encoding at the start of the document, so it has to be written before any
// text. Without an output stream nothing happens.
void TwzReportExport::WritePreamble()
{
    if (FStream)
        TBinaryWriter(*FStream).WriteBytes(FEncodingObj->GetPreamble());
}

void TwzReportExport::WriteText(QIODevice &Stream, const QString &Text)
{
    TBinaryWriter(Stream).WriteBytes(FEncodingObj->GetBytes(Text));
}

// The separator is encoded together with the text, so in UTF-16 its characters also take two bytes
// each.
void TwzReportExport::WriteLine(QIODevice &Stream, const QString &Text)
{
    WriteText(Stream, Text + FLineSeparator);
}

// Drops the same box data as EndExport but keeps the position list itself, so it can be filled
// again during the same export.
void TwzReportExport::ClearCellCoords()
{
    FPagedRefs = false;
    FPageBoxes.clear();
    FPageGrid.reset();
    FPagedPositions = false;
    FPagePositions.clear();
    FPageRefs.clear();
    FCellRefs.clear();
    if (FCellCoords)
        FCellCoords->Clear();
}

} // namespace tabulix
