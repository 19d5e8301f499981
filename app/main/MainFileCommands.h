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

class MainFileCommands {
public:
    struct THost {
        // The window the questions belong to.
        QWidget *Window = nullptr;
        TWZOpenDialog *OpenDlg = nullptr;
        TWZSaveDialog *SaveDlg = nullptr;
        // The registered databases, whose stored passwords can be erased.
        TDBConnectionInfoList *Databases = nullptr;
        std::function<TWZReport *()> Report;
        std::function<TwzReportRepository *()> Repository;
        // The selected row's descriptor (null for none), and its file with
        // the folder before it.
        std::function<TwzReportDescr *()> SelectedDescr;
        std::function<QString()> SelectedFileName;
        // The editing guard: true when editing is allowed, else the message.
        std::function<bool()> CheckEditingAllowed;
        // The tool buttons that do not fit are put back.
        std::function<void()> HideToolbarOverflow;
        // The template text tab is shown and may be edited: its text is
        // checked and taken before saving. Checking it: ErrLine the failing
        // line (-1 unknown).
        std::function<bool()> TemplateTextShown;
        std::function<bool(int &ErrLine)> CheckTemplateText;
        // The template text's editor; it or the SQL editor shown, ready for
        // its error line.
        std::function<TwzSynEdit *()> TemplateEditor;
        std::function<TwzSynEdit *()> ShowTemplateEditor;
        std::function<TwzSynEdit *(TwzReportDataOptions *Options)> ShowDataSourceEditor;
        // The report's data is open.
        std::function<bool()> DataOpen;
        // The keys held down now, and the test of a changed data source.
        std::function<Qt::KeyboardModifiers()> HeldModifiers;
        std::function<bool(TwzReportDataOptions *Options, int &ErrCol, int &ErrLine)> TestDataSource;
        // The editors and combos hold nothing unsaved.
        std::function<void()> MarkEditorsSaved;
        // The report list drawn again, or read again from its repository.
        std::function<void()> RefreshGrid;
        std::function<bool(bool Rescan)> RefreshRepository;
        // What follows a changed or newly placed report.
        std::function<void()> ReportChanged;
        std::function<void()> ReportColumnsChanged;
        // A saved copy is shown: its folder becomes the repository and its
        // file the selected row.
        std::function<void(const QString &Folder, const QString &FileName)> ShowSavedCopy;
        // Selects a file of the folder in the list.
        std::function<bool(const QString &FileName)> SearchFile;
        std::function<void()> CloseData;
    };
    MainFileCommands(TMainSettings &settings, MainCommands &commands, MainEditors &editors, THost host);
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
    THost m_host;
    // The template of a database repository's report handed to the mail
    // client; kept until the next mail.
    std::unique_ptr<QTemporaryFile> m_mailFile;
};

} // namespace tabulix
