#pragma once

// The main window's preview: the host the preview window is given (the
// main window's run flag, warnings, repository and command line), the one
// preview window it creates, shows and frees, and the preview run itself.

#include "app/preview/PreviewHost.h"
#include "wzreport/export/wzReportExportTypes.h"

#include <QList>
#include <QPointer>
#include <QString>

namespace tabulix {

class TForm1;
class TPreviewFrm;

class TMainPreview final : public TPreviewHost {
public:
    explicit TMainPreview(TForm1 &main);
    // Frees the windows it made that still exist: they must not outlive
    // their host.
    ~TMainPreview() override;
    TMainPreview(const TMainPreview &) = delete;
    TMainPreview &operator=(const TMainPreview &) = delete;

    // Formats the main window's report into the preview (see
    // TForm1::RunPreview).
    void Run(TwzReportExportType ExpType, const QString &ExpFileName);
    // Ends an integrated preview and goes back to the Design page.
    void Close();

    // Makes the window over the main window's report: inside its preview
    // panel when integrated, else as a separate window; the report-builder
    // button enabled as asked, the print caption as the print button's
    // hint, the export to run after formatting.
    // The window made before is freed first.
    bool CreateWindow(bool integrated, bool builderEnabled, const QString &printCaption, TwzReportExportType expType,
                      const QString &expFileName);

    // The host of the windows.
    bool &RunFlag() override;
    TWarningDescrs &ReportWarnings() override;
    TCommandLineState &CommandLine() override;
    QString UnattendedPrintRefusal(int reportCopies) override;
    void ApplyPrinterOptions() override;
    void CloseHost() override;
    QWidget *HostWindow() const override;
    const TwzReportRepository *Repository() const override;
    void RefreshRepository() override;
    QList<QImage> ExportTypeImages() const override;
    bool CloseReportData(TWZReport *report) override;

private:
    // Formats the report in the preview made out of sight and exports it;
    // the progress shows on the Export page. Frees the preview afterwards.
    void ExportOutOfSight();

    TForm1 &m_main;
    // A preview run is under way (its data opening or its formatting).
    bool m_running = false;
    // Every window made, released ones included until they are gone.
    QList<QPointer<TPreviewFrm>> m_made;
};

// The main window's preview operations behind its seams. Create is
// TMainPreview::CreateWindow of the main window's preview. Execute, on the
// current preview window: integrated, shows and focuses it and formats the
// report, true when the formatting ran to its end; separate, shows it
// modally, true when it was left asking for the report builder. Free hides
// the current window and frees it (once a running formatting has returned).
bool CreateMainPreview(TForm1 &main, bool integrated, bool builderEnabled, const QString &printCaption,
                       TwzReportExportType expType, const QString &expFileName);
bool ExecuteMainPreview();
void FreeMainPreview();

} // namespace tabulix
