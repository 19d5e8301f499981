/*
 * Turns an export type into its extension, name, picture kind or a configured exporter, and runs
 * whole exports on top of these. ExportReport hands a prepared report to the report's own save;
 * for the other document types it lets CreateReportExport build and set up an exporter, then
 * executes it. Picture types cannot go that way: ExportReportToImage draws their pages itself. No
 * state is kept between calls, so all that an export depends on arrives as a parameter.
 */
#include "wzreport/export/wzReportExportTypes.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/export/wzReportExportHtml.h"
#include "wzreport/export/wzReportExportPdf.h"
#include "wzreport/export/wzReportExportTxt.h"
#include "wzreport/export/wzReportExportXlsx.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace tabulix {

// retNone shares the text extension because CreateReportExport builds a text exporter for it too.
// PreparedReportExt carries its dot, so mid(1) drops it and WithDot puts one back: ".stt" gives
// "stt" or ".stt".
QString ExportTypeToExt(TwzReportExportType ExpType, bool WithDot)
{
    QString ext;
    switch (ExpType) {
    case retStt: ext = PreparedReportExt.mid(1); break;
    case retPdf: ext = QStringLiteral("pdf"); break;
    case retXlsx: ext = QStringLiteral("xlsx"); break;
    case retHtml: ext = QStringLiteral("html"); break;
    case retXls: ext = QStringLiteral("xls"); break;
    case retBmp: ext = QStringLiteral("bmp"); break;
    case retPng: ext = QStringLiteral("png"); break;
    case retJpeg: ext = QStringLiteral("jpg"); break;
    case retGif: ext = QStringLiteral("gif"); break;
    case retEmf: ext = QStringLiteral("emf"); break;
    case retNone:
    case RetText: ext = QStringLiteral("txt"); break;
    }
    return WithDot ? u'.' + ext : ext;
}

// The names given here lead back to the same type through NameToExportType, except that retNone is
// named HTML and so comes back as retHtml. A name has to be changed in both functions together.
QString ExportTypeToName(TwzReportExportType ExpType)
{
    switch (ExpType) {
    case retStt: return PreparedReportExt.mid(1).toUpper();
    case retPdf: return QStringLiteral("PDF");
    case retXlsx: return QStringLiteral("XLSX");
    case retXls: return QStringLiteral("XLS");
    case RetText: return QStringLiteral("TEXT");
    case retBmp: return QStringLiteral("BMP");
    case retPng: return QStringLiteral("PNG");
    case retJpeg: return QStringLiteral("JPEG");
    case retGif: return QStringLiteral("GIF");
    case retEmf: return QStringLiteral("EMF");
    case retNone:
    case retHtml: return QStringLiteral("HTML");
    }
    return QStringLiteral("HTML");
}

// Compares whole names in upper case, so "pdf" and "Pdf" both give retPdf. Blanks are not trimmed,
// and a name that matches nothing, the empty one included, gives retHtml instead of an error. TXT
// and CSV mean the text type but choose no separator; CreateReportExport takes that as its own
// parameter.
TwzReportExportType NameToExportType(const QString &Name)
{
    const QString name = Name.toUpper();
    if (name == u"TEXT" || name == u"TXT" || name == u"CSV")
        return RetText;
    if (name == u"XLS")
        return retXls;
    if (name == u"PDF")
        return retPdf;
    if (name == u"XLSX")
        return retXlsx;
    if (name == PreparedReportExt.mid(1).toUpper())
        return retStt;
    if (name == u"BMP")
        return retBmp;
    if (name == u"JPEG")
        return retJpeg;
    if (name == u"EMF")
        return retEmf;
    if (name == u"GIF")
        return retGif;
    if (name == u"PNG")
        return retPng;
    return retHtml;
}

// Types that are not pictures also fall to 1, so ExportReportToImage does not reject them but
// saves a bitmap under the given file name.
int ExportTypeToPictureKind(TwzReportExportType ExpType)
{
    switch (ExpType) {
    case retPng: return 2;
    case retJpeg: return 3;
    case retGif: return 4;
    case retEmf: return 5;
    default: return 1;
    }
}

