#include "wzreport/export/wzReportPrintPdf.h"

#include "platform/graphics/Printer.h"
#include "platform/rtl/Exceptions.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/export/wzReportExportPdf.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

namespace tabulix {

namespace {

// Where the report's pages lie on the printer's paper. The printer draws a
// page with its upper left corner moved by the offsets the report was laid
// out for (page.osx, page.osy) from the printable area's corner, and clips
// it to the report's margins when it clears them, or else to the area within
// those offsets, and always to the printable area.
TPdfPaperPlacement printerPlacement(const TPrinter &printer, const TwzReportPageOptions &page)
{
    TPdfPaperPlacement placement;
    placement.Paper = printer.PaperSizePoints();
    const QRectF printable = printer.PrintableRectPoints();
    placement.Origin = QPointF(printable.left() - PixelsToPoints(float(page.osx)),
                               printable.top() - PixelsToPoints(float(page.osy)));
    const QRect clip = page.ClearMargins() ? QRect(QPoint(page.LeftMarginPix(), page.TopMarginPix()),
                                                   QPoint(page.PageW - page.RightMarginPix() - 1,
                                                          page.PageH - page.BottomMarginPix() - 1))
                                           : QRect(QPoint(page.osx, page.osy),
                                                   QPoint(page.PageW - page.osx - 1, page.PageH - page.osy - 1));
    const QRectF onPaper(placement.Origin.x() + PixelsToPoints(float(clip.left())),
                         placement.Origin.y() + PixelsToPoints(float(clip.top())), PixelsToPoints(float(clip.width())),
                         PixelsToPoints(float(clip.height())));
    placement.Printable = printable.intersected(onPaper);
    return placement;
}

} // namespace

void SetUpPrinterPdfExport(TwzReportExportPdf &Export, TWZReport &Report)
{
    TPrinter &printer = Printer();
    Export.SetDocTitle(printer.Title);
    Export.SetPaperPlacement(printerPlacement(printer, *Report.PageOptions()));
}

bool PrintPdfDocument(const QString &File)
{
    TPrinter &printer = Printer();
    const QString job = printer.BeginPdfDoc();
    try {
        // The document takes the job's place whole: a rename within one
        // file system, else a copy beside it renamed in its turn.
        if (::rename(QFile::encodeName(File).constData(), QFile::encodeName(job).constData()) != 0) {
            const QString beside = job + QStringLiteral(".part");
            QFile::remove(beside);
            if (!QFile::copy(File, beside)
                || ::rename(QFile::encodeName(beside).constData(), QFile::encodeName(job).constData()) != 0) {
                QFile::remove(beside);
                throw EPrinterError(QStringLiteral("The print job \"%1\" has no document to send").arg(printer.Title));
            }
        }
        printer.EndDoc();
    } catch (...) {
        if (printer.Printing())
            printer.Abort();
        throw;
    }
    return true;
}

bool PrintReportAsPdf(TWZReport &Report, int First, int Last, const TReportPrintProgress &Progress)
{
    TPrinter &printer = Printer();
    const int pages = Report.PageCount();
    First = std::max(First, 1);
    Last = std::min(Last, pages);
    const QString file = printer.BeginPdfDoc();
    try {
        bool written = false;
        if (First <= Last) {
            TwzReportExportPdf exporter(&Report);
            exporter.SetFileName(file);
            SetUpPrinterPdfExport(exporter, Report);
            exporter.SetPageStart(First);
            exporter.SetPageEnd(Last);
            if (Progress)
                exporter.SetReportExportAfterWritePage(
                    [&Progress](QObject *, int done, int count) { Progress(done, count); });
            written = exporter.Execute();
        }
        if (!written) {
            printer.Abort();
            return false;
        }
        printer.EndDoc();
    } catch (const EAbort &) {
        // Ignored: a stop asked for by the progress; the printer reads Aborted.
        if (printer.Printing())
            printer.Abort();
        return false;
    } catch (...) {
        if (printer.Printing())
            printer.Abort();
        throw;
    }
    return true;
}

} // namespace tabulix
