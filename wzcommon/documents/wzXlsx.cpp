/*
 * Writes a workbook as a folder of XML parts and zips it into the target file at the end.
 * WriteHeader opens the folder, AddSheet starts a sheet, and AddRow and AddColData stream rows to
 * a temporary file that is wrapped into the sheet part when the sheet closes. A row's cells gather
 * in FRowData until the next row or the sheet's end, because its height is known only then. Merged
 * ranges and links use side files per sheet, shared texts one file per workbook. WriteFooter comes
 * last, as its parts count sheets, ranges and texts.
 */
#include "wzcommon/documents/wzXlsx.h"

#include "platform/os/FolderZipper.h"
#include "platform/rtl/DiskFloor.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/documents/WZXml.h"
#include "wzcommon/documents/wzPartBytes.h"
#include "wzcommon/documents/wzSheetText.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <functional>

namespace tabulix {

namespace {

using partbytes::attr;
using partbytes::num;
using partbytes::text;

const char *const nsMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char *const nsRelDoc = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char *const nsRelPkg = "http://schemas.openxmlformats.org/package/2006/relationships";
const char *const nsMc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
const char *const nsX14ac = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac";
const char *const nsX15 = "http://schemas.microsoft.com/office/spreadsheetml/2010/11/main";
const char *const nsX15ac = "http://schemas.microsoft.com/office/spreadsheetml/2010/11/ac";
// The common start of the relationship types; each use appends the last word, such as "worksheet"
// or "styles".
const QByteArray relType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

const QByteArray xlsxDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// Up to 15 significant digits with a point.
QByteArray general(double v)
{
    // Fifteen digits hide binary rounding: 0.1 + 0.2 comes out as 0.3, and 75.0 / 7 as
    // 10.7142857142857.
    return QByteArray::number(v, 'g', 15);
}

// Margins are single precision: their own digits, not a double's.
QByteArray general(float v)
{
    // 0.7f widened to a double is 0.699999988079071 at 15 digits; 7 digits give back "0.7".
    return QByteArray::number(double(v), 'g', 7);
}

// Cell markup is written through a pointer into room made once per cell:
// this runs for every cell, and QByteArray's appends cost more than the few
// bytes each copies.
template <size_t N>
char *put(char *p, const char (&text)[N])
{
    // N counts the literal's terminating zero, which is left out of the copy. The caller must have
    // made the room beforehand.
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

char *putNumber(char *p, qint64 v)
{
    // A 64-bit integer takes at most 20 characters with its sign, so 24 bytes hold any value and
    // the result needs no error check. No terminating zero is written.
    return std::to_chars(p, p + 24, v).ptr;
}

// "C5" for a 0-based row and column, as XlsxCellRef gives it.
char *putCellRef(char *p, int row, int col)
{
    // The letters come out last first, so they wait in an array and are copied backwards: column
    // 27 gives B, then A, and is written "AB". 16384 columns need at most three letters ("XFD"). A
    // column outside the range writes the row number alone, just as the empty name from
    // XlsxColumnName would.
    if (col >= 0 && col < 16384) {
        char letters[3];
        int n = 0;
        for (int c = col + 1; c > 0; c = (c - 1) / 26)
            letters[n++] = char('A' + (c - 1) % 26);
        while (n > 0)
            *p++ = letters[--n];
    }
    return putNumber(p, qint64(row) + 1);
}

// True when the text goes into the sheet byte for byte: ASCII, at most
// `limit` characters, and with nothing XmlEscape would change unless raw.
bool plainAscii(QStringView s, qsizetype limit, bool raw)
{
    if (s.size() > limit)
        return false;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return false;
        // Tab (9) and line feed (10) may pass. A carriage return may not, since prepared text
        // carries it as a reference. Double quotes pass, because cell texts are escaped with
        // quotes kept.
        if (!raw && (u < 32 ? u != 9 && u != 10 : u == u'&' || u == u'<' || u == u'>'))
            return false;
    }
    return true;
}

// Row markup outside the cells, once per row.
void appendNumber(QByteArray &out, qint64 v)
{
    char digits[24];
    out.append(digits, putNumber(digits, v) - digits);
}

// Writes into an open part a megabyte at a time: the parts that may hold
// something of every row are never built whole in memory.
class XlsxPieceWriter {
public:
    // The writer borrows the file and does not flush when destroyed: whoever adds pieces has to
    // call flush at the end, or up to a megabyte stays unwritten. Anything written to the file
    // directly in between would land ahead of the pending pieces.
    explicit XlsxPieceWriter(QFile &file) : m_file(file) {}
    template <typename Piece>
    void add(const Piece &piece)
    {
        m_pending += piece;
        if (m_pending.size() >= (1 << 20))
            flush();
    }
    void flush()
    {
        if (m_file.write(m_pending) != m_pending.size())
            throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2")
                                  .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
        m_pending.resize(0);
    }

private:
    QFile &m_file;
    QByteArray m_pending;
};

} // namespace

// --- free functions ---------------------------------------------------------

QString XlsxColumnName(int Col)
{
    return SheetColumnLetters(Col, 16384);
}

QString XlsxCellRef(int Row, int Col, bool Absolute)
{
    // Row and Col count from 0, while the reference counts from 1: row 4, column 2 gives "C5", or
    // "$C$5" when absolute.
    const QString dollar = Absolute ? QStringLiteral("$") : QString();
    return dollar + XlsxColumnName(Col + 1) + dollar + QString::number(Row + 1);
}

QString XlsxRangeRef(int Row1, int Col1, int Row2, int Col2, bool Absolute)
{
    // A corner outside 1048576 rows by 16384 columns gives an empty text instead of a reference.
    // The corners may come in any order: row 4, column 2 to row 0, column 0 is sorted into
    // "A1:C5".
    if (Row1 < 0 || Col1 < 0 || Row2 < 0 || Col2 < 0 || Row1 > 1048575 || Row2 > 1048575 || Col1 > 16383
        || Col2 > 16383)
        return QString();
    const int r1 = std::min(Row1, Row2), r2 = std::max(Row1, Row2);
    const int c1 = std::min(Col1, Col2), c2 = std::max(Col1, Col2);
    if (r1 == r2 && c1 == c2)
        return XlsxCellRef(r1, c1, false);
    return XlsxCellRef(r1, c1, Absolute) + u':' + XlsxCellRef(r2, c2, Absolute);
}

bool IsValidXlsxSheetName(const QString &Name)
{
    // The length counts UTF-16 units, so a character outside the basic plane takes two of the 31.
    // "History" is a name Excel reserves, whatever its letter case.
    if (Name.isEmpty() || Name.size() > 31)
        return false;
    if (Name.compare(QLatin1String("history"), Qt::CaseInsensitive) == 0)
        return false;
    for (QChar c : Name) {
        if (QStringView(u"/\\?*:[]").contains(c))
            return false;
    }
    return !Name.startsWith(u'\'') && !Name.endsWith(u'\'');
}

bool IsValidXlsxRangeName(const QString &Name)
{
    if (Name.size() < 2 || Name.size() > 255)
        return false;
    const QChar first = Name.at(0);
    if (!(first.isLetter() || first == u'\\' || first == u'_'))
        return false;
    for (qsizetype i = 1; i < Name.size(); ++i) {
        const QChar c = Name.at(i);
        if (!(c.isLetter() || c == u'.' || c == u'\\' || c == u'_'))
            return false;
    }
    return true;
}

int PaperSizeFromName(const QString &PaperName)
{
    // The position in this list is the result: 1 for "Letter", 9 for "A4", 41 for the last entry.
    // Entries must therefore keep their order, and another spelling of a known paper belongs
    // inside its entry, not in a new one. The list is built once, on the first call.
    static const QList<QStringList> names = {{"Letter"},
                                             {"Letter Small"},
                                             {"Tabloid"},
                                             {"Ledger"},
                                             {"Legal"},
                                             {"Statement"},
                                             {"Executive"},
                                             {"A3"},
                                             {"A4"},
                                             {"A4 small"},
                                             {"A5"},
                                             {"B4"},
                                             {"B5"},
                                             {"Folio"},
                                             {"Quarto"},
                                             {"10x14"},
                                             {"10x17"},
                                             {"Note"},
                                             {"#9 Envelope", "Envelope #9"},
                                             {"#10 Envelope", "Envelope #10"},
                                             {"#11 Envelope", "Envelope #11"},
                                             {"#12 Envelope", "Envelope #12"},
                                             {"#14 Envelope", "Envelope #14"},
                                             {"C Size Sheet", "C Sheet"},
                                             {"D Size Sheet", "D Sheet"},
                                             {"E Size Sheet", "E Sheet"},
                                             {"DL Envelope", "Envelope DL"},
                                             {"C5 Envelope", "Envelope C5"},
                                             {"C3 Envelope", "Envelope C3"},
                                             {"C4 Envelope", "Envelope C4"},
                                             {"C6 Envelope", "Envelope C6"},
                                             {"C65 Envelope", "Envelope C65"},
                                             {"B4 Envelope", "Envelope B4"},
                                             {"B5 Envelope", "Envelope B5"},
                                             {"B6 Envelope", "Envelope B6"},
                                             {"Italy Envelope", "Envelope Invite"},
                                             {"Monarch Envelope", "Envelope Monarch"},
                                             {"6 3/4 Envelope", "Envelope 6 3/4"},
                                             {"US Standard Fanfold", "US Std Fanfold"},
                                             {"German Std. Fanfold", "German Std Fanfold"},
                                             {"German Legal Fanfold"}};
    for (qsizetype i = 0; i < names.size(); ++i) {
        for (const QString &n : names.at(i)) {
            if (n.compare(PaperName, Qt::CaseInsensitive) == 0)
                return int(i + 1);
        }
    }
    // Positions start at 1, so 0 is free to mark an unknown name.
    return 0;
}

TXlsxHorzAlignment AlignmentToXlsxHorzAlignment(TAlignment Alignment)
{
    switch (Alignment) {
    case taRightJustify: return xhaRight;
    case taCenter: return xhaCenter;
    default: return xhaLeft;
    }
}

float XlsxColWidthFromPixels(int Pixels)
{
    // The two branches meet at 12 pixels: 0.67 there, then one unit for every 6 pixels, so 72
    // pixels give 10.67. Smaller, zero and negative widths all stay at 0.67, which keeps the
    // result positive.
    if (Pixels <= 12)
        return 0.67f;
    return float((Pixels - 12) / 6.0 + 0.67);
}

TXlsxColSetting MakeXlsxColSetting(int StartIndex, int EndIndex, int Width, int ActualMaxCharWidth, bool CustomWidth)
{
    return {StartIndex, EndIndex, float(Width), ActualMaxCharWidth, CustomWidth};
}

// --- document -----------------------------------------------------------------

TwzXlsxDocument::TwzXlsxDocument() = default;

TwzXlsxDocument::~TwzXlsxDocument()
{
    // Row files are closed before an owned package folder goes.
    FRowFile.reset();
    // closeSheet clears both pointers when a sheet is finished, so they are set here only if the
    // document goes away with a sheet still open.
    for (std::unique_ptr<QFile> *kept : {&FMergedFile, &FLinkFile}) {
        if (*kept)
            (*kept)->remove();
        kept->reset();
    }
    // The shared texts lie in a file inside the package folder, so that file is closed and deleted
    // before the folder is given up.
    FSharedStrings.reset();
    FPackage.close();
}

void TwzXlsxDocument::setAppVersion(const QString &value)
{
    FAppVersion = NormalizeAppVersion(FAppVersion, value);
}

QString TwzXlsxDocument::packagePath(const QString &relative) const
{
    return FPackage.filePath(relative);
}

void TwzXlsxDocument::requireHeader() const
{
    if (!FHeaderWritten)
        throw EInvalidOperation(QStringLiteral("The workbook header has not been written."));
}

void TwzXlsxDocument::requireSheet() const
{
    // Checked first, so that a call made before WriteHeader is told about the missing header and
    // not about a missing sheet.
    requireHeader();
    if (!FSheetOpen)
        throw EInvalidOperation(QStringLiteral("Rows and cells need an open sheet: call AddSheet first."));
}

void TwzXlsxDocument::writePart(const QString &relative, const QByteArray &markup)
{
    FPackage.writeFile(relative, xlsxDeclaration, markup);
}

void TwzXlsxDocument::WriteHeader()
{
    if (FHeaderWritten)
        throw EInvalidOperation(QStringLiteral("The workbook header has already been written."));
    FPackage.open(TempFolder, QStringLiteral("wzxlsx"));
    // The entry point of the package: a reader finds the workbook and the two property parts
    // through these three relationships. The targets must stay equal to the paths used by
    // writeWorkbook, writeAppProperties and writeCoreProperties.
    writePart(QStringLiteral("_rels/.rels"),
              QByteArray("<Relationships xmlns=\"") + nsRelPkg + "\">" + "<Relationship Id=\"rId3\" Type=\"" + relType
                  + "extended-properties\" Target=\"docProps/app.xml\"/>"
                  + "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
                    "metadata/core-properties\" Target=\"docProps/core.xml\"/>"
                  + "<Relationship Id=\"rId1\" Type=\"" + relType + "officeDocument\" Target=\"xl/workbook.xml\"/>"
                  + "</Relationships>");
    // The row file and the side files of a sheet are opened directly in xl/worksheets, and opening
    // a file does not create its folder.
    for (const char *sub : {"docProps", "xl/worksheets"})
        FPackage.makeFolder(QString::fromLatin1(sub));
    FCreated = QDateTime::currentDateTime();
    // Set last, so that requireHeader goes on refusing calls when a step above has thrown.
    FHeaderWritten = true;
}

void TwzXlsxDocument::AddSheet(const QString &SheetName, int PaperSize, bool IsLandscape, float LeftMargin,
                               float RightMargin, float TopMargin, float BottomMargin)
{
    requireHeader();
    // Sheets are written strictly one after the other: starting one finishes the one before, and
    // no more rows can be added to that.
    if (FSheetOpen)
        closeSheet();
    // Counts from 1 and goes into the names of the sheet's files, while the sheet's entry in
    // FSheets lies at FSheetNum - 1.
    ++FSheetNum;
    // -1 stands for no row and no column yet, because AddRow and AddColData step forward before
    // they write.
    FRow = -1;
    FCol = -1;
    FSheetMaxCol = -1;
    FRowStarted = false;
    // The leading underscore keeps this temporary row file apart from the finished sheet part,
    // which has the same name without it in the same folder.
    const QString path = packagePath(QStringLiteral("xl/worksheets/_sheet%1.xml").arg(FSheetNum));
    FRowFile = std::make_unique<TFlooredFile<QFile>>(TDiskFloor::ForFile(path), path);
    if (!FRowFile->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(path), FRowFile->errorString()));
    TXlsxSheet sheet;
    sheet.Name = SheetName;
    sheet.PaperSize = PaperSize;
    sheet.IsLandscape = IsLandscape;
    sheet.LeftMargin = LeftMargin;
    sheet.RightMargin = RightMargin;
    sheet.TopMargin = TopMargin;
    sheet.BottomMargin = BottomMargin;
    FSheets.append(sheet);
    // UseMemoryStream is read once per sheet, so a change in the middle of a sheet takes effect
    // with the next one.
    FUseBuffer = UseMemoryStream;
    FMemoryBuffer.clear();
    // The buffer is checked only after a whole row is in it, so it can pass the flush size. The
    // extra 4096 bytes take a row of up to that length without a new allocation.
    if (FUseBuffer)
        FMemoryBuffer.reserve(MemoryStreamFlushSize + 4096);
    FSheetOpen = true;
}

