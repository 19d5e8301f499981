#pragma once

// A plain host for preview windows made without a main window: a run flag
// and warnings of its own, the program's command line, and a count of what
// the window asked of it.

#include "app/preview/PreviewHost.h"
#include "app/services/CommandLine.h"

namespace tabulix::test {

class TPreviewTestHost : public TPreviewHost {
public:
    bool &RunFlag() override { return Running; }
    TWarningDescrs &ReportWarnings() override { return Warnings; }
    TCommandLineState &CommandLine() override { return CommandLineState(); }
    QString UnattendedPrintRefusal(int reportCopies) override
    {
        return ::tabulix::UnattendedPrintRefusal(reportCopies);
    }
    void ApplyPrinterOptions() override { ++PrinterOptionsApplied; }
    void CloseHost() override { ++HostCloses; }
    QWidget *HostWindow() const override { return Window; }
    const TwzReportRepository *Repository() const override { return Repo; }
    void RefreshRepository() override { ++Refreshes; }
    QList<QImage> ExportTypeImages() const override { return Images; }
    bool CloseReportData(TWZReport *) override
    {
        ++DataCloseRequests;
        return false;
    }

    bool Running = false;
    TWarningDescrs Warnings;
    QWidget *Window = nullptr;
    const TwzReportRepository *Repo = nullptr;
    QList<QImage> Images;
    int PrinterOptionsApplied = 0;
    int HostCloses = 0;
    int Refreshes = 0;
    int DataCloseRequests = 0;
};

} // namespace tabulix::test
