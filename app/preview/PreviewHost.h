#pragma once

// What the preview window is given by the window that opens it: the cancel
// flag of the run, the warnings of the formatting, the command line's print,
// the repository listed beside it and the few things it asks of its owner.
// The main window gives one; tests give a plain one.

#include "wzreport/engine/wzReport.h"

#include <QImage>
#include <QList>
#include <QString>

class QWidget;

namespace tabulix {

struct TCommandLineState;
class TwzReportRepository;

class TPreviewHost {
public:
    virtual ~TPreviewHost() = default;

    // True while a preview formats or prints; clearing it stops the run at
    // the next page.
    virtual bool &RunFlag() = 0;
    // The warnings of the last formatting, filled by the host's check.
    virtual TWarningDescrs &ReportWarnings() = 0;

    // What the command line asked for; the preview takes its print once
    // the report is formatted and clears it.
    virtual TCommandLineState &CommandLine() = 0;
    // Why the command line's unattended print must not go out; empty when
    // it may.
    virtual QString UnattendedPrintRefusal(int reportCopies) = 0;
    // Puts the printer, copies, duplex and paper source of the report and
    // the command line in place before the command line's print.
    virtual void ApplyPrinterOptions() = 0;
    // The command line's print asked to close when done.
    virtual void CloseHost() = 0;

    // The window on whose monitor the first separate preview opens; null
    // when there is none.
    virtual QWidget *HostWindow() const = 0;
    // The repository listed beside the preview; null when there is none.
    virtual const TwzReportRepository *Repository() const = 0;
    // Rereads the repository's list: a prepared report was saved into its
    // folder.
    virtual void RefreshRepository() = 0;
    // The pictures of the export types for the export options dialog; empty
    // for none.
    virtual QList<QImage> ExportTypeImages() const = 0;
    // Closes the report's data once it is formatted; false when the host
    // does not hold that data, and the preview closes the dataset itself.
    virtual bool CloseReportData(TWZReport *report) = 0;
};

} // namespace tabulix