void TwzXlsxDocument::AddColSetting(const TXlsxColSetting &ColSetting)
{
    requireSheet();
    // Settings gather until the open sheet is closed, when they are written and cleared. They may
    // therefore come before, between or after the sheet's rows, although the part lists them ahead
    // of the rows.
    FColSettings.append(ColSetting);
}

void TwzXlsxDocument::flushMemoryBuffer()
{
    if (FMemoryBuffer.isEmpty())
        return;
    if (FRowFile->write(FMemoryBuffer) != FMemoryBuffer.size())
        throw EWriteError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(FRowFile->fileName(), FRowFile->errorString()));
    FMemoryBuffer.resize(0); // keeps its room for the next rows
}

void TwzXlsxDocument::writeRowMarkup(const QByteArray &markup)
{
    if (FRowFile->write(markup) != markup.size())
        throw EWriteError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(FRowFile->fileName(), FRowFile->errorString()));
}

void TwzXlsxDocument::flushRow()
{
    // The flag is cleared before any output, so a row is emitted once however often this is
    // called.
    if (!FRowStarted)
        return;
    FRowStarted = false;
    // The tallest cell wins over the height given to AddRow, and the height then has to be marked
    // as custom. A row of 15 with a cell that asks for 30 is written with ht="30" and
    // customHeight="1".
    if (FRowMaxHeight > FRowHeight) {
        FRowHeight = FRowMaxHeight;
        FRowCustomHeight = true;
    }
    // Into the memory buffer directly when there is one.
    QByteArray &row = FUseBuffer ? FMemoryBuffer : FRowMarkup;
    // FRowMarkup holds one row and is reused, so the row before has to go. The memory buffer
    // gathers many rows and must not be emptied here.
    if (!FUseBuffer)
        FRowMarkup.resize(0);
    row += "<row r=\"";
    appendNumber(row, qint64(FRow) + 1);
    row += '"';
    if (FRowCustomHeight)
        row += " customHeight=\"1\"";
    row += " ht=\"";
    appendNumber(row, FRowHeight);
    row += "\">";
    row += FRowData;
    row += "</row>";
    if (FUseBuffer) {
        // Checked between rows, so what is passed on is made of whole rows.
        if (FMemoryBuffer.size() >= MemoryStreamFlushSize)
            flushMemoryBuffer();
    } else {
        writeRowMarkup(FRowMarkup);
    }
}

