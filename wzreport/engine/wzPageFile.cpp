#include "wzreport/engine/wzPageFile.h"

#include "platform/graphics/Printer.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/documents/wzXlsx.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QPageSize>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace tabulix {

qint64 MaxPageStreamPosition = std::numeric_limits<qint32>::max();

QString NewPageFileName()
{
    QString guid = QUuid::createUuid().toString();
    guid.remove(QLatin1Char('-')).remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    return AddTrailingBackslash(GetTempFolder()) + QStringLiteral("TBX_") + guid.toUpper() + QStringLiteral(".tmp");
}

TwzPageFile::TwzPageFile(const QString &FileName)
    : FFileName(FileName), FFile(TDiskFloor(FileName, QStringLiteral("the page file")))
{
    // Made here, never opened if it was there: another user's file of that
    // name must not receive the pages.
    const QByteArray path = QFile::encodeName(FileName);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2")
                              .arg(FileName, QString::fromLocal8Bit(std::strerror(errno))));
    // The name goes at once: the open file is all the run needs, and a run
    // that is killed leaves no pages of the report behind.
    ::unlink(path.constData());
    if (!FFile.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, FFile.errorString()));
    }
    FStream = std::make_unique<TwzPageStream>(FFile);
}

bool TwzPageFile::OpenReader(QFile &Reader) const
{
    // The file has no name any more: it is opened again through its
    // descriptor, which gives the reader a position of its own.
    Reader.setFileName(QStringLiteral("/proc/self/fd/%1").arg(FFile.handle()));
    return Reader.open(QIODevice::ReadOnly);
}

// --- the page stream ------------------------------------------------------------

namespace {

// What is held in memory before it goes to the file.
constexpr qsizetype tailLimit = 1 << 20;

} // namespace

TwzPageStream::TwzPageStream(QFile &File) : FFile(File)
{
    FTailStart = FFile.size();
    FTail.resize(size_t(tailLimit));
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

TwzPageStream::~TwzPageStream()
{
    // The file goes with the run; what is in memory need not reach it.
    QIODevice::close();
}

bool TwzPageStream::fileAt(qint64 position)
{
    return FFile.pos() == position || FFile.seek(position);
}

void TwzPageStream::Flush()
{
    if (FTailSize > 0) {
        if (!fileAt(FTailStart) || FFile.write(FTail.data(), FTailSize) != FTailSize)
            throw EWriteError(QStringLiteral("Cannot write the page file. %1").arg(FFile.errorString()));
        FTailStart += FTailSize;
        FTailSize = 0;
        // One large picture does not keep its room for the rest of the run.
        if (FTail.size() > size_t(2 * tailLimit)) {
            FTail.resize(size_t(tailLimit));
            FTail.shrink_to_fit();
        }
    }
    // Past the file's own buffer, where other readers of the file see it.
    if (!FFile.flush())
        throw EWriteError(QStringLiteral("Cannot write the page file. %1").arg(FFile.errorString()));
}

qint64 TwzPageStream::readData(char *data, qint64 maxSize)
{
    qint64 position = pos();
    qint64 done = 0;
    if (position < FTailStart) {
        const qint64 fromFile = std::min(maxSize, FTailStart - position);
        if (!fileAt(position))
            return -1;
        const qint64 got = FFile.read(data, fromFile);
        if (got < 0)
            return -1;
        done = got;
        position += got;
        if (got < fromFile)
            return done;
    }
    const qint64 offset = position - FTailStart;
    const qint64 fromTail = std::min(maxSize - done, FTailSize - offset);
    if (fromTail > 0) {
        std::memcpy(data + done, FTail.data() + offset, size_t(fromTail));
        done += fromTail;
    }
    return done;
}

qint64 TwzPageStream::writeData(const char *data, qint64 maxSize)
{
    qint64 position = pos();
    qint64 done = 0;
    if (position < FTailStart) {
        // Into what the file holds already: the length of an earlier page,
        // a value the second pass completes.
        const qint64 toFile = std::min(maxSize, FTailStart - position);
        if (!fileAt(position) || FFile.write(data, toFile) != toFile) {
            setErrorString(FFile.errorString());
            return -1;
        }
        done = toFile;
        position += toFile;
    }
    const qint64 rest = maxSize - done;
    if (rest > 0) {
        const qint64 offset = position - FTailStart;
        if (offset + rest > qint64(FTail.size()))
            FTail.resize(size_t(offset + rest));
        // A write past the end leaves zeros before it.
        if (offset > FTailSize)
            std::memset(FTail.data() + FTailSize, 0, size_t(offset - FTailSize));
        std::memcpy(FTail.data() + offset, data + done, size_t(rest));
        FTailSize = std::max(FTailSize, offset + rest);
    }
    if (FTailSize >= tailLimit && position + rest == size()) {
        try {
            Flush();
        } catch (const EDiskFloor &) {
            throw; // ends the run, whoever writes the record
        } catch (const Exception &e) {
            setErrorString(e.message());
            return -1;
        }
    }
    return maxSize;
}

TwzPageFile::~TwzPageFile()
{
    // The name was removed when the file was made; a file of that name now
    // is someone else's.
    FStream.reset();
    FFile.close();
}

namespace {

// The paper a template names, in millimetres, portrait.
QSizeF paperMillimetres(const QString &Name)
{
    const QString name = Name.trimmed();
    if (!name.isEmpty()) {
        // Classic names ("Letter", "A4 small", "Envelope #10") by their
        // classic paper numbers; then the names and keys printers list.
        if (const int classic = PaperSizeFromName(name); classic > 0) {
            const QPageSize::PageSizeId id = QPageSize::id(classic);
            if (id != QPageSize::Custom)
                return QPageSize(id).size(QPageSize::Millimeter);
        }
        for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
            const QPageSize size{QPageSize::PageSizeId(id)};
            if (size.name().compare(name, Qt::CaseInsensitive) == 0
                || size.key().compare(name, Qt::CaseInsensitive) == 0)
                return size.size(QPageSize::Millimeter);
        }
    }
    return QSizeF(210, 297);
}

} // namespace

