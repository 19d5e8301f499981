// Prepared reports: a page stream saved with its header, so that the pages
// can be shown, printed and exported later without template or data. The
// header comes in two blocks; the pages, the cell positions and the page
// table follow it. Everything read from a file is checked against the
// bytes that remain before it is used.

#include "wzreport/engine/wzReport.h"

#include "platform/graphics/Printer.h"
#include "platform/os/SecretStore.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/expressions/wzContentDetection.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzcommon/foundation/wzPrinterUtils.h"
#include "wzreport/engine/wzCellPositions.h"
#include "wzreport/engine/wzDrawing.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <sodium.h>

#include <limits>

namespace tabulix {

namespace {

const QString invalidStructure = QStringLiteral("WZR-00004: Invalid report structure.");
// The text is compared without regard to case, but its length is fixed: HeaderFromStream looks for
// 15 bytes after the leading four-byte offset and takes the version code from byte 19. A longer or
// shorter signature would shift both.
const QByteArray signature("TwzReportStatic");
// Upper limit for the text lengths, records per page and column count of block 2. A value above it
// raises OutOfRange and not a read error.
constexpr qint32 maxCount = 10000;

[[noreturn]] void damaged()
{
    throw EReadError(invalidStructure);
}

// Block 2 stops quietly at a value out of its range.
struct OutOfRange {};

// Reads the header's integers and counted texts, refusing counts the
// stream cannot hold.
class HeaderReader {
public:
    // m_in and m_stream work on the same device, so a Seek here also moves the place where the
    // next Int or Text is read. The device must report its size and be able to seek.
    explicit HeaderReader(QIODevice &stream) : m_stream(stream), m_in(stream) {}

    qint64 Remaining() const { return m_stream.size() - m_stream.pos(); }