int TwzXlsxDocument::AddRow(int Height, bool CustomHeight)
{
    requireSheet();
    // The finished row goes out before FRow moves on, since flushRow takes the row's number from
    // FRow. After the step, merged ranges that end above the new row can leave memory.
    flushRow();
    ++FRow;
    retireMergedCells(FRow);
    FCol = -1;
    // A height of 0, as AddColData passes for a row it starts itself, becomes 1. FRowMaxHeight
    // starts from the same value, so cells can raise the height but not lower it.
    FRowHeight = std::max(1, Height);
    FRowMaxHeight = FRowHeight;
    FRowCustomHeight = CustomHeight;
    FRowData.clear();
    if (FRowData.capacity() < RowBufferSize)
        FRowData.reserve(RowBufferSize);
    FRowStarted = true;
    if (FMinRow == -1)
        FMinRow = 0;
    FMaxRow = std::max(FMaxRow, FRow);
    return FRow;
}

QString TwzXlsxDocument::prepareCellText(const QString &text) const
{
    return PrepareSheetCellText(text, UseRawData);
}

// --- shared strings -------------------------------------------------------------
//
// A long report has a text of its own on most rows, so the texts are not
// kept in memory: each new one is appended, as the markup of its entry in
// the shared-strings part, to a file in the package folder. In memory stay
// where each entry starts (four bytes a text) and an open hash table of
// four-byte slots, each holding a text's index and as many bits of its
// hash as the index leaves free. A text whose slot matches is read back
// (from a small cache of recent short texts, the unwritten buffer or the
// file) and compared before its index is taken. The table stops growing at
// a limit of distinct texts: beyond it, texts met before keep their index
// and new ones are not shared.

namespace {

constexpr char xlsxEntryOpen[] = "<si><t>";
constexpr char xlsxEntryClose[] = "</t></si>";
// textRange adds the first size to an entry's start and takes the second off its end to find the
// bare text. sizeof counts the terminating zero, hence the - 1: 7 and 9 bytes.
constexpr qint64 xlsxEntryOpenSize = sizeof(xlsxEntryOpen) - 1;
constexpr qint64 xlsxEntryCloseSize = sizeof(xlsxEntryClose) - 1;

} // namespace

