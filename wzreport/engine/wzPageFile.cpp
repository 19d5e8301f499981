#include "wzreport/engine/wzPageFile.h"

#include "platform/graphics/Printer.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QUuid>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <fcntl.h>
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
    : FFileName(FileName)
{
    // Made here, never opened if it was there: another user's file of that
    // name must not receive the pages.
    const QByteArray path = QFile::encodeName(FileName);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(FileName, QString::fromLocal8Bit(std::strerror(errno))));
    if (!FFile.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(path.constData());
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, FFile.errorString()));
    }
}

TwzPageFile::~TwzPageFile()
{
    FFile.close();
    QFile::remove(FFileName);
}

void ApplyPageMetrics(TwzReportPageOptions &Options)
{
    TPrinter &printer = Printer();
    if (printer.Printers().isEmpty() || !printer.DeviceMode()) {
        const bool landscape = Options.Landscape();
        Options.osx = Options.osy = 0;
        Options.PageW = qint32(std::lround(double(ScreenPixelsPerMMX) * (landscape ? 297 : 210)));
        Options.PageH = qint32(std::lround(double(ScreenPixelsPerMMY) * (landscape ? 210 : 297)));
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