    qint32 Int()
    {
        if (Remaining() < 4)
            damaged();
        return m_in.ReadInt32();
    }
    quint8 Byte()
    {
        if (Remaining() < 1)
            damaged();
        return m_in.ReadUInt8();
    }
    float Single()
    {
        if (Remaining() < 4)
            damaged();
        return m_in.ReadSingle();
    }
    // A count within 0..limit (else out of range), then the text.
    QString Text(qint32 limit = maxCount)
    {
        // Two refusals apply here. A count outside 0..limit throws OutOfRange, which the caller
        // may swallow; a count within the limit that needs more bytes than are left is raised as
        // damage by TextOf.
        const qint32 count = Int();
        if (count < 0 || count > limit)
            throw OutOfRange();
        return TextOf(count);
    }
    QString TextOf(qint32 count)
    {
        // The count is in characters, so UTF-16 needs twice as many bytes: with 20 bytes left, 12
        // characters pass as 8-bit text but are refused as UTF-16. The product is taken in 64 bits
        // so that a huge count cannot wrap round and pass.
        if (count < 0 || qint64(count) * (m_eightBit ? 1 : 2) > Remaining())
            damaged();
        return ReadStreamText(m_stream, m_eightBit ? 2 : 3, count);
    }
    // The stored bytes of a text: for 8-bit texts the bytes themselves.
    QByteArray RawBytes(qint32 count)
    {
        if (count < 0 || count > Remaining())
            damaged();
        return m_in.ReadBytes(count);
    }
    bool EightBit() const { return m_eightBit; }
    void SetEightBit(bool value) { m_eightBit = value; }
    void Seek(qint64 position)
    {
        if (position < 0 || position > m_stream.size())
            damaged();
        m_stream.seek(position);
    }

private:
    QIODevice &m_stream;
    TBinaryReader m_in;
    bool m_eightBit = false;
};

qint32 int32At(const QByteArray &bytes, qsizetype at)
{
    return LoadInt32LE(bytes.constData() + at);
}

QByteArray int32Bytes(qint32 value)
{
    return UInt32LEBytes(quint32(value));
}

// The places after the pages that hold stream positions: the page table's
// entries and the cell positions' record positions, checked against the
// stream's size.
struct PositionFields {
    std::vector<qint64> offsets;
};

// Works backwards from the end of the stream, where each block is followed or preceded by its byte
// count. In a stream of 1000 bytes with a table of 8, the table's size is at 996, its entries at
// 988 and 992, and the cell block's size at 984. With 62 bytes of 31-byte records, these start at
// 922 and 953 and their positions lie at 949 and 980. Only the places of the fields are collected;
// the values in them are not checked.
PositionFields positionFieldsOf(QIODevice &stream, qint64 pagesStart, int cellRecordSize)
{
    PositionFields fields;
    const qint64 size = stream.size();
    HeaderReader in(stream);
    in.Seek(size - 4);
    const qint32 tableSize = in.Int();
    if (tableSize < 0 || tableSize % 4 != 0 || tableSize > size - 4 - pagesStart)
        damaged();
    const qint64 tableStart = size - 4 - tableSize;
    for (qint64 at = tableStart; at < size - 4; at += 4)
        fields.offsets.push_back(at);
    if (tableStart - 4 < pagesStart)
        damaged();
    in.Seek(tableStart - 4);
    const qint32 cellBytes = in.Int();
    if (cellBytes < 0 || cellBytes % cellRecordSize != 0 || cellBytes > tableStart - 4 - pagesStart)
        damaged();
    // The position is the last four bytes of a 31-byte record. cellRecordSize must come from the
    // layout the pages were formatted in, otherwise the wrong bytes would be moved when saving.
    const int streamPosOffset = cellRecordSize == 31 ? 27 : 26;
    for (qint64 record = tableStart - 4 - cellBytes; record < tableStart - 4; record += cellRecordSize)
        fields.offsets.push_back(record + streamPosOffset);
    return fields;
}

qint32 versionCodeOf(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    const auto part = [&](int i) { return std::clamp(parts.value(i).toInt(), 0, 99); };
    return EncodeVersionCode(part(0), std::min(part(1), 9), std::min(part(2), 9), std::min(part(3), 9));
}

} // namespace

QString TWZReport::PageLayoutVersion() const
{
    // Both the version in the header and the cell record size used by SaveStaticReport come from
    // here, so the two agree. A prepared report without a known version falls back to the current
    // one.
    if (FStatic && !FReportOptions->EngineVersion().isEmpty())
        return FReportOptions->EngineVersion();
    return CurrentEngineVersion;
}

// Writes the two blocks in the field order HeaderFromStream expects; a field added, dropped or
// moved here needs the same change there. Sizes are not known beforehand, so each block starts
// with a zero that is overwritten once its end is reached. As a side effect, a plain password held
// by the report is replaced by its verifier.
void TWZReport::HeaderToStream(QIODevice &Stream)
{
    const TwzReportReportOptions &options = *FReportOptions;
    const TwzReportPageOptions &page = *FPageOptions;
    TBinaryWriter out(Stream);
    const qint64 start = Stream.pos();
    out.WriteInt32(0);
    out.WriteBuffer(signature.constData(), signature.size());
    // Pages this engine formatted are in its own layout whatever engine
    // made the template; a prepared report keeps the layout it was read in.
    const QString pagesVersion = PageLayoutVersion();
    out.WriteInt32(versionCodeOf(pagesVersion));
    out.WriteSingle(float(Now()));
    const QString executable = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    out.WriteWideString(QGuiApplication::applicationDisplayName() + QLatin1Char(' ')
                        + GetFileVersionString(executable));
    out.WriteWideString(Printer().PrinterName());
    out.WriteWideString(QStringLiteral("pix"));
    // The start of block 2 is stored as a stream position, not as a distance from start.
    // HeaderFromStream seeks to it from the beginning of its stream, so the header has to be
    // written at position 0.
    const qint64 block2 = Stream.pos();
    Stream.seek(start);
    out.WriteInt32(qint32(block2));
    Stream.seek(block2);

    out.WriteInt32(0);
    out.WriteInt32(page.ScreenPixelsPerInchX());
    out.WriteInt32(page.ScreenPixelsPerInchY());
    out.WriteWideString(options.Description());
    out.WriteUInt8(options.SelectPrinter() ? 1 : 0);
    out.WriteUInt8(page.Landscape() ? 1 : 0);
    out.WriteUInt8(page.ClearMargins() ? 1 : 0);
    out.WriteInt32(page.RecordsPerPage());
    out.WriteInt32(page.ColumnCount());
    for (float mm :
         {page.LeftMarginMM(), page.RightMarginMM(), page.TopMarginMM(), page.BottomMarginMM(), page.ColumnSpaceMM()})
        out.WriteSingle(mm);
    out.WriteWideString(options.PrinterName());
    out.WriteWideString(options.DocumentTitle());
    out.WriteUInt8(options.PrintIfBlank() ? 1 : 0);
    out.WriteWideString(options.Author());
    out.WriteWideString(options.ChangedBy());
    out.WriteWideString(page.PaperSizeName());
    out.WriteWideString(options.PaperSourceName());
    out.WriteInt32(DuplexModeToInt(options.DuplexMode()));
    // The reader expects these fields by the version in the signature.
    if (CompareVersions(pagesVersion, QStringLiteral("3.0.3.5")) >= 0) {
        out.WriteWideString(options.ReportVersion());
        for (int i = 0; i < 3; ++i)
            out.WriteWideString(QStringLiteral(" "));
        // Zero stands for no stored count: the reader changes its copies only for a value above 0.
        // The field is written in either case, because the fields after it are found by order
        // alone.
        const bool withCopies = CompareVersions(options.EngineVersion(), QStringLiteral("4.0.1.4")) >= 0;
        out.WriteInt32(withCopies ? options.PrinterCopies() : 0);
        out.WriteInt32(0);
        out.WriteInt32(0);
        out.WriteBuffer("\0\0\0", 3);
    }
    // The password is stored as a one-way verifier, never readable again.
    if (!FStaticPassword.isEmpty() && !FStaticPasswordIsVerifier) {
        // The flag is set together with the text, so a second save writes the same verifier and
        // does not make a verifier of a verifier.
        FStaticPassword = MakePasswordVerifier(FStaticPassword);
        FStaticPasswordIsVerifier = true;
    }
    out.WriteWideString(FStaticPassword);
    const qint64 end = Stream.pos();
    Stream.seek(block2);
    // The length includes its own four bytes, so block2 plus length is the position of the first
    // page byte. Skip mode and SaveStaticReport both rely on that sum.
    out.WriteInt32(qint32(end - block2));
    Stream.seek(end);
}

// With Skip, the stream is only moved to the first byte after the header and the report's options
// stay as they are. Otherwise block 1 is checked, the report cleared and block 2 read into the
// options. Damage raises an exception, while an out-of-range value in block 2 ends the reading
// without one and leaves FStatic unset by this call.
void TWZReport::HeaderFromStream(QIODevice &Stream, bool Skip)
{
    if (Stream.size() < 10)
        RaiseReportError(invalidStructure);
    TReportUpdateLock lock(this);
    TReportLoadingScope loading(this, -1);
    HeaderReader in(Stream);
    in.Seek(0);
    qint32 block2 = 0;
    QString signedVersion;
    // 23 bytes are the offset of block 2 (4), the signature (15) and the version code (4). A
    // header without the signature holds just the offset before the date, so it is read again from
    // the start and its engine version comes later, from block 2.
    if (in.Remaining() >= 23) {
        const QByteArray fixed = Stream.read(23);
        if (fixed.mid(4, 15).toLower() == signature.toLower()) {
            block2 = int32At(fixed, 0);
            const qint32 code = int32At(fixed, 19);
            if (code < 1000 || code > 99999)
                RaiseReportError(invalidStructure);
            int major = 0, minor = 0, release = 0, build = 0;
            DecodeVersionCode(code, major, minor, release, build);
            signedVersion = QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
            if (!Skip)
                FReportOptions->SetEngineVersion(signedVersion);
        } else {
            in.Seek(0);
            block2 = in.Int();
        }
    } else {
        block2 = in.Int();
    }
    if (block2 > 9999)
        RaiseReportError(invalidStructure);
    if (block2 < 0)
        damaged();

    if (Skip) {
        in.Seek(block2);
        const qint32 length = in.Int();
        // The length counts itself, so anything below 4 is impossible. Seek then refuses an end
        // beyond the stream.
        if (length < 4)
            damaged();
        in.Seek(qint64(block2) + length);
        return;
    }

    (void)in.Single(); // date of writing
    // The title tells the text form: 8-bit texts read as UTF-16 show a NUL.
    const qint32 titleCount = in.Int();
    // Even 8-bit text takes one byte a character, so a larger count fits neither form.
    if (titleCount < 0 || titleCount > in.Remaining())
        damaged();
    const qint64 titleAt = Stream.pos();
    // When twice the count does not fit, only 8-bit text is possible. Otherwise the title is tried
    // as UTF-16, which reads past an 8-bit title into the next text's count. After a 12-character
    // title and a count of 10, the bytes 0A 00 00 00 give the units 000A and 0000, and the second
    // is the NUL looked for.
    bool eightBit = qint64(titleCount) * 2 > in.Remaining();
    if (!eightBit)
        eightBit = in.TextOf(titleCount).contains(QChar(0));
    if (eightBit) {
        in.Seek(titleAt);
        in.SetEightBit(true);
        (void)in.TextOf(titleCount);
    }
    try {
        (void)in.Text(std::numeric_limits<qint32>::max()); // printer
        (void)in.Text(std::numeric_limits<qint32>::max()); // "pix"
    } catch (const OutOfRange &) {
        // The limit here is the largest qint32, so only a negative count gets this far. In block 1
        // that is damage, not a reason to stop quietly.
        damaged();
    }

    in.Seek(block2);
    // Cleared only after block 1 has been accepted. From here on a failure leaves the options read
    // so far in place.
    Clear();
    if (!signedVersion.isEmpty()) {
        FEngineVersion = signedVersion;
        // Page records are drawn in the layout of the engine that wrote them.
        FReportOptions->SetEngineVersion(signedVersion);
    }

    TwzReportReportOptions &options = *FReportOptions;
    TwzReportPageOptions &page = *FPageOptions;
    try {
        const qint32 length = in.Int();
        (void)length;
        const qint32 ppiX = in.Int();
        if (ppiX < 10 || ppiX > 5000)
            throw OutOfRange();
        const qint32 ppiY = in.Int();
        if (ppiY < 10 || ppiY > 5000)
            throw OutOfRange();
        page.SetLoadedScreenPixelsPerInch(ppiX, ppiY);
        options.SetDescription(in.Text());
        options.SetSelectPrinter(in.Byte() != 0);
        page.SetLandscape(in.Byte() != 0);
        page.SetClearMargins(in.Byte() != 0);
        const qint32 recordsPerPage = in.Int();
        if (recordsPerPage < 0 || recordsPerPage > maxCount)
            throw OutOfRange();
        page.SetRecordsPerPage(recordsPerPage);
        const qint32 columns = in.Int();
        if (columns < 0 || columns > maxCount)
            throw OutOfRange();
        page.SetColumnCount(columns);
        page.SetLeftMarginMM(in.Single());
        page.SetRightMarginMM(in.Single());
        page.SetTopMarginMM(in.Single());
        page.SetBottomMarginMM(in.Single());
        page.SetColumnSpaceMM(in.Single());
        options.SetPrinterName(in.Text());
        options.SetDocumentTitle(in.Text());
        options.SetPrintIfBlank(in.Byte() != 0);
        options.SetAuthor(in.Text());
        options.SetChangedBy(in.Text());
        // Only unsigned headers carry the engine version as a text at this point. It has to be set
        // before the comparison below, which decides whether the following group of fields is
        // present.
        if (signedVersion.isEmpty())
            options.SetEngineVersion(in.Text());
        page.SetPaperSizeName(in.Text());
        options.SetPaperSourceName(in.Text());
        options.SetDuplexMode(IntToDuplexMode(in.Int()));
        if (CompareVersions(options.EngineVersion(), QStringLiteral("3.0.3.5")) >= 0) {
            options.SetReportVersion(in.Text());
            for (int i = 0; i < 3; ++i)
                (void)in.Text();
            const qint32 copies = in.Int();
            if (CompareVersions(options.EngineVersion(), QStringLiteral("4.0.1.4")) >= 0 && copies > 0)
                options.SetPrinterCopies(copies);
            (void)in.Int();
            (void)in.Int();
            for (int i = 0; i < 3; ++i)
                (void)in.Byte();
        }
        // The count is read apart from Text because the 8-bit form needs the stored bytes, before
        // any conversion to characters.
        const qint32 count = in.Int();
        if (count < 0 || count > maxCount)
            throw OutOfRange();
        if (in.EightBit()) {
            // The 8-bit scramble works on the stored bytes.
            FStaticPassword = TEncoding::ANSI()->GetString(UnscramblePasswordAnsi(in.RawBytes(count)));
            FStaticPasswordIsVerifier = false;
        } else {
            const QString stored = in.TextOf(count);
            FStaticPasswordIsVerifier = IsPasswordVerifier(stored);
            // A verifier that asks for more work than ours would keep the
            // password question busy for hours: refused before any check.
            if (FStaticPasswordIsVerifier && !PasswordVerifierWithinLimits(stored))
                throw EReadError(QStringLiteral("The password check of this prepared report asks for more work than "
                                                "this program spends on one; the report is not opened."));
            // A verifier is kept as it stands, since it cannot be turned back into a password. An
            // unscrambled password stays plain in memory until HeaderToStream replaces it with a
            // verifier.
            FStaticPassword = FStaticPasswordIsVerifier ? stored : UnscramblePassword(stored);
        }
    } catch (const OutOfRange &) {
        // Ignored: a header cut short is not taken for a prepared report; drawing its pages reports it.
        return;
    }
    // Reached only when each field of block 2 was read. PageLayoutVersion then answers with the
    // version from the header, and SaveStaticReport may copy old streams unchanged.
    FStatic = true;
}

// Reads the header alone and closes the file; the pages are not loaded.
void TWZReport::HeaderFromFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    HeaderFromStream(file, false);
    file.close();
    FTemplateFileName = FileName;
    SetModified(false);
}