// Entries are only appended, and their indexes run from 0 without gaps in the order of the file.
// This lets copyTo pour the file into the part unchanged and lets a cached text stay valid. The
// object owns its file and deletes it when destroyed, so copyTo has to run before that.
class TwzXlsxDocument::TSharedStrings {
public:
    TSharedStrings(const QString &path, quint64 (*hash)(QByteArrayView), qint64 limit)
        : FHash(hash), FLimit(std::max<qint64>(0, limit)), FWriter(TDiskFloor::ForFile(path), path), FReader(path)
    {
        // Unbuffered, so that bytes passed to write() can be read through the separate read handle
        // right away.
        if (!FWriter.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            throw EFOpenError(failure(FWriter, QStringLiteral("Cannot create file \"%1\". %2")));
        FPending.reserve(FlushSize + 4096);
    }
    ~TSharedStrings()
    {
        // Both handles are closed before the removal, because some systems refuse to delete an
        // open file.
        FReader.close();
        FWriter.close();
        QFile::remove(FWriter.fileName());
    }
    TSharedStrings(const TSharedStrings &) = delete;
    TSharedStrings &operator=(const TSharedStrings &) = delete;

    qint64 size() const { return FCount; }

    // The index of the text, added when it is new; -1 for a new text when
    // the limit is reached.
    qint64 indexOf(QByteArrayView utf8)
    {
        // Keeps at least a quarter of the slots free: with 1024 slots, the 769th text doubles the
        // table first (4 * 769 = 3076 > 3072). So there is an empty slot to end the search below.
        // The first call makes the table, and at the limit growth stops.
        if (FCount < FLimit && 4 * (FCount + 1) > 3 * qint64(FSlots.size()))
            grow();
        // Only a limit of 0 leaves the table without slots at this point.
        if (FSlots.empty())
            return -1;
        const quint64 hash = hashOf(utf8);
        const quint32 fragment = fragmentOf(hash);
        const size_t mask = FSlots.size() - 1;
        // Linear probing: the low hash bits choose the first slot, and the search steps on,
        // wrapping at the end, until an empty slot shows that the text is new. Single slots are
        // never emptied, so a chain of taken slots has no gap that could hide a text.
        for (size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
            const quint32 slot = FSlots[at];
            if (slot == 0) {
                if (FCount >= FLimit)
                    return -1;
                const qint64 index = FCount;
                // The index is stored plus one, so that 0 can mean an empty slot; as a quarter of
                // the slots stays free, it always fits in FIndexBits. With 1024 slots there are 10
                // index bits, and index 5 with fragment 3 is stored as 3 * 1024 + 6 = 3078.
                FSlots[at] = (fragment << FIndexBits) | quint32(index + 1);
                append(utf8);
                return index;
            }
            const quint32 index = (slot & FIndexMask) - 1;
            // A different fragment proves a different text without reading anything back. An equal
            // one proves nothing, since two texts may share it, so the texts themselves are
            // compared.
            if ((slot >> FIndexBits) == fragment && same(index, utf8))
                return index;
        }
    }

    // Appends the entries, in the order of their indexes, to `out`.
    void copyTo(XlsxPieceWriter &out)
    {
        // The entries are read through a fresh handle on the file, so the pending ones have to get
        // there first.
        flush();
        FReader.close();
        QFile body(FWriter.fileName());
        if (!body.open(QIODevice::ReadOnly))
            throw EFOpenError(failure(body, QStringLiteral("Cannot open file \"%1\". %2")));
        QByteArray chunk;
        while (!(chunk = body.read(1 << 20)).isEmpty())
            out.add(chunk);
        if (body.error() != QFileDevice::NoError)
            throw EReadError(failure(body, QStringLiteral("Cannot read file \"%1\". %2")));
    }

private:
    static constexpr qsizetype FlushSize = 1 << 20;
    static constexpr qint64 BlockEntries = 1 << 16;
    // Texts up to this size are kept in the cache of recent texts.
    static constexpr qsizetype CachedTextSize = 256;
    static constexpr size_t CacheEntries = 4096;

    static QString failure(const QFile &file, const QString &format)
    {
        return format.arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
    }

    // A text must give the same hash for as long as the table lives, because grow computes it
    // again. A hash function passed in therefore has to depend on the bytes alone.
    quint64 hashOf(QByteArrayView utf8) const { return FHash ? FHash(utf8) : quint64(qHash(utf8, 0)); }
    // The hash bits above the index in a slot: the top bits of the hash,
    // while its low bits choose the slot.
    quint32 fragmentOf(quint64 hash) const { return FIndexBits >= 32 ? 0 : quint32(hash >> (32 + FIndexBits)); }

    // Where entry `index` starts in the kept markup.
    qint64 entryStart(qint64 index) const
    {
        // Only the low 32 bits are stored. The high bits equal the number of wraps at or before
        // this entry, which upper_bound counts: with 900 in FWraps, entry 899 has high bits 0, and
        // entries from 900 on have 1 until the next wrap.
        const quint32 low = FStarts[size_t(index / BlockEntries)][size_t(index % BlockEntries)];
        const auto high = std::upper_bound(FWraps.begin(), FWraps.end(), index) - FWraps.begin();
        return (qint64(high) << 32) | qint64(low);
    }
    qint64 markupSize() const { return FWritten + FPending.size(); }
    // The text of entry `index` lies at [first, last) of the markup.
    void textRange(qint64 index, qint64 &first, qint64 &last) const
    {
        first = entryStart(index) + xlsxEntryOpenSize;
        // An entry ends where the next one starts, and the last one at the end of the markup,
        // pending bytes included. If entry 0 is "abc", its text lies at [7, 10) and entry 1 starts
        // at 19.
        last = (index + 1 < FCount ? entryStart(index + 1) : markupSize()) - xlsxEntryCloseSize;
    }

    void append(QByteArrayView utf8)
    {
        const qint64 at = markupSize();
        const qint64 index = FCount;
        // A new block is made every 65536 entries, 256 KiB at a time, so the starts stored before
        // are not copied when the list grows.
        if (index % BlockEntries == 0)
            FStarts.push_back(std::make_unique<quint32[]>(size_t(BlockEntries)));
        FStarts.back()[size_t(index % BlockEntries)] = quint32(at);
        // An entry is far shorter than 4 GiB, as its text is cut to a cell's limit. Between
        // neighbours the high bits therefore rise by at most one, and a single mark is enough.
        if (index > 0 && (at >> 32) != (entryStart(index - 1) >> 32))
            FWraps.push_back(index);
        ++FCount;
        FPending += xlsxEntryOpen;
        FPending += utf8;
        FPending += xlsxEntryClose;
        if (FPending.size() >= FlushSize)
            flush();
    }

    void flush()
    {
        if (FPending.isEmpty())
            return;
        if (FWriter.write(FPending) != FPending.size())
            throw EWriteError(failure(FWriter, QStringLiteral("Cannot write file \"%1\". %2")));
        FWritten += FPending.size();
        FPending.resize(0); // keeps its room
    }

    // Reads [first, last) of the written markup into `out`.
    void readWritten(qint64 first, qint64 last, QByteArray &out)
    {
        // Opened at the first need and kept open for later comparisons; copyTo and grow close it.
        if (!FReader.isOpen() && !FReader.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw EFOpenError(failure(FReader, QStringLiteral("Cannot open file \"%1\". %2")));
        out.resize(last - first);
        if (!FReader.seek(first) || FReader.read(out.data(), out.size()) != out.size())
            throw EReadError(failure(FReader, QStringLiteral("Cannot read file \"%1\". %2")));
    }

    bool same(qint64 index, QByteArrayView utf8)
    {
        qint64 first = 0, last = 0;
        textRange(index, first, last);
        // The length comes from the stored starts alone, so a text of another length is turned
        // down without touching the file.
        if (last - first != utf8.size())
            return false;
        // flush passes on the whole buffer, so an entry lies either entirely in the file or
        // entirely in FPending, and its start tells which. In the buffer it stands at its markup
        // position less FWritten.
        if (first >= FWritten)
            return QByteArrayView(FPending.constData() + (first - FWritten), utf8.size()) == utf8;
        if (utf8.size() > CachedTextSize) {
            readWritten(first, last, FScratch);
            return QByteArrayView(FScratch) == utf8;
        }
        // Each index has exactly one place in the cache, so entries 5 and 4101 push each other
        // out. Entries do not change once added, so a kept text needs no refresh after a flush or
        // a growth of the table.
        TCached &cached = FCache[size_t(index) % CacheEntries];
        if (cached.Index != index) {
            readWritten(first, last, cached.Text);
            cached.Index = index;
        }
        return QByteArrayView(cached.Text) == utf8;
    }

    // Doubles the table: every kept text is hashed again as the markup is
    // read back from its start.
    void grow()
    {
        // The size is a power of two from 1024 up. That lets a mask stand in for a division, and
        // the index width follows from it: 2048 slots give 11 bits.
        const size_t slots = std::max<size_t>(1024, FSlots.size() * 2);
        if (slots > (size_t(1) << 31))
            throw EInvalidOperation(QStringLiteral("The workbook holds more distinct texts than it can index."));
        FSlots.assign(slots, 0); // the old table goes first: no peak of both
        // A wider index leaves fewer bits to the fragment and another mask chooses the slot, so
        // the old slots cannot be carried over. Each is built anew from the full hash of its text.
        FIndexBits = std::countr_zero(slots);
        FIndexMask = FIndexBits >= 32 ? ~quint32(0) : (quint32(1) << FIndexBits) - 1;
        if (FCount == 0)
            return;
        // With nothing pending, the loop below can take every text from the file.
        flush();
        FReader.close();
        QFile body(FWriter.fileName());
        if (!body.open(QIODevice::ReadOnly))
            throw EFOpenError(failure(body, QStringLiteral("Cannot open file \"%1\". %2")));
        // The window slides over the file and holds the current text whole. When a text reaches
        // past its end, it is extended by a request for at least a megabyte, so short texts share
        // one read.
        QByteArray window;
        qint64 windowStart = 0;
        const size_t mask = slots - 1;
        for (qint64 index = 0; index < FCount; ++index) {
            qint64 first = 0, last = 0;
            textRange(index, first, last);
            if (last > windowStart + window.size()) {
                // Keeps the start of the text when it is read already.
                if (first < windowStart + window.size()) {
                    // What is kept ends exactly where the file position stands, so the reads below
                    // carry on without a seek.
                    window.remove(0, first - windowStart);
                } else {
                    window.clear();
                    if (!body.seek(first))
                        throw EReadError(failure(body, QStringLiteral("Cannot read file \"%1\". %2")));
                }
                windowStart = first;
                while (last > windowStart + window.size()) {
                    const QByteArray chunk = body.read(std::max<qint64>(1 << 20, last - windowStart - window.size()));
                    if (chunk.isEmpty())
                        throw EReadError(failure(body, QStringLiteral("Cannot read file \"%1\". %2")));
                    window += chunk;
                }
            }
            const quint64 hash = hashOf(QByteArrayView(window).sliced(first - windowStart, last - first));
            size_t at = size_t(hash) & mask;
            // The kept texts are distinct, so no comparison is needed and the first empty slot
            // will do.
            while (FSlots[at] != 0)
                at = (at + 1) & mask;
            FSlots[at] = (fragmentOf(hash) << FIndexBits) | quint32(index + 1);
        }
    }

    struct TCached {
        qint64 Index = -1;
        QByteArray Text;
    };

    quint64 (*FHash)(QByteArrayView) = nullptr;
    qint64 FLimit = 0;
    std::vector<quint32> FSlots;
    int FIndexBits = 0;
    quint32 FIndexMask = 0;
    qint64 FCount = 0;
    // Entry starts, the low 32 bits in blocks that never move; FWraps lists
    // the indexes at which the high bits go up by one.
    std::vector<std::unique_ptr<quint32[]>> FStarts;
    std::vector<qint64> FWraps;
    TFlooredFile<QFile> FWriter;
    QFile FReader;
    qint64 FWritten = 0;
    QByteArray FPending;
    QByteArray FScratch;
    std::vector<TCached> FCache = std::vector<TCached>(CacheEntries);
};

qint64 TwzXlsxDocument::sharedStringIndex(const QString &value)
{
    // Made with the first text to be shared, so a workbook without one creates no such file. The
    // hash and the limit are taken over at this moment; later changes to either do not reach the
    // table.
    if (!FSharedStrings)
        FSharedStrings = std::make_unique<TSharedStrings>(packagePath(QStringLiteral("xl/_sharedStrings.xml")),
                                                          SharedStringHash, SharedStringLimit);
    // Plain ASCII is its own prepared text, one byte a character.
    if (plainAscii(value, MaxSheetCellText, UseRawData)) {
        FSharedText.resize(value.size());
        char *out = FSharedText.data();
        const QChar *in = value.constData();
        for (qsizetype i = 0; i < value.size(); ++i)
            out[i] = char(in[i].unicode());
    } else {
        FSharedText = prepareCellText(value).toUtf8();
    }
    const qint64 index = FSharedStrings->indexOf(QByteArrayView(FSharedText));
    // Counts uses, not distinct texts: "a", "b", "a" makes 3 here, while the table's size is 2.
    // The shared-strings part states both numbers. A text refused with -1 is not counted, as its
    // cell carries it inline.
    if (index >= 0)
        ++FSharedStringCount;
    return index;
}

int TwzXlsxDocument::AddColData(const QString &DataVal, TxlsxDataType DataType, int StyleIndex, int RowHeight,
                                const QString &URL)
{
    requireSheet();
    if (!FRowStarted && FRow < 0)
        AddRow(0, false);
    else if (!FRowStarted)
        AddRow(0, false);
    ++FCol;
    // A cell with neither value nor style takes up its column without leaving any markup: "a", "",
    // "b" gives cells in columns A and C only.
    if (!(DataVal.isEmpty() && StyleIndex <= 0)) {
        TxlsxDataType type = DataType;
        if (DataType == xdtInlineText || (DataType == xdtText && !UseSharedStrings))
            type = xdtInlineText;
        // The value between the tags: plain ASCII byte for byte, anything
        // else prepared (texts) and encoded first.
        qint64 sharedIndex = 0;
        bool plain = false;
        QByteArray encoded;
        // The index is asked for before the markup is laid out, because a refusal turns the cell
        // into an inline text with other tags around it.
        if (type == xdtText) {
            sharedIndex = sharedStringIndex(DataVal);
            if (sharedIndex < 0)
                type = xdtInlineText;
        }
        switch (type) {
        case xdtText: break;
        case xdtInlineText:
            plain = plainAscii(DataVal, MaxSheetCellText, UseRawData);
            if (!plain)
                encoded = prepareCellText(DataVal).toUtf8();
            break;
        default:
            // Values of the other types go in as given, neither escaped nor cut. The test only
            // decides whether a UTF-8 copy is needed.
            plain = plainAscii(DataVal, DataVal.size(), true);
            if (!plain)
                encoded = DataVal.toUtf8();
            break;
        }
        const qsizetype valueSize = plain ? DataVal.size() : encoded.size();

        QByteArray &c = FRowData;
        const qsizetype start = c.size();
        // The longest markup around a value is under 96 bytes.
        c.resize(start + 96 + valueSize);
        // The room for the whole cell exists from here on, so the pointers stay valid while it is
        // written, and truncate drops what was not used. For a shared text valueSize is 0, and the
        // digits of its index come out of the 96 bytes.
        char *const base = c.data();
        char *p = put(base + start, "<c r=\"");
        // Kept for addHyperlink, which takes the reference as written here. It points into
        // FRowData and so holds only until that array is resized.
        char *const ref = p;
        p = putCellRef(p, FRow, FCol);
        const qsizetype refSize = p - ref;
        *p++ = '"';
        // A cell without the attribute has style 0 by default, so only higher numbers are written.
        if (StyleIndex > 0) {
            p = put(p, " s=\"");
            p = putNumber(p, StyleIndex);
            *p++ = '"';
        }
        // A typed cell without a value (a null) is a blank cell with its
        // style: an empty value of a number or a boolean is no value.
        if (DataVal.isEmpty() && type != xdtText && type != xdtInlineText) {
            p = put(p, "/>");
            FMaxCol = std::max(FMaxCol, FCol);
            c.truncate(p - base);
            FRowMaxHeight = std::max(FRowMaxHeight, RowHeight);
            if (FMinCol == -1)
                FMinCol = 0;
            FSheetMaxCol = std::max(FSheetMaxCol, FCol);
            return FCol;
        }
        switch (type) {
        case xdtText: p = put(p, " t=\"s\"><v>"); break;
        case xdtInlineText: p = put(p, " t=\"inlineStr\"><is><t>"); break;
        case xdtInt:
        case xdtFloat: p = put(p, " t=\"n\"><v>"); break;
        case xdtBoolean: p = put(p, " t=\"b\"><v>"); break;
        case xdtDate: p = put(p, " t=\"d\"><v>"); break;
        case xdtNone: p = put(p, "><v>"); break;
        }
        if (type == xdtText) {
            p = putNumber(p, sharedIndex);
        } else if (plain) {
            const QChar *text = DataVal.constData();
            for (qsizetype i = 0; i < valueSize; ++i)
                p[i] = char(text[i].unicode());
            p += valueSize;
        } else {
            std::memcpy(p, encoded.constData(), size_t(valueSize));
            p += valueSize;
        }
        p = type == xdtInlineText ? put(p, "</t></is></c>") : put(p, "</v></c>");
        // The links stand behind all rows in the sheet part, so this one waits in a side file
        // until the sheet closes.
        if (!URL.isEmpty())
            addHyperlink(QByteArrayView(ref, refSize), URL);
        c.truncate(p - base);
    }
    FRowMaxHeight = std::max(FRowMaxHeight, RowHeight);
    if (FMinCol == -1)
        FMinCol = 0;
    FMaxCol = std::max(FMaxCol, FCol);
    FSheetMaxCol = std::max(FSheetMaxCol, FCol);
    return FCol;
}

namespace {

// Merged ranges are found by the band of 64 rows they touch, so that a
// sheet with many merges checks a new one against its neighbours only.
constexpr int mergeBandRows = 64;

int mergeBand(int row)
{
    // Rounds down for negative rows too: -1 and -64 give band -1, and -65 gives -2. Plain division
    // would put rows -63 to 63 together in band 0.
    return row >= 0 ? row / mergeBandRows : -1 - (-row - 1) / mergeBandRows;
}

} // namespace

int TwzXlsxDocument::AddMergedCell(int Row1, int Col1, int Row2, int Col2)
{
    requireSheet();
    const int r1 = std::min(Row1, Row2), r2 = std::max(Row1, Row2);
    const int c1 = std::min(Col1, Col2), c2 = std::max(Col1, Col2);
    // A range that overlaps a recorded one is refused; a recorded range
    // whose corners are reversed covers no cell and is never indexed.
    for (int band = mergeBand(r1); band <= mergeBand(r2); ++band) {
        const auto it = FMergedIndex.constFind(band);
        if (it == FMergedIndex.constEnd())
            continue;
        for (const int i : it.value()) {
            // Indexes count from the sheet's first range and do not change when ranges are retired
            // from the front: index 12 with 10 retired is item 2 of the list.
            const TXlsxMergedRange &m = FMergedCells.at(qsizetype(i - FMergedRetired));
            // Ranges overlap when the larger start is not beyond the smaller end, in rows and in
            // columns. Rows 3 to 5 and 5 to 8 share row 5, as max(3, 5) = 5 and min(5, 8) = 5, so
            // the new range is refused if the columns meet as well.
            if (std::max(m.Row1, r1) <= std::min(m.Row2, r2) && std::max(m.Col1, c1) <= std::min(m.Col2, c2))
                return -1;
        }
    }
    // Retired ranges are gone from the index. Their file is searched only when the new range
    // starts at or above the last row that they reached, so adding ranges from top to bottom does
    // not read it.
    if (r1 <= FMergedRetiredBottom && overlapsRetiredMergedCell(r1, c1, r2, c2))
        return -1;
    FMergedCells.append({Row1, Col1, Row2, Col2});
    const int index = int(FMergedRetired + FMergedCells.size() - 1);
    if (Row1 <= Row2 && Col1 <= Col2) {
        // The range is listed in every band it touches: rows 60 to 130 go into bands 0, 1 and 2.
        for (int band = mergeBand(Row1); band <= mergeBand(Row2); ++band)
            FMergedIndex[band].append(index);
    }
    return index;
}

QString TwzXlsxDocument::mergedFilePath() const
{
    return packagePath(QStringLiteral("xl/worksheets/_merged%1.bin").arg(FSheetNum));
}

void TwzXlsxDocument::retireMergedCells(int Row)
{
    // Only from the front, so that the kept ranges stay in index order.
    qsizetype n = 0;
    while (n < FMergedCells.size()) {
        // The first range that still reaches Row or below ends the run, even if later ones are
        // finished; those wait for it. The greater of the two rows counts, as the corners may be
        // reversed.
        const TXlsxMergedRange &m = FMergedCells.at(n);
        if (std::max(m.Row1, m.Row2) >= Row)
            break;
        ++n;
    }
    if (n == 0)
        return;
    if (!FMergedFile) {
        FMergedFile = std::make_unique<TFlooredFile<QFile>>(TDiskFloor::ForFile(mergedFilePath()), mergedFilePath());
        if (!FMergedFile->open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2")
                                  .arg(QDir::toNativeSeparators(FMergedFile->fileName()), FMergedFile->errorString()));
    }
    const auto bytes = qint64(n * sizeof(TXlsxMergedRange));
    // The records are stored as they lie in memory and read back by the same process, so byte
    // order and padding do not matter. The members of the record must stay plain values for this
    // to work.
    if (FMergedFile->write(reinterpret_cast<const char *>(FMergedCells.constData()), bytes) != bytes)
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(FMergedFile->fileName()), FMergedFile->errorString()));
    for (qsizetype k = 0; k < n; ++k) {
        const TXlsxMergedRange &m = FMergedCells.at(k);
        // AddMergedCell did not index such a range, so there is nothing to take out of the bands.
        if (m.Row1 > m.Row2 || m.Col1 > m.Col2)
            continue;
        FMergedRetiredBottom = std::max(FMergedRetiredBottom, m.Row2);
        // The range is the first of each of its bands' lists.
        for (int band = mergeBand(m.Row1); band <= mergeBand(m.Row2); ++band) {
            const auto it = FMergedIndex.find(band);
            if (it == FMergedIndex.end())
                continue;
            // Lists grow in index order and ranges retire in index order, so removing the first
            // item removes this very range.
            it.value().removeFirst();
            if (it.value().isEmpty())
                FMergedIndex.erase(it);
        }
    }
    FMergedCells.remove(0, n);
    // Raised together with the removal above, so that an index less FMergedRetired still finds its
    // range.
    FMergedRetired += n;
}

