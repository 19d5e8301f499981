#pragma once

// The entry points of report export: the export types with their file
// extensions and names, ExportReport, which runs the exporter of a document
// type (or saves the formatted pages as a prepared report), and
// ExportReportToImage, which draws a page range into one tall picture.

#include "platform/rtl/Exceptions.h"
#include "wzreport/export/wzReportExport.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tabulix {

class TWZReport;

enum TwzReportExportType {
    retNone,
    retStt,
    retPdf,
    retXlsx,
    retHtml,
    retXls,
    RetText,
    retBmp,
    retPng,
    retJpeg,
    retGif,
    retEmf
};

// The extension of prepared reports, with its dot.
inline const QString PreparedReportExt = QStringLiteral(".stt");

QString ExportTypeToExt(TwzReportExportType ExpType, bool WithDot);
QString ExportTypeToName(TwzReportExportType ExpType);
TwzReportExportType NameToExportType(const QString &Name);
// The picture kind of the shared picture saver: 2 PNG, 3 JPEG, 4 GIF, 5
// enhanced metafile, 1 bitmap.
int ExportTypeToPictureKind(TwzReportExportType ExpType);

// The exporter of a document type, set up with these options (picture
// types raise: their pages are drawn instead).
std::unique_ptr<TwzReportExport> CreateReportExport(TWZReport *Report, const QString &FileName,
                                                    TwzReportExportType ExpType, bool SeparatePages, int HorzCellDiff,
                                                    int VertCellDiff, const QString &DocTitle, const QString &Author,
                                                    QChar TextSeparator, const QString &LineSeparator,
                                                    const QString &Encoding, int PageStart, int PageEnd,
                                                    bool SuppressBlankRows, bool SuppressBlankCols,
                                                    const TReportExportAfterWritePageEvent &OnAfterWritePage,
                                                    const QString &TargetImageType, const QString &HtmlLayout);
// The error of an export that found no pages to write into FileName.
Exception NoPagesToExport(const QString &FileName);

// Exports the formatted pages; returns the export's warnings. Failures
// raise, a report without pages too; the file is then left as it was.
QStringList ExportReport(TWZReport *Report, const QString &FileName, TwzReportExportType ExpType, bool SeparatePages,
                         int HorzCellDiff, int VertCellDiff, const QString &DocTitle, const QString &Author,
                         QChar TextSeparator, const QString &LineSeparator, const QString &Encoding, int PageStart,
                         int PageEnd, bool SuppressBlankRows, bool SuppressBlankCols,
                         const TReportExportAfterWritePageEvent &OnAfterWritePage, const QString &TargetImageType,
                         const QString &HtmlLayout);

void ExportReportToImage(TWZReport *Report, const QString &FileName, TwzReportExportType ExpType, bool SeparateFiles,
                         bool SeparatorLines, bool GrayScale, int PageStart, int PageEnd,
                         const TReportExportAfterWritePageEvent &OnAfterWritePage);

} // namespace tabulix