// Options that a single format has are set on the concrete exporter, before the move into the base
// pointer leaves the local one null. The options common to all formats follow at the end. The
// caller owns the exporter, which has not run yet.
std::unique_ptr<TwzReportExport> CreateReportExport(
    TWZReport *Report, const QString &FileName, TwzReportExportType ExpType, bool SeparatePages, int HorzCellDiff,
    int VertCellDiff, const QString &DocTitle, const QString &Author, QChar TextSeparator, const QString &LineSeparator,
    const QString &Encoding, int PageStart, int PageEnd, bool SuppressBlankRows, bool SuppressBlankCols,
    const TReportExportAfterWritePageEvent &OnAfterWritePage, const QString &TargetImageType, const QString &HtmlLayout)
{
    std::unique_ptr<TwzReportExport> exporter;
    // Whether the type's presets fix the blank rows and columns.
    bool fixesBlanks = ExpType == retXls || ExpType == retXlsx;
    switch (ExpType) {
    case retPdf: {
        auto pdf = std::make_unique<TwzReportExportPdf>(Report);
        pdf->SetDocTitle(DocTitle);
        pdf->SetAuthor(Author);
        exporter = std::move(pdf);
        break;
    }
    case retXls: {
        exporter = std::make_unique<TwzReportExportXls>(Report);
        exporter->SetSuppressBlankRows(true);
        exporter->SetSuppressBlankCols(true);
        break;
    }
    case retXlsx: {
        exporter = std::make_unique<TwzReportExportXlsx>(Report);
        exporter->SetSuppressBlankRows(false);
        exporter->SetSuppressBlankCols(false);
        exporter->SetCollapseBlankCols(true);
        exporter->SetCollapseBlankRows(false);
        exporter->SetAdjustCellBounds(true);
        break;
    }
    case retHtml: {
        auto html = std::make_unique<TwzReportExportHtml>(Report);
        html->SetDocTitle(DocTitle);
        html->SetEncoding(Encoding);
        html->SetTargetImageType(TargetImageType);
        // Any other layout text, an empty one too, gives the layout of divs, and there the
        // caller's blank-row and blank-column choices still apply.
        if (HtmlLayout.compare(u"TABLE", Qt::CaseInsensitive) == 0) {
            html->SetDocumentLayout(hdlTable);
            html->SetSuppressBlankRows(false);
            html->SetSuppressBlankCols(false);
            html->SetAdjustCellBounds(true);
            fixesBlanks = true;
        } else {
            html->SetDocumentLayout(hdlDivs);
        }
        exporter = std::move(html);
        break;
    }
    case retBmp:
    case retPng:
    case retJpeg:
    case retGif:
    case retEmf:
        // Pictures are drawn, not exported cell by cell.
        throw Exception(QStringLiteral("%1 is a picture type: export the pages as a picture instead.")
                            .arg(ExportTypeToName(ExpType)));
    case RetText: {
        auto text = std::make_unique<TwzReportExportTxt>(Report);
        text->SetTextSeparator(QString(TextSeparator));
        exporter = std::move(text);
        break;
    }
    // Reached by retNone and retStt. TextSeparator is not passed on here, so the exporter keeps
    // its default tab.
    default: exporter = std::make_unique<TwzReportExportTxt>(Report); break;
    }
    // The user's blank-row and blank-column choices hold where the format
    // fixes neither.
    if (!fixesBlanks) {
        // Without the test these calls would undo the presets above: an XLSX export asked to
        // suppress blank rows would lose the false set in its case.
        exporter->SetSuppressBlankRows(SuppressBlankRows);
        exporter->SetSuppressBlankCols(SuppressBlankCols);
    }
    exporter->SetFileName(FileName);
    exporter->SetSeparatePages(SeparatePages);
    exporter->SetHorzCellDiff(HorzCellDiff);
    exporter->SetVertCellDiff(VertCellDiff);
    exporter->SetLineSeparator(LineSeparator);
    exporter->SetPageStart(PageStart);
    exporter->SetPageEnd(PageEnd);
    exporter->SetReportExportAfterWritePage(OnAfterWritePage);
    return exporter;
}

Exception NoPagesToExport(const QString &FileName)
{
    return Exception(QStringLiteral("The report has no pages to export; \"%1\" was not written.").arg(FileName));
}