bool TwzXlsxDocument::overlapsRetiredMergedCell(int Row1, int Col1, int Row2, int Col2)
{
    // Rare: a range added over rows written long before. The records are
    // read back in slices.
    if (!FMergedFile || !FMergedFile->flush() || !FMergedFile->seek(0))
        throw EReadError(QStringLiteral("Cannot read the merged cells of the sheet."));
    bool found = false;
    std::vector<TXlsxMergedRange> slice(4096);
    for (qint64 done = 0; done < FMergedRetired && !found;) {
        const qint64 n = std::min<qint64>(qint64(slice.size()), FMergedRetired - done);
        const auto bytes = qint64(n * sizeof(TXlsxMergedRange));
        if (FMergedFile->read(reinterpret_cast<char *>(slice.data()), bytes) != bytes)
            throw EReadError(QStringLiteral("Cannot read file \"%1\". %2")
                                 .arg(QDir::toNativeSeparators(FMergedFile->fileName()), FMergedFile->errorString()));
        for (qint64 k = 0; k < n && !found; ++k) {
            const TXlsxMergedRange &m = slice[size_t(k)];
            found = m.Row1 <= m.Row2 && m.Col1 <= m.Col2 && std::max(m.Row1, Row1) <= std::min(m.Row2, Row2)
                    && std::max(m.Col1, Col1) <= std::min(m.Col2, Col2);
        }
        done += n;
    }
    // The position goes back to the end even after an early hit, because the next retired ranges
    // are written wherever the file stands.
    if (!FMergedFile->seek(FMergedFile->size()))
        throw EReadError(QStringLiteral("Cannot read the merged cells of the sheet."));
    return found;
}

