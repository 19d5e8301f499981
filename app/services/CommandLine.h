#pragma once

// The program's command line: a report, template, prepared report or
// repository folder with switches that preview, print or open it for design,
// choose printer and paper, supply the database login, SQL parameter and
// macro values and report variables. The state the switches set lives as
// long as the main window and is consumed by the preview run.

#include "platform/rtl/DateTime.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
#include <optional>

namespace tabulix {

// Lists inside one switch value are separated by these three characters.
inline constexpr char16_t CommandLineListSeparator[] = u"%#%";

// What the switches set for the main window and the preview run.
struct TCommandLineState {
    bool CloseWhenDone = false;
    bool ReadOnlyMode = false;
    // Cleared again by the preview after printing and by the preview run.
    bool Print = false;
    bool StretchPrint = false;
    // 1 simplex, 2 horizontal, 3 vertical; 0 none.
    int DuplexMode = 0;
    QString StaticPassword;
    QString PrinterName;
    QString PaperSize;
    QString PaperSource;
    // Below 1: the report's own copies.
    int Copies = 1;
    // Set only while the preview asked for on the command line runs.
    bool PreviewRunning = false;
    // The database login given on the command line; held only while the
    // command-line preview runs, and used for its first login only.
    QString LoginUserName;
    QString LoginPassword;
    bool LoginUsed = false;
    TwzSQLParams SQLParams;
    // The arguments the command line was read from (the program first); the
    // macro switches are looked up in them when the query is made.
    QStringList Arguments;
    // "/print" together with "/closewhendone": the exit status tells whether
    // the report was printed.
    bool PrintAndCloseRun = false;
    bool Printed = false;
};

// The state of the running program; reset when the main window is created.
TCommandLineState &CommandLineState();
void ResetCommandLineState();

// What one command line asks for, as parsed; not kept after it was carried
// out.
struct TParsedCommandLine {
    QString Path;
    bool Preview = false;
    bool Template = false;
    bool DataSource = false;
    bool Invalid = false;
    QString MacroNames;
    QString MacroValues;
    QString ParamNames;
    QString ParamValues;
    QString ParamTypes;
    QString VarNames;
    QString VarValues;
    // A "/printercopies=" value beyond what a job may ask for, as written.
    QString RefusedCopies;
    // Held here until the command-line preview runs.
    QString UserName;
    QString Password;
};

// The field type of a "/sqlparamtypes=" word; any other word, also an empty
// one, gives the auto-increment integer type.
TFieldType SQLParamTypeOfWord(const QString &Word);
void AddSQLParam(const QString &Name, const QString &Value, const QString &TypeWord, TwzSQLParams &Params);
void ParseSQLParams(QString Names, QString Values, QString Types, TwzSQLParams &Params,
                    const QString &Separator = QString::fromUtf16(CommandLineListSeparator));
void MergeSQLParams(TwzSQLParams &Target, const TwzSQLParams &Source);

// Whether an argument is a switch: "-" and at least one more character
// always; "/" only for the switches the program knows (absolute paths begin
// with "/" too).
bool IsCommandLineSwitch(const QString &Argument);
// "/", the name up to and including its first "=" lower-cased, the value as
// written; a switch without a value wholly lower-cased.
QString NormalizeCommandLineSwitch(const QString &Argument);

// Parses the arguments (without the program's name) into State and the run's
// request; the path is made absolute against CurrentFolder.
TParsedCommandLine ParseCommandLine(const QStringList &Arguments, TCommandLineState &State,
                                    const QString &CurrentFolder);

// What carrying out the command line does to the main window.
// How the report file named on the command line came through its loading.
enum class TReportLoadState {
    Loaded,
    // It failed, and the load's own message has named it.
    Failed,
    // It was not loaded, and nothing has said so yet.
    NotLoaded,
};

class TCommandLineHost {
public:
    virtual ~TCommandLineHost();
    // Hides the design tabs, shows Label in their place and disables the
    // "Disable Report Editing" command.
    virtual void SetReadOnlyMode(const QString &Label) = 0;
    // Makes the folder the current repository. With a report file to
    // select, the list goes to that one's row instead of its first: a
    // damaged report above it is never read.
    virtual void SetDirectory(const QString &Folder, const QString &SelectFile = QString()) = 0;
    // Opens the repository the program starts with when its command line
    // names none: the last one used.
    virtual void OpenStartingRepository() = 0;
    // Selects the report file in the report list.
    virtual bool SearchFile(const QString &FileName) = 0;
    // The report list's selection handler.
    virtual void SelectionChanged() = 0;
    virtual bool HasRepository() const = 0;
    // Shows design tab Tab (-1: the shown one) and runs the design-tab
    // change, which loads the selected report for it.
    virtual void DesignTabChange(int Tab) = 0;
    // Shows the Preview page and runs the page change, which runs the
    // preview of the selected report.
    virtual void RunPreviewPage() = 0;
    virtual void FocusSqlEditor() = 0;
    // Adds a prepared-report password to the known ones.
    virtual void AddStaticPassword(const QString &Password) = 0;
    // Whether the report file Path is the report loaded, whole.
    virtual TReportLoadState ReportLoadState(const QString &Path) const = 0;
    // Closes the main window, which ends the program.
    virtual void CloseMainWindow() = 0;
};

// Carries out a parsed command line against the main window.
void ApplyCommandLine(const TParsedCommandLine &Parsed, TCommandLineState &State, TCommandLineHost &Host);
// Parses and carries out the arguments (the first is the program); nothing
// happens without arguments. The password values are then wiped from the
// process's argument memory.
void ProcessCommandLine(const QStringList &Arguments, TCommandLineHost &Host);

// Nobody is at a display: a run with "/print" and "/closewhendone" closes
// its main window as soon as a failure has been reported.
bool UnattendedRun();
void SetUnattendedRun(bool On);
// What an unattended run writes for a question nobody can answer: its
// message, or for a dialog asked without one, which dialog it was and why
// nobody answers (no display, or a print run that asks nothing even at one).
QString UnattendedPromptText(const QString &Dialog, const QString &Message, bool AtDisplay);
// Whether the arguments (the first is the program) ask for a print that
// closes the program when done: such a run never waits for a person.
bool AsksForUnattendedPrint(const QStringList &Arguments);
// After a failure that ends the command-line run: without a display a print
// run closes the main window (the failure's message was written already).
void EndFailedCommandLineRun(TCommandLineHost &Host);
// Whether the main window's closing may be held by a question: not in a
// print-and-close run, which always ends, as nobody may be there to
// answer.
bool CloseMayBeCancelled();
// The preview reports that the command-line print succeeded.
void SetCommandLinePrinted();

// "Default printer", also in the program's language: the default printer.
bool IsDefaultPrinterName(const QString &Name);
// A print asked for with "/print /closewhendone" is still to come: nobody
// stands by to correct what it would print, so doubtful values refuse it.
bool UnattendedPrintPending();
// The copies the command-line print applies: the command line's while its
// preview runs and it gave some, else the report's.
int CommandLineCopiesOr(int ReportCopies);
// Why the pending unattended print must not go out (a printer name that no
// installed printer has, a copy count outside what a job may ask for);
// empty when it may, and always outside such a run.
QString UnattendedPrintRefusal(int ReportCopies);
// The program's exit status: a print-and-close run gives 0 only when it
// printed and the event loop ended normally, otherwise 1.
int CommandLineExitStatus(int EventLoopStatus);

// The login values of the command line for the first login of the
// command-line preview; false when there are none or they were used.
bool TakeCommandLineLogin(QString &UserName, QString &Password);

// The clock of the system values; the real one unless a test sets another.
// Returns the previous clock.
using TCommandLineClock = std::function<TDateTime()>;
TCommandLineClock SetCommandLineClock(TCommandLineClock Clock);

// The value of an SQL parameter from the command line (while its preview
// runs) or of a system parameter ("<<SYSTEM_DATE>>" ...); false for others.
bool GetSystemParamValue(const QString &Name, TFieldType &DataType, QString &Value);

// Where an SQL macro's value comes from besides the command line.
struct TSqlMacroSources {
    // The process's arguments; empty: those the command line was read
    // from, else the running program's.
    QStringList Arguments;
    // The dialect of the registered database chosen in the combo that
    // applies (the wizard's, else the data-source tab's); none when no combo
    // applies or it names no registered database.
    std::function<std::optional<TDBDrv>()> Dialect;
    // Asks for the value (title, label); false when cancelled. None: the
    // question goes through the prompt seam as an "EnterValue" request.
    std::function<bool(const QString &Title, const QString &Label, QString &Value)> AskValue;
};
bool ApplySqlMacros(const QString &Name, QString &Value, const TSqlMacroSources &Sources = {});

// The text of the new-report wizard's data-source combo while the wizard is
// open; none otherwise. The wizard sets the provider while it is shown.
using TWizardDatabaseCombo = std::function<std::optional<QString>()>;
TWizardDatabaseCombo SetWizardDatabaseCombo(TWizardDatabaseCombo Provider);
std::optional<QString> WizardDatabaseComboText();

// The value request of the prompt seam: a handler answering it gives
// IDOK (the value stays as passed) or IDCANCEL; without a handler the
// program's input dialog asks over Owner, and without one nothing is
// answered.
bool AskValueThroughSeam(const QString &Title, const QString &Label, QString &Value, QWidget *Owner = nullptr);
// The input dialog the program's window gives while it exists; it asks the
// seam first.
using TValueDialog = std::function<bool(const QString &Title, const QString &Label, QString &Value, QWidget *Owner)>;
void SetValueDialog(TValueDialog Dialog);

// The process's argument memory, so that password values can be wiped from
// what other users see of the command line.
void RememberProcessArguments(int Argc, char **Argv);
// Overwrites the values of "/password=" and "/staticpassword=" (any case,
// also with "-") with asterisks; returns how many were wiped.
int WipeSecretArguments(int Argc, char **Argv);
int WipeSecretArguments();

} // namespace tabulix