void TWZReport::SetStaticPassword(const QString &value)
{
    // Handing back the stored verifier must not turn it into a plain password. The flag would be
    // lost, and the next save would make a verifier of the verifier's text, which the real
    // password no longer matches.
    if (FStaticPasswordIsVerifier && value == FStaticPassword)
        return;
    FStaticPassword = value;
    FStaticPasswordIsVerifier = false;
}

// An empty stored password lets any entry through. A verifier is checked by VerifyPassword, a
// plain password by comparing hashes.
bool TWZReport::CheckStaticPassword(const QString &Entered) const
{
    if (FStaticPassword.isEmpty())
        return true;
    if (FStaticPasswordIsVerifier)
        return VerifyPassword(FStaticPassword, Entered);
    // A password read from an older file: compare digests, so that the time
    // taken tells nothing about the text.
    const auto digest = [](const QString &text) {
        QByteArray bytes = text.toUtf8();
        QByteArray hash(crypto_generichash_BYTES, Qt::Uninitialized);
        crypto_generichash(reinterpret_cast<unsigned char *>(hash.data()), size_t(hash.size()),
                           reinterpret_cast<const unsigned char *>(bytes.constData()), quint64(bytes.size()), nullptr,
                           0);
        // Wipes the UTF-8 copy of the password before its memory is released.
        sodium_memzero(bytes.data(), size_t(bytes.size()));
        return hash;
    };
    const QByteArray a = digest(FStaticPassword);
    const QByteArray b = digest(Entered);
    // sodium_memcmp needs two buffers of equal length. The digests have the same size whatever the
    // length of the texts.
    return sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// Writes a fresh header and copies everything behind the old one, then corrects the stored
// positions by the difference in header size. The stream's own position is put back on success and
// on failure, because the report goes on using the same stream.
void TWZReport::SaveStaticReport(const QString &FileName)
{
    QIODevice *pages = FStream ? FStream : FExternalStream;
    if (!pages)
        throw Exception(QStringLiteral("The report has no formatted pages to save."));
    if (HasIncompletePages())
        RaiseIncompletePages();
    const qint64 saved = pages->pos();
    const auto restore = [&] { pages->seek(saved); };
    try {
        writeFileAtomically(FileName, [&](QIODevice &file) {
            HeaderReader in(*pages);
            in.Seek(0);
            // Prepared reports of engine version 2 or lower are copied byte for byte, old header
            // included, so no position needs moving.
            if (FStatic && FReportOptions->ReportEngineMajorVersion() <= 2) {
                while (!pages->atEnd()) {
                    const QByteArray chunk = pages->read(1 << 20);
                    if (chunk.isEmpty() || file.write(chunk) != chunk.size())
                        throw EWriteError(QStringLiteral("Cannot write file \"%1\".").arg(FileName));
                }
                return;
            }
            const qint32 block2 = in.Int();
            if (block2 < 0 || block2 > 9999)
                damaged();
            in.Seek(block2);
            const qint32 length = in.Int();
            if (length < 4)
                damaged();
            const qint64 pagesStart = qint64(block2) + length;
            TwzReportCellPositions layout;
            // The cell records are in the layout of the engine that
            // formatted the pages.
            layout.ReportEngineVersion = PageLayoutVersion();
            // Collected from the source before the new header is written, so a damaged tail stops
            // the save before any byte goes to the file.
            const PositionFields fields = positionFieldsOf(*pages, pagesStart, layout.RecordSize());

            HeaderToStream(file);
            // May be negative when the new header is shorter. With an old header of 300 bytes and
            // a new one of 340, delta is 40: a table entry at 1000 that holds 500 is written at
            // 1040 as 540.
            const qint64 delta = file.pos() - pagesStart;
            in.Seek(pagesStart);
            while (!pages->atEnd()) {
                const QByteArray chunk = pages->read(1 << 20);
                if (chunk.isEmpty() || file.write(chunk) != chunk.size())
                    throw EWriteError(QStringLiteral("Cannot write file \"%1\".").arg(FileName));
            }
            if (delta == 0)
                return;
            // Page-table entries and the cell positions' record positions
            // point into the file, whose header changed size.
            const qint64 end = file.pos();
            for (qint64 offset : fields.offsets) {
                in.Seek(offset);
                // Read as unsigned, so that positions from 2 GiB up to 4 GiB do not turn negative
                // before delta is added.
                const qint64 moved = qint64(quint32(in.Int())) + delta;
                file.seek(offset + delta);
                file.write(int32Bytes(qint32(quint32(moved))));
            }
            file.seek(end);
        });
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace tabulix

namespace tabulix {

// Loads the source into a temporary report and copies its options out; a null target is skipped.
// The file name goes before the stream, and the stream before SourceReport. A file is taken for a
// prepared report by its .stt ending, a stream by its content, and for both only the header is
// read. With no source at all, the targets receive the options of a new report.
void ReadReportOptions(TWZReport *SourceReport, const QString &FileName, QIODevice *Stream,
                       TwzReportDataOptions *DataOptions, TwzReportReportOptions *ReportOptions)
{
    TWZReport report;
    report.SetNonVisualOnly(true);
    if (!FileName.isEmpty()) {
        if (FileName.endsWith(QLatin1String(".stt"), Qt::CaseInsensitive))
            report.HeaderFromFile(FileName);
        else
            report.LoadFromFile(FileName);
    } else if (Stream) {
        if (DetectContentFormat(*Stream) == cfPreparedReport)
            report.HeaderFromStream(*Stream, false);
        else
            report.LoadFromStream(*Stream);
    } else if (SourceReport) {
        report.Assign(SourceReport);
    }
    if (ReportOptions)
        ReportOptions->Assign(report.ReportOptions());
    if (DataOptions)
        DataOptions->Assign(report.DataOptions());
}

} // namespace tabulix