void TwzXlsxDocument::writeMergedCells(QFile &out)
{
    // The count takes in the ranges on file and those in memory, and they are written in that
    // order, which is the order they were added. Without ranges nothing is written, since the
    // schema wants at least one inside the element.
    const qint64 count = FMergedRetired + FMergedCells.size();
    if (count == 0)
        return;
    XlsxPieceWriter x(out);
    x.add("<mergeCells count=\"" + num(count) + "\">");
    const auto add = [&](const TXlsxMergedRange &m) {
        x.add("<mergeCell ref=\"" + XlsxRangeRef(m.Row1, m.Col1, m.Row2, m.Col2, false).toLatin1() + "\"/>");
    };
    if (FMergedFile) {
        // The position is not put back to the end afterwards: no range follows, and closeSheet
        // deletes the file once the sheet part is written.
        if (!FMergedFile->flush() || !FMergedFile->seek(0))
            throw EReadError(QStringLiteral("Cannot read the merged cells of the sheet."));
        std::vector<TXlsxMergedRange> slice(4096);
        for (qint64 done = 0; done < FMergedRetired;) {
            const qint64 n = std::min<qint64>(qint64(slice.size()), FMergedRetired - done);
            const auto bytes = qint64(n * sizeof(TXlsxMergedRange));
            if (FMergedFile->read(reinterpret_cast<char *>(slice.data()), bytes) != bytes)
                throw EReadError(
                    QStringLiteral("Cannot read file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(FMergedFile->fileName()), FMergedFile->errorString()));
            for (qint64 k = 0; k < n; ++k)
                add(slice[size_t(k)]);
            done += n;
        }
    }
    for (const TXlsxMergedRange &m : std::as_const(FMergedCells))
        add(m);
    x.add("</mergeCells>");
    x.flush();
}

void TwzXlsxDocument::openPartToAppend(const QString &relative, const QByteArray &head, QFile &file)
{
    // The head goes out as a small part with its XML declaration, and the file is then opened
    // again for the long rest. The head leaves the root element open, so the caller has to add its
    // closing tag.
    writePart(relative, head);
    file.setFileName(FPackage.filePath(relative));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw EFOpenError(QStringLiteral("Cannot write file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
}

void TwzXlsxDocument::AddRange(const QString &RangeName, const QString &SheetName, int Row1, int Col1, int Row2,
                               int Col2)
{
    // Ranges belong to the workbook and not to the open sheet, so none has to be open. The sheet
    // is kept by name, and the reference is put together only when the workbook part is written.
    FDefinedRanges.append({RangeName, SheetName, Row1, Col1, Row2, Col2});
}

void TwzXlsxDocument::addHyperlink(QByteArrayView Ref, const QString &URL)
{
    if (!FLinkFile) {
        const QString links = packagePath(QStringLiteral("xl/worksheets/_links%1.bin").arg(FSheetNum));
        FLinkFile = std::make_unique<TFlooredFile<QFile>>(TDiskFloor::ForFile(links), links);
        if (!FLinkFile->open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2")
                                  .arg(QDir::toNativeSeparators(FLinkFile->fileName()), FLinkFile->errorString()));
    }
    // The target as it stands in the relationship's attribute.
    const QByteArray target = attr(URL);
    // A record is two fields, each a 32-bit length followed by its bytes: "B2" with a target of 20
    // bytes makes 4 + 2 + 4 + 20 = 30 bytes. readHyperlinks relies on this order.
    QByteArray record;
    const auto putSize = [&](qsizetype size) {
        const auto n = quint32(size);
        record.append(reinterpret_cast<const char *>(&n), sizeof(n));
    };
    putSize(Ref.size());
    record += Ref;
    putSize(target.size());
    record += target;
    if (FLinkFile->write(record) != record.size())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(FLinkFile->fileName()), FLinkFile->errorString()));
    ++FLinkCount;
}

void TwzXlsxDocument::readHyperlinks(
    const std::function<void(qint64 Number, const QByteArray &Ref, const QByteArray &Target)> &Visit)
{
    if (!FLinkFile)
        return;
    const auto failed = [&] {
        return QStringLiteral("Cannot read file \"%1\". %2")
            .arg(QDir::toNativeSeparators(FLinkFile->fileName()), FLinkFile->errorString());
    };
    if (!FLinkFile->flush() || !FLinkFile->seek(0))
        throw EReadError(failed());
    const auto take = [&](QByteArray &into) {
        quint32 n = 0;
        if (FLinkFile->read(reinterpret_cast<char *>(&n), sizeof(n)) != qint64(sizeof(n)))
            throw EReadError(failed());
        into = FLinkFile->read(qint64(n));
        if (into.size() != qsizetype(n))
            throw EReadError(failed());
    };
    QByteArray ref, target;
    // A link has no stored id: its place in the file is its number. The relationships part and the
    // sheet part both number the links through this loop, so the ids in the two agree.
    for (qint64 k = 1; k <= FLinkCount; ++k) {
        take(ref);
        take(target);
        Visit(k, ref, target);
    }
}

QString TwzXlsxDocument::writeSheetRels(int sheetNum)
{
    // Drawings are numbered through the whole workbook, so the position in FDrawings plus one
    // gives the name of the drawing part. A drawing has to be in the list by the time its sheet
    // closes to be linked here.
    QList<int> drawings;
    for (qsizetype j = 0; j < FDrawings.size(); ++j) {
        if (FDrawings.at(j).SheetNum == sheetNum)
            drawings.append(int(j + 1));
    }
    // A sheet with neither links nor drawings gets no relationships part, and the empty id makes
    // writeSheetPart leave out the drawing element.
    if (FLinkCount == 0 && drawings.isEmpty())
        return QString();
    TFlooredFile<QFile> file(TDiskFloor::ForFile(FPackage.path()));
    openPartToAppend(QStringLiteral("xl/worksheets/_rels/sheet%1.xml.rels").arg(sheetNum),
                     QByteArray("<Relationships xmlns=\"") + nsRelPkg + "\">", file);
    XlsxPieceWriter x(file);
    readHyperlinks([&](qint64 k, const QByteArray &, const QByteArray &target) {
        x.add("<Relationship Id=\"rId" + num(k) + "\" Type=\"" + relType + "hyperlink\" Target=\"" + target
              + "\" TargetMode=\"External\"/>");
    });
    // Drawing ids go on where the links stop: after three links the first drawing is rId4.
    qint64 k = FLinkCount;
    QString drawingId;
    for (int j : drawings) {
        drawingId = QStringLiteral("rId%1").arg(++k);
        x.add("<Relationship Id=\"" + drawingId.toLatin1() + "\" Type=\"" + relType
              + "drawing\" Target=\"../drawings/drawing" + num(j) + ".xml\"/>");
    }
    x.add("</Relationships>");
    x.flush();
    return drawingId;
}

void TwzXlsxDocument::closeSheet()
{
    // The last row is still in FRowData, and rows before it may wait in the memory buffer. Both
    // have to reach the row file before it is closed, in this order, or the rows would change
    // places or be lost.
    flushRow();
    if (FUseBuffer)
        flushMemoryBuffer();
    FUseBuffer = false;
    FMemoryBuffer = QByteArray();
    FRowFile->close();
    // The relationships come first, because the sheet part refers to the drawing by the id given
    // out here. Both steps read the links file, so it is deleted only after them.
    const QString drawingId = writeSheetRels(FSheetNum);
    writeSheetPart(FSheetNum, drawingId);
    // The temporary files go as soon as they are used up, since the package folder is zipped as it
    // stands.
    FRowFile->remove();
    FRowFile.reset();
    FMergedCells.clear();
    FMergedIndex.clear();
    if (FMergedFile) {
        FMergedFile->remove();
        FMergedFile.reset();
    }
    // The next sheet numbers its ranges from 0 again, and -1 means that no retired range covers a
    // row yet.
    FMergedRetired = 0;
    FMergedRetiredBottom = -1;
    if (FLinkFile) {
        FLinkFile->remove();
        FLinkFile.reset();
    }
    FLinkCount = 0;
    FSheetOpen = false;
}

void TwzXlsxDocument::writeSheetPart(int sheetNum, const QString &drawingRelId)
{
    const TXlsxSheet &sheet = FSheets.at(sheetNum - 1);
    QByteArray head = QByteArray("<worksheet xmlns=\"") + nsMain + "\" xmlns:r=\"" + nsRelDoc + "\" xmlns:mc=\"" + nsMc
                      + "\" xmlns:x14ac=\"" + nsX14ac + "\" mc:Ignorable=\"x14ac\">";
    const QString dimension = FMinRow < 0 || FMinCol < 0 ? QStringLiteral("A1")
                                                         : XlsxRangeRef(FMinRow, FMinCol, FMaxRow, FMaxCol, false);
    head += "<dimension ref=\"" + dimension.toLatin1() + "\"/>";
    head += QByteArray("<sheetViews><sheetView ") + (sheetNum == 1 ? "tabSelected=\"1\" " : "")
            + "workbookViewId=\"0\"/></sheetViews>";
    head += "<sheetFormatPr defaultRowHeight=\"15\" x14ac:dyDescent=\"0.25\"/>";
    QByteArray cols;
    for (const TXlsxColSetting &s : std::as_const(FColSettings)) {
        // Characters of 7 pixels plus 5 pixels of padding, expressed in characters again: 10
        // characters give 75 / 7 = 10.714. A count of 0 still gives 5 / 7, while a negative count
        // gives a negative width and the column is left out.
        const double width = (double(s.ActualMaxCharWidth) * 7 + 5) / 7;
        if (!(width > 0))
            continue;
        cols += "<col min=\"" + num(s.StartIndex) + "\" max=\"" + num(s.EndIndex) + "\" width=\"" + general(width)
                + "\" customWidth=\"" + (s.CustomWidth ? "1" : "0") + "\"/>";
    }
    if (!cols.isEmpty())
        head += "<cols>" + cols + "</cols>";
    head += "<sheetData>";

    // The schema fixes the order after the rows: filter, merged cells, links, margins, page setup,
    // drawing. The markup is split into tail and end for that reason, with the merged cells and
    // the links streamed in between.
    QByteArray tail = "</sheetData>";
    const int r = sheet.FirstDataRow + 1;
    if (AutoFilterAll && r >= 1 && r <= 999999) {
        // Without column settings the filter ends at the sheet's last written column.
        const int lastCol = !FColSettings.isEmpty() ? int(FColSettings.size()) : std::max(0, FSheetMaxCol) + 1;
        // The filter names one row only: a FirstDataRow of 2 and five columns give "A3:E3".
        tail += "<autoFilter ref=\"A" + num(r) + ':' + XlsxColumnName(lastCol).toLatin1() + num(r) + "\"/>";
    }
    // The settings belong to this sheet alone. They are cleared only here because the filter above
    // still needs their number.
    FColSettings.clear();
    // The merged ranges and the links come between this and the rest.
    QByteArray end;
    end += "<pageMargins left=\"" + general(sheet.LeftMargin) + "\" right=\"" + general(sheet.RightMargin) + "\" top=\""
           + general(sheet.TopMargin) + "\" bottom=\"" + general(sheet.BottomMargin)
           + "\" header=\"0.3\" footer=\"0.3\"/>";
    // 9 is A4 in the numbering of PaperSizeFromName; an upright A4 page gets no element.
    if (sheet.IsLandscape || sheet.PaperSize != 9) {
        end += "<pageSetup paperSize=\"" + num(sheet.PaperSize) + '"';
        if (sheet.IsLandscape)
            end += " orientation=\"landscape\"";
        end += "/>";
    }
    if (!drawingRelId.isEmpty())
        end += "<drawing r:id=\"" + drawingRelId.toLatin1() + "\"/>";
    end += "</worksheet>";

    const QString path = packagePath(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheetNum));
    TFlooredFile<QFile> out(TDiskFloor::ForFile(path), path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFOpenError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), out.errorString()));
    // A second handle on the row file, which closeSheet has closed before, so that every row is in
    // it.
    QFile rows(FRowFile->fileName());
    if (!rows.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(rows.fileName(), rows.errorString()));
    bool ok = out.write(xlsxDeclaration) >= 0 && out.write(head) == head.size();
    QByteArray chunk;
    // The rows are copied a megabyte at a time, so a long sheet is not held in memory. The first
    // failed write ends the copy, and ok carries the failure to the single check below.
    while (ok && !(chunk = rows.read(1 << 20)).isEmpty())
        ok = out.write(chunk) == chunk.size();
    ok = ok && out.write(tail) == tail.size();
    if (!ok)
        throw EWriteError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(path), out.errorString()));
    // This step and the links below use piece writers of their own on the same file that is
    // written directly before and after. Each has to flush before the next output, or the elements
    // would end up in the wrong order.
    writeMergedCells(out);
    if (FLinkCount > 0) {
        XlsxPieceWriter x(out);
        x.add("<hyperlinks>");
        readHyperlinks([&](qint64 k, const QByteArray &ref, const QByteArray &) {
            x.add("<hyperlink ref=\"" + ref + "\" r:id=\"rId" + num(k) + "\"/>");
        });
        x.add("</hyperlinks>");
        x.flush();
    }
    if (out.write(end) != end.size())
        throw EWriteError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(path), out.errorString()));
}

