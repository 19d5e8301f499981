#pragma once

// The main window's commands that store the selected report: Save, Save As,
// Rename, Duplicate and Email, the question before a changed report is left,
// the backup copy and the stored database passwords. The window gives it the
// report, the selected row and its repository, its file dialogs and the
// steps of its own that show an error in an editor or follow a saved report.

#include <QString>

#include <functional>
#include <memory>

class QTemporaryFile;
class QWidget;

namespace tabulix {

class MainCommands;
class MainEditors;
class TDBConnectionInfoList;
class TWZOpenDialog;
class TWZReport;
class TWZSaveDialog;
class TwzReportDataOptions;
class TwzReportRepository;
class TwzSynEdit;
struct TMainSettings;
struct TwzReportDescr;

// What the report file commands need of the window: the selected report,
// its row and repository, and the steps of the list after a file changed.
class IReportFileWindow {
public:
    // The report of the selected row, and the repository shown.
    virtual TWZReport *Report() const = 0;
    virtual TwzReportRepository *ShownRepository() = 0;
    // The selected row's descriptor (null for none), and its file with the
    // folder before it.
    virtual TwzReportDescr *SelectedDescr() = 0;
    virtual QString SelectedFileName() = 0;
    // The editing guard: true when editing is allowed, else the message.
    virtual bool AllowEditing() = 0;
    // The tool buttons that do not fit are put back.
    virtual void HideToolbarOverflow() = 0;
    // The report's data is closed before its file goes.
    virtual void CloseData() = 0;
    // The report list drawn again, or read again from its repository.
    virtual void RefreshList() = 0;
    virtual void RereadList() = 0;
    // What follows a changed or newly placed report.
    virtual void ReportChanged() = 0;
    virtual void ReportColumnsChanged() = 0;
    // A saved copy is shown: its folder becomes the repository and its
    // file the selected row.
    virtual void ShowSavedCopy(const QString &Folder, const QString &FileName) = 0;
    // Selects a file of the folder in the list.
    virtual bool SelectFile(const QString &FileName) = 0;

protected:
    ~IReportFileWindow() = default;
};

// What saving asks of the design tabs and the report's data: the template
// text checked and taken, a changed data source tested, the editor of an
// error shown, the editors marked saved.
class ISaveChecks {
public:
    // The template text tab is shown and may be edited: its text is
    // checked and taken before saving. Checking it: ErrLine the failing
    // line (-1 unknown).
    virtual bool TemplateTextShown() = 0;
    virtual bool TemplateTextValid(int &ErrLine) = 0;
    // The template text's editor; it or the SQL editor shown, ready for
    // its error line.
    virtual TwzSynEdit *TemplateEditor() = 0;
    virtual TwzSynEdit *ShowTemplateEditor() = 0;
    virtual TwzSynEdit *ShowDataSourceEditor(TwzReportDataOptions *Options) = 0;
    // The report's data is open.
    virtual bool DataOpen() = 0;
    // The keys held down now, and the test of a changed data source.
    virtual Qt::KeyboardModifiers KeysHeld() = 0;
    virtual bool TestDataSource(TwzReportDataOptions *Options, int &ErrCol, int &ErrLine) = 0;
    // The editors and combos hold nothing unsaved.
    virtual void MarkEditorsSaved() = 0;

protected:
    ~ISaveChecks() = default;
};

class MainFileCommands {
public:
    struct THost {
        // The window the questions belong to.
        QWidget *Window = nullptr;
        TWZOpenDialog *OpenDlg = nullptr;
        TWZSaveDialog *SaveDlg = nullptr;
        // The registered databases, whose stored passwords can be erased.
        TDBConnectionInfoList *Databases = nullptr;
    };
    MainFileCommands(TMainSettings &settings, MainCommands &commands, MainEditors &editors, IReportFileWindow &window,
                     ISaveChecks &checks, THost host);
    ~MainFileCommands();

    // Save and Save As as the designer asks for them, and the erasing of the
    // stored passwords as the registered lists ask for it; each behind the
    // editing guard.
    void SaveRepBtnClick();
    void NSaveAsClick();
    void NClearPswClick();

    // Saves the selected report (under FileName, or the row's file when
    // empty) after checking the template text and testing a changed data
    // source; false when nothing was saved for a reason the user must see.
    bool SaveReport(const QString &FileName, bool HoldCaret);
    // Offers a changed template for saving; false when the user cancelled.
    bool CheckReportToSave(bool CanCancel);
    // The backup of a template file: ".~" and the old extension, cut so that
    // the new extension has at most six characters with its full stop.
    static QString BackupFileName(const QString &FileName);
    // Stores a report through a repository; a test may put a failing writer
    // here.
    std::function<bool(TwzReportRepository &, const TwzReportDescr &, const QString &, TWZReport &)> ReportWriter;

private:
    // Writes the backup copy and stores R through the current repository.
    void SaveReportEx(TWZReport *R, const QString &FileName);
    // The report and the editors hold nothing unsaved.
    void MarkReportSaved();
    void NRenameClick();
    void NDuplicateClick();
    void NEmailClick();
    // Erases every stored database password: the settings' "Databases"
    // group and the password of each registered database.
    void ClearSavedDatabasePasswords();

    TMainSettings &m_settings;
    MainEditors &m_editors;
    IReportFileWindow &m_window;
    ISaveChecks &m_checks;
    THost m_host;
    // The template of a database repository's report handed to the mail
    // client; kept until the next mail.
    std::unique_ptr<QTemporaryFile> m_mailFile;
};

} // namespace tabulix