QStringList ExportReport(TWZReport *Report, const QString &FileName, TwzReportExportType ExpType, bool SeparatePages,
                         int HorzCellDiff, int VertCellDiff, const QString &DocTitle, const QString &Author,
                         QChar TextSeparator, const QString &LineSeparator, const QString &Encoding, int PageStart,
                         int PageEnd, bool SuppressBlankRows, bool SuppressBlankCols,
                         const TReportExportAfterWritePageEvent &OnAfterWritePage, const QString &TargetImageType,
                         const QString &HtmlLayout)
{
    // The page range, the cell options and the callback are not used for a prepared report, and
    // its warning list is empty.
    if (ExpType == retStt) {
        Report->SaveStaticReport(FileName);
        return {};
    }
    const std::unique_ptr<TwzReportExport> exporter = CreateReportExport(Report, FileName, ExpType, SeparatePages,
                                                                         HorzCellDiff, VertCellDiff, DocTitle, Author,
                                                                         TextSeparator, LineSeparator, Encoding,
                                                                         PageStart, PageEnd, SuppressBlankRows,
                                                                         SuppressBlankCols, OnAfterWritePage,
                                                                         TargetImageType, HtmlLayout);
    // A false result is taken to mean that no page was written, and becomes an exception so that
    // callers cannot mistake it for an export without warnings.
    if (!exporter->Execute())
        throw NoPagesToExport(FileName);
    return exporter->Warnings();
}

void ExportReportToImage(TWZReport *Report, const QString &FileName, TwzReportExportType ExpType, bool SeparateFiles,
                         bool SeparatorLines, bool GrayScale, int PageStart, int PageEnd,
                         const TReportExportAfterWritePageEvent &OnAfterWritePage)
{
    // One file is written whatever the setting says.
    Q_UNUSED(SeparateFiles);
    const int w = Report->PageOptions()->PageW;
    const int h = Report->PageOptions()->PageH;
    const int n = PageEnd - PageStart + 1;
    // Height of the line between two pages. With pages of 1000 pixels, pages 2 to 4 and lines, the
    // picture is 3 * 1000 + 2 * 1 = 3002 high, the pages start at 0, 1001 and 2002, and the lines
    // lie at 1000 and 2001.
    const int g = SeparatorLines ? 1 : 0;
    if (PageStart < 1 || n < 1 || PageEnd > Report->PageCount())
        throw Exception(QStringLiteral("The pages %1 to %2 are not in the report, which has %3 pages.")
                            .arg(PageStart)
                            .arg(PageEnd)
                            .arg(Report->PageCount()));
    // Computed in 64 bits because a long page range could overflow an int before the limits are
    // compared. Once the checks pass, the height fits the int cast and the offsets in the loop.
    const qint64 height = qint64(n) * h + qint64(n - 1) * g;
    if (w < 1 || h < 1 || height > TPicture::maxSide || w > TPicture::maxSide
        || qint64(w) * height > TPicture::maxPixels)
        throw Exception(QStringLiteral("Pages %1 to %2 make a picture of %3 x %4 pixels, more than a picture can "
                                       "hold (%5 pixels a side). Export fewer pages at a time.")
                            .arg(PageStart)
                            .arg(PageEnd)
                            .arg(w)
                            .arg(height)
                            .arg(TPicture::maxSide));
    QImage target(w, int(height), GrayScale ? QImage::Format_RGB888 : QImage::Format_RGB32);
    target.fill(Qt::white);
    QImage page(w, h, QImage::Format_RGB32);
    for (int p = PageStart; p <= PageEnd; ++p) {
        const int k = p - PageStart;
        // What the margins clip stays white paper.
        page.fill(Qt::white);
        {
            // The inner block destroys the canvas, and so ends its drawing on page, before page is
            // copied into the target.
            TCanvas canvas(&page);
            Report->DrawPageEx(canvas, nullptr, false, p, w, h);
        }
        QPainter painter(&target);
        painter.drawImage(0, k * (h + g), page);
        if (SeparatorLines && k < n - 1)
            painter.fillRect(0, k * (h + 1) + h, w, 1, Qt::black);
        // Ended before the callback, so that no painter is active on target while foreign code
        // runs. The callback counts within the range: page 2 of pages 2 to 4 is reported as 1 of
        // 3.
        painter.end();
        if (OnAfterWritePage)
            OnAfterWritePage(Report, k + 1, n);
    }
    if (GrayScale)
        ConvertBitmapToGrayscale(target);
    // The file is written only after the last page, so an exception while drawing or in the
    // callback leaves no partial picture behind.
    SaveGraphicAsPictureType(TPicture(target), FileName, ExportTypeToPictureKind(ExpType));
}

} // namespace tabulix