void TwzXlsxDocument::writeWorkbook()
{
    QByteArray x = QByteArray("<workbook xmlns=\"") + nsMain + "\" xmlns:r=\"" + nsRelDoc + "\" xmlns:mc=\"" + nsMc
                   + "\" xmlns:x15=\"" + nsX15 + "\" mc:Ignorable=\"x15\">";
    x += "<fileVersion appName=\"xl\" lastEdited=\"6\" lowestEdited=\"6\" rupBuild=\"14420\"/>";
    x += "<workbookPr defaultThemeVersion=\"153222\"/>";
    // The target's folder with a separator at its end. It goes into a compatibility block that a
    // reader without the x15 extension can pass over.
    const QString folder = QDir::toNativeSeparators(QFileInfo(FileName).absolutePath()) + QDir::separator();
    x += QByteArray("<mc:AlternateContent xmlns:mc=\"") + nsMc + "\"><mc:Choice Requires=\"x15\"><x15ac:absPath url=\""
         + attr(folder) + "\" xmlns:x15ac=\"" + nsX15ac + "\"/></mc:Choice></mc:AlternateContent>";
    x += "<bookViews><workbookView xWindow=\"0\" yWindow=\"0\" windowWidth=\"15315\" "
         "windowHeight=\"4635\"/></bookViews>";
    // The position in FSheets gives the sheet's id and its relationship id. writeWorkbookRels
    // numbers the sheet parts the same way, so the two must change together.
    x += "<sheets>";
    for (qsizetype i = 0; i < FSheets.size(); ++i)
        x += "<sheet name=\"" + attr(FSheets.at(i).Name) + "\" sheetId=\"" + num(i + 1) + "\" r:id=\"rId" + num(i + 1)
             + "\"/>";
    x += "</sheets>";
    if (!FDefinedRanges.isEmpty()) {
        x += "<definedNames>";
        // Rows 0 to 4 and columns 0 to 2 of a sheet called "My Data" are written as 'My
        // Data'!$A$1:$C$5. The finished reference is escaped as a whole, as a sheet name may hold
        // an ampersand.
        for (const TXlsxDefinedRange &d : std::as_const(FDefinedRanges))
            x += "<definedName name=\"" + attr(d.Name) + "\">"
                 + text(QuotedSheetName(d.SheetName) + u'!' + XlsxRangeRef(d.Row1, d.Col1, d.Row2, d.Col2, true))
                 + "</definedName>";
        x += "</definedNames>";
    }
    x += "<calcPr calcId=\"152511\"/>";
    x += QByteArray("<extLst><ext uri=\"{140A7094-0E35-4892-8432-C4D2E57EDEB5}\" xmlns:x15=\"") + nsX15
         + "\"><x15:workbookPr chartTrackingRefBase=\"1\"/></ext></extLst>";
    x += "</workbook>";
    writePart(QStringLiteral("xl/workbook.xml"), x);
}

