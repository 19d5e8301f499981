#pragma once

// Printing a formatted report as its own PDF document: where the process
// printer takes PDF (a file, or a queue that takes it), the pages are
// written by the report's PDF export onto the printer's paper, at the place
// and within the printable area the printer would draw them, and the
// document goes to the queue as one job.

#include <functional>

namespace tabulix {

class TWZReport;
class TwzReportExportPdf;

// Progress after each page: pages done, pages in the range. It may raise
// EAbort to stop the job.
using TReportPrintProgress = std::function<void(int aPagesDone, int aPageCount)>;

// Prints pages First to Last of a formatted report through the process
// printer, which must take PDF (TPrinter::TakesPdf), as one job titled by
// the printer's Title. True when the job was handed over; false when it was
// stopped (the printer reads Aborted) or the range holds no page. Other
// failures stop the job and raise.
bool PrintReportAsPdf(TWZReport &Report, int First, int Last, const TReportPrintProgress &Progress = {});

// Sets up a PDF export of the report as PrintReportAsPdf sets it up: the
// printer's Title, the report's pages placed on the printer's paper. Used
// to write the job while the report is formatted.
void SetUpPrinterPdfExport(TwzReportExportPdf &Export, TWZReport &Report);
// Sends a PDF document written so to the process printer as one job (the
// file is moved into the job). Failures stop the job and raise.
bool PrintPdfDocument(const QString &File);

} // namespace tabulix