QSize PageSizeWithoutPrinter(const TwzReportPageOptions &Options)
{
    QSizeF mm = paperMillimetres(Options.PaperSizeName());
    if (Options.Landscape())
        mm.transpose();
    return QSize(int(std::lround(double(ScreenPixelsPerMMX) * mm.width())),
                 int(std::lround(double(ScreenPixelsPerMMY) * mm.height())));
}

QSizeF PagePaperPoints(const TwzReportPageOptions &Options)
{
    QSizeF points;
    try {
        TPrinter &printer = Printer();
        if (!printer.Printers().isEmpty() && printer.DeviceMode()) {
            points = printer.PaperSizePoints();
        } else {
            QSizeF mm = paperMillimetres(Options.PaperSizeName());
            if (Options.Landscape())
                mm.transpose();
            points = mm * (72 / 25.4);
        }
    } catch (const EPrinterError &) {
        // Ignored: without a usable printer the page keeps its own size.
        return QSizeF();
    }
    const auto pixels = [](double pt, int ppi) { return std::lround(pt * ppi / 72.0); };
    if (pixels(points.width(), ScreenPixelsPerInchX) != Options.PageW
        || pixels(points.height(), ScreenPixelsPerInchY) != Options.PageH)
        return QSizeF();
    return points;
}

void ApplyPageMetrics(TwzReportPageOptions &Options)
{
    TPrinter &printer = Printer();
    if (printer.Printers().isEmpty() || !printer.DeviceMode()) {
        const QSize page = PageSizeWithoutPrinter(Options);
        Options.osx = Options.osy = 0;
        Options.PageW = page.width();
        Options.PageH = page.height();
        return;
    }
    const short wanted = Options.Landscape() ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    if (printer.DeviceMode()->dmOrientation != wanted) {
        TDeviceMode mode = *printer.DeviceMode();
        mode.dmOrientation = wanted;
        mode.dmFields |= DM_ORIENTATION;
        printer.SetDeviceMode(mode);
        UpdatePageMetrics();
    }
    Options.osx = MulDivRounded(PrinterPhysicalOffsetX, ScreenPixelsPerInchX, PrinterPixelsPerInchX);
    Options.osy = MulDivRounded(PrinterPhysicalOffsetY, ScreenPixelsPerInchY, PrinterPixelsPerInchY);
    Options.PageW = DefaultPageWidthPix;
    Options.PageH = DefaultPageHeightPix;
}

} // namespace tabulix