void TwzXlsxDocument::writeWorkbookRels()
{
    QByteArray x = QByteArray("<Relationships xmlns=\"") + nsRelPkg + "\">";
    // Ids 1 to s belong to the sheets, as the workbook part refers to them, and the other parts
    // follow. With three sheets the styles are rId4 and the shared strings rId5.
    const int s = int(FSheets.size());
    for (int i = 1; i <= s; ++i)
        x += "<Relationship Id=\"rId" + num(i) + "\" Type=\"" + relType + "worksheet\" Target=\"worksheets/sheet"
             + num(i) + ".xml\"/>";
    x += "<Relationship Id=\"rId" + num(s + 1) + "\" Type=\"" + relType + "styles\" Target=\"styles.xml\"/>";
    if (UseSharedStrings)
        x += "<Relationship Id=\"rId" + num(s + 2) + "\" Type=\"" + relType
             + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
    x += "</Relationships>";
    writePart(QStringLiteral("xl/_rels/workbook.xml.rels"), x);
}

void TwzXlsxDocument::writeAppProperties()
{
    const bool ranges = !FDefinedRanges.isEmpty();
    QByteArray x = "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
                   "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">";
    x += "<Application>" + text(ApplicationTitle)
         + "</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>";
    // The vector counts items, not pairs: a heading is a name and a number, so there are 2 items
    // for the sheets alone and 4 with named ranges.
    x += "<HeadingPairs><vt:vector size=\"" + num(ranges ? 4 : 2) + "\" baseType=\"variant\">";
    x += "<vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant><vt:variant><vt:i4>" + num(FSheets.size())
         + "</vt:i4></vt:variant>";
    if (ranges)
        x += "<vt:variant><vt:lpstr>Named Ranges</vt:lpstr></vt:variant><vt:variant><vt:i4>"
             + num(FDefinedRanges.size()) + "</vt:i4></vt:variant>";
    x += "</vt:vector></HeadingPairs>";
    // One flat list for both kinds. A reader splits it by the numbers in the heading pairs, so the
    // sheets have to come first here as they do there.
    x += "<TitlesOfParts><vt:vector size=\"" + num(FSheets.size() + FDefinedRanges.size()) + "\" baseType=\"lpstr\">";
    for (const TXlsxSheet &s : std::as_const(FSheets))
        x += "<vt:lpstr>" + text(s.Name) + "</vt:lpstr>";
    for (const TXlsxDefinedRange &d : std::as_const(FDefinedRanges))
        x += "<vt:lpstr>" + text(d.Name) + "</vt:lpstr>";
    x += "</vt:vector></TitlesOfParts>";
    x += "<Company>" + text(Company)
         + "</Company><LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc>"
           "<HyperlinksChanged>false</HyperlinksChanged><AppVersion>"
         + text(FAppVersion) + "</AppVersion></Properties>";
    writePart(QStringLiteral("docProps/app.xml"), x);
}

void TwzXlsxDocument::writeContentTypes()
{
    QByteArray x = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    // An extension may be declared only once in this part, however many pictures use it. Lower
    // case makes "PNG" and "png" the same.
    QStringList extensions;
    for (const TXlsxMedia &m : std::as_const(FMedia)) {
        const QString ext = QFileInfo(m.FileName).suffix().toLower();
        if (!extensions.contains(ext))
            extensions.append(ext);
    }
    for (const QString &ext : std::as_const(extensions))
        x += "<Default Extension=\"" + attr(ext) + "\" ContentType=\"image/" + attr(ext) + "\"/>";
    x += "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    // Sheets and drawings are named one by one, because the default for the extension xml says
    // only that a part is XML.
    for (qsizetype i = 1; i <= FSheets.size(); ++i)
        x += "<Override PartName=\"/xl/worksheets/sheet" + num(i)
             + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    x += "<Override PartName=\"/xl/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    if (UseSharedStrings)
        x += "<Override PartName=\"/xl/sharedStrings.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    for (qsizetype j = 1; j <= FDrawings.size(); ++j)
        x += "<Override PartName=\"/xl/drawings/drawing" + num(j)
             + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>";
    x += "<Override PartName=\"/docProps/core.xml\" "
         "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
         "<Override PartName=\"/docProps/app.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/></Types>";
    writePart(QStringLiteral("[Content_Types].xml"), x);
}

void TwzXlsxDocument::writeSharedStrings()
{
    const qint64 unique = FSharedStrings ? FSharedStrings->size() : 0;
    // The counts stand at the start of the part, ahead of the entries. They are final by now,
    // since the last sheet is closed and no cell can add a text any more.
    TFlooredFile<QFile> file(TDiskFloor::ForFile(FPackage.path()));
    openPartToAppend(QStringLiteral("xl/sharedStrings.xml"),
                     QByteArray("<sst xmlns=\"") + nsMain + "\" count=\"" + num(FSharedStringCount)
                         + "\" uniqueCount=\"" + num(unique) + "\">",
                     file);
    XlsxPieceWriter out(file);
    if (FSharedStrings) {
        FSharedStrings->copyTo(out);
        // Its file leaves the package before the package is zipped.
        FSharedStrings.reset();
    }
    out.add("</sst>");
    out.flush();
}

void TwzXlsxDocument::writeCoreProperties()
{
    const auto w3c = [](const QDateTime &t) -> QByteArray {
        // Converted to UTC to match the closing Z. The parts after the year are padded to two
        // digits, so month 3 becomes "03".
        const QDateTime u = t.toUTC();
        const QDate d = u.date();
        const QTime tm = u.time();
        return QByteArray::number(d.year()) + '-' + QByteArray::number(d.month()).rightJustified(2, '0') + '-'
               + QByteArray::number(d.day()).rightJustified(2, '0') + 'T'
               + QByteArray::number(tm.hour()).rightJustified(2, '0') + ':'
               + QByteArray::number(tm.minute()).rightJustified(2, '0') + ':'
               + QByteArray::number(tm.second()).rightJustified(2, '0') + 'Z';
    };
    QByteArray x = "<cp:coreProperties "
                   "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                   "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                   "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
                   "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
    x += "<dc:creator>" + text(Creator) + "</dc:creator><cp:lastModifiedBy>" + text(LastModifiedBy)
         + "</cp:lastModifiedBy>";
    x += "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + w3c(FCreated) + "</dcterms:created>";
    x += "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + w3c(FModified) + "</dcterms:modified>";
    x += "</cp:coreProperties>";
    writePart(QStringLiteral("docProps/core.xml"), x);
}

void TwzXlsxDocument::WriteFooter()
{
    requireHeader();
    if (FSheetOpen)
        closeSheet();
    // Sorted before any part lists the ranges, so the workbook part and the application properties
    // name them in the same order. Letter case is ignored, and names that differ only in case stay
    // in the order they were added.
    std::stable_sort(FDefinedRanges.begin(), FDefinedRanges.end(),
                     [](const TXlsxDefinedRange &a, const TXlsxDefinedRange &b) {
                         return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
                     });
    writeStyles();
    writeWorkbook();
    writeDrawings();
    writeWorkbookRels();
    writeAppProperties();
    writeContentTypes();
    writeSharedStrings();
    // Taken just before the one part that states it, so the time covers the parts written above.
    FModified = QDateTime::currentDateTime();
    writeCoreProperties();
    // Written beside the target and renamed over it: an existing file stays
    // until the new one stands.
    ZipFolder(FPackage.path(), FileName);
}

} // namespace tabulix
