#pragma once

// Exports a report to PDF while it is formatted. Each page goes to the export
// as soon as formatting has finished it, through the page file: a thread of
// the export's own reads it there and draws it while the next pages are
// formatted, worker threads pack its content, and the packed contents wait
// with the page's links in a spool file until the formatting has ended,
// since the document's header names every font and picture before the
// first page. Memory holds the pages in flight only, however many links
// the pages have. The file
// is byte for byte the one that formatting first and exporting afterwards
// writes. A report that needs a second pass, texts beyond the ANSI code
// page, or pictures that do not come out as its pages drew them is exported
// that way instead, once it is formatted.
//
// Use: make it for the report, Attach, format the report (FormatPages),
// then Finish; dropping it stops the export's thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tabulix {

class TWZReport;
class TwzReportExportPdf;

class TwzReportPdfPipeline {
public:
    // Make gives an export of the whole report, set up (file, title...);
    // it is asked once for the pages drawn during formatting and once more
    // when the report is exported the usual way.
    using TMakeExport = std::function<std::unique_ptr<TwzReportExportPdf>()>;
    TwzReportPdfPipeline(TWZReport &Report, TMakeExport Make);
    ~TwzReportPdfPipeline();
    TwzReportPdfPipeline(const TwzReportPdfPipeline &) = delete;
    TwzReportPdfPipeline &operator=(const TwzReportPdfPipeline &) = delete;

    // Starts the export's thread and takes the report's pages as they are
    // formatted (the report's OnPageFormatted), until Finish.
    void Attach();
    // After the report was formatted: writes the document. True when it
    // was written, false when the report has no pages. Failures raise as
    // the export raises them, and then the target file stays as it was.
    bool Finish();
    // Whether Finish wrote the pages drawn while the report was formatted,
    // rather than exporting it afterwards.
    bool Overlapped() const { return FOverlapped; }
    // The warnings of the export Finish ran.
    const QStringList &Warnings() const { return FWarnings; }

private:
    struct TState;
    bool FinishOverlapped();
    TWZReport &FReport;
    TMakeExport FMake;
    std::unique_ptr<TState> FState;
    bool FOverlapped = false;
    QStringList FWarnings;
};

} // namespace tabulix
