/*
 * Adapter that lets the command-line code work through the TCommandLineHost interface without
 * knowing the form behind it. Calls are forwarded to the form, and the few answers are read from
 * it at the time of the call.
 */
#pragma once

// The main window as the command line drives it.

#include "app/services/CommandLine.h"

namespace tabulix {

class TForm1;

class TMainWindowCommandLineHost : public TCommandLineHost {
public:
    explicit TMainWindowCommandLineHost(TForm1 &Form);

    void SetReadOnlyMode(const QString &Label) override;
    void SetDirectory(const QString &Folder, const QString &SelectFile = QString()) override;
    void OpenStartingRepository() override;
    bool SearchFile(const QString &FileName) override;
    void SelectionChanged() override;
    bool HasRepository() const override;
    void DesignTabChange(int Tab) override;
    void RunPreviewPage() override;
    void FocusSqlEditor() override;
    void AddStaticPassword(const QString &Password) override;
    TReportLoadState ReportLoadState(const QString &Path) const override;
    void CloseMainWindow() override;

private:
    // Not owned; the form must outlive this host.
    TForm1 &m_form;
};

} // namespace tabulix
