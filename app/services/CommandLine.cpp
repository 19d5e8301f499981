/*
 * Turns the program's arguments into a run: opening a report or folder, previewing or printing it,
 * and answering for logins, query parameters and macros meanwhile. ProcessCommandLine parses the
 * words, blanks passwords in the process's argument memory, then lets ApplyCommandLine drive the
 * window through TCommandLineHost. Facts that later callers need live in the one TCommandLineState
 * behind CommandLineState(); the rest travels in TParsedCommandLine. Command-line parameters,
 * macros, login and copy count are handed out just while PreviewRunning is set. A print-and-close
 * run must end by itself, so its failures go through EndFailedCommandLineRun and its exit status
 * depends on Printed.
 */
#include "app/services/CommandLine.h"

#include "app/services/myutils.h"
#include "platform/graphics/Printer.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzPrinterUtils.h"
#include "wzreport/engine/wzReportHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>
#include <strings.h>
#include <utility>

namespace tabulix {

namespace {

// Used to split the variable and macro lists. separatorCount spells the separator out as bytes, so
// a change to one needs the same change to the other.
const QString separator()
{
    return QString::fromUtf16(CommandLineListSeparator);
}

// An empty function means the real time. The accessor returns a reference so that
// SetCommandLineClock can exchange the value in place.
TCommandLineClock &clock()
{
    static TCommandLineClock value;
    return value;
}

// Callers that need several parts of one moment take this once and derive the parts from it, so
// that date and time cannot fall on different sides of midnight.
TDateTime currentTime()
{
    return clock() ? clock()() : Now();
}

// Kept apart from TCommandLineState, so ResetCommandLineState leaves it as it was set.
bool &unattended()
{
    static bool value = false;
    return value;
}

// Borrowed from the caller of RememberProcessArguments. The strings are neither copied nor freed
// here, so they must stay valid and writable until they have been wiped.
struct TProcessArguments {
    int argc = 0;
    char **argv = nullptr;
};

// Starts with a count of 0 and a null array, which makes the wiping a no-op until the arguments
// have been remembered.
TProcessArguments &processArguments()
{
    static TProcessArguments value;
    return value;
}

// Switches without a value, compared exactly.
const QStringList &plainSwitches()
{
    // Spelled in lower case with a leading slash, because they are compared with normalized text.
    // A name added here also needs a branch in ParseCommandLine, or it ends up there as invalid.
    static const QStringList names{
        QStringLiteral("/closewhendone"),
        QStringLiteral("/readonly"),
        QStringLiteral("/p"),
        QStringLiteral("/preview"),
        QStringLiteral("/print"),
        QStringLiteral("/ds"),
        QStringLiteral("/t"),
        QStringLiteral("/template"),
        QStringLiteral("/stretchprint"),
    };
    return names;
}

// Switches with a value, compared by their beginning.
const QStringList &valueSwitches()
{
    // Each entry keeps its '=', since IsCommandLineSwitch looks up the text up to and including
    // that sign, and ParseCommandLine takes a name ending in '=' as a prefix.
    static const QStringList names{
        QStringLiteral("/duplexmode="),     QStringLiteral("/staticpassword="), QStringLiteral("/printername="),
        QStringLiteral("/papersize="),      QStringLiteral("/papersource="),    QStringLiteral("/printercopies="),
        QStringLiteral("/username="),       QStringLiteral("/password="),       QStringLiteral("/sqlparamnames="),
        QStringLiteral("/sqlparamtypes="),  QStringLiteral("/sqlmacronames="),  QStringLiteral("/varnames="),
        QStringLiteral("/sqlparamvalues="), QStringLiteral("/sqlmacrovalues="), QStringLiteral("/varvalues="),
        QStringLiteral("/changedb="),
    };
    return names;
}

// Stands outside the two lists because the macro's name follows directly: "/querymacro_year=[5]"
// has no fixed part that ends in '='.
const QString macroSwitchPrefix()
{
    return QStringLiteral("/querymacro_");
}

// How many list separators a text holds, counted in the ANSI code page as
// the lists were always counted.
int separatorCount(const QString &Text)
{
    // Lists are compared by separators, not by entries: "a%#%b%#%c" counts 2 and stands for three
    // entries, while a single entry and an empty text both count 0. Where empty must differ from
    // one entry, the caller has to check for it.
    return CountSubstringsAnsi(TEncoding::ANSI()->GetBytes(Text), QByteArrayLiteral("%#%"));
}

QString quoted(const QString &Text)
{
    return QLatin1Char('"') + Text + QLatin1Char('"');
}

// The extension with its dot, lower-cased; empty for none.
QString extensionOf(const QString &Path)
{
    // Only the last suffix counts: "Sales.old.DTT" gives ".dtt". The lower case lets callers
    // compare with literals.
    const QString suffix = QFileInfo(Path).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toLower();
}

// The upper-case name that the variable check compares.
QString variableKey(const QString &Name)
{
    // The prefix is removed after upper-casing, so "variables.Total" and " total " both give
    // "TOTAL".
    QString key = Name.trimmed().toUpper();
    if (key.startsWith(QLatin1String("VARIABLES.")))
        key = key.mid(10);
    return key;
}

} // namespace

// One state for the whole process. Several functions below read it directly rather than taking it
// as a parameter, so a separate state passed to ApplyCommandLine would not be seen by them.
TCommandLineState &CommandLineState()
{
    static TCommandLineState state;
    return state;
}

// Assigns a fresh state, so references already taken from CommandLineState() stay valid and see
// the defaults.
void ResetCommandLineState()
{
    CommandLineState() = TCommandLineState();
}

// --- SQL parameters ----------------------------------------------------------

TFieldType SQLParamTypeOfWord(const QString &Word)
{
    // The words accepted in the parameter types list. Case is ignored, but surrounding blanks are
    // not; ParseSQLParams trims each word beforehand.
    static const QList<std::pair<QString, TFieldType>> types{
        {QStringLiteral("string"), ftString},     {QStringLiteral("smallint"), ftSmallint},
        {QStringLiteral("integer"), ftInteger},   {QStringLiteral("word"), ftWord},
        {QStringLiteral("boolean"), ftBoolean},   {QStringLiteral("float"), ftFloat},
        {QStringLiteral("currency"), ftCurrency}, {QStringLiteral("date"), ftDate},
        {QStringLiteral("time"), ftTime},         {QStringLiteral("datetime"), ftDateTime},
    };
    const QString word = Word.toLower();
    for (const auto &[name, type] : types)
        if (name == word)
            return type;
    // An unknown or empty word gives this type rather than an error, so callers cannot tell a
    // misspelled type from the result alone.
    return ftAutoInc;
}

// Index is the position in the list, taken before appending: the first parameter gets 0. The exact
// text NULL, in upper case, marks the value as null, yet the text also stays in Value. No prompt
// is asked for, since the value is already given.
void AddSQLParam(const QString &Name, const QString &Value, const QString &TypeWord, TwzSQLParams &Params)
{
    TwzSQLParam param;
    param.Name = Name;
    param.Index = qint32(Params.size());
    param.Datatype = SQLParamTypeOfWord(TypeWord);
    param.Value = Value;
    param.IsNull = Value == QLatin1String("NULL");
    param.ValuePrompt = false;
    Params.append(param);
}

// Walks the three lists in step, driven by the names. With ";" as separator, names "a;b", values
// "1;2" and types "integer;string" give a=1 as integer and b=2 as string. Texts are taken by value
// because they are eaten from the front. Params is cleared first, so empty names leave an empty
// list.
void ParseSQLParams(QString Names, QString Values, QString Types, TwzSQLParams &Params, const QString &Separator)
{
    Params.clear();
    if (Names.isEmpty())
        return;
    // The part before the first separator, removed with it from the text.
    const auto take = [&Separator](QString &Text) {
        const qsizetype at = Text.indexOf(Separator);
        // The last part has no separator after it. Clearing the text makes later calls return
        // empty parts, so a list that is shorter than the names yields empty values or types.
        if (at < 0) {
            const QString part = Text;
            Text.clear();
            return part;
        }
        const QString part = Text.left(at);
        Text.remove(0, at + Separator.size());
        return part;
    };
    while (!Names.isEmpty() && Names.contains(Separator)) {
        const QString name = take(Names);
        const QString value = take(Values);
        const QString type = take(Types).trimmed();
        AddSQLParam(name, value, type, Params);
    }
    // The last name, or the only one, takes whatever is left of the values and types. Matching
    // list lengths are checked separately, in listsValid.
    AddSQLParam(Names, Values, Types.trimmed(), Params);
}

// Source overrides by name; parameters it alone holds are not added, and Target's order and
// indexes stay. With duplicate names in Source the last one wins, because the inner loop runs on
// after a match.
void MergeSQLParams(TwzSQLParams &Target, const TwzSQLParams &Source)
{
    for (TwzSQLParam &target : Target) {
        for (const TwzSQLParam &source : Source) {
            if (target.Name.compare(source.Name, Qt::CaseInsensitive) != 0)
                continue;
            target.Value = source.Value;
            target.Datatype = source.Datatype;
            target.IsNull = source.Value == QLatin1String("NULL");
        }
    }
}

// --- parsing -----------------------------------------------------------------

QString NormalizeCommandLineSwitch(const QString &Argument)
{
    // The first character is replaced whatever it is, so call this just for texts known or
    // suspected to be switches. "-PrinterName=Office" becomes "/printername=Office".
    QString text = QLatin1Char('/') + Argument.mid(1);
    const qsizetype equals = text.indexOf(u'=');
    // Only the name is lower-cased; passwords, printer names and values must keep their case. The
    // '=' has to follow at least one character of a name, hence 2: in "/=X" it is at 1 and the
    // whole text is lower-cased.
    if (equals >= 2)
        return text.left(equals + 1).toLower() + text.mid(equals + 1);
    return text.toLower();
}

// Decides between switch and part of a path. A leading '-' is enough, so an unknown "-abc" is
// reported as invalid. A leading '/' may also begin an absolute path, so it counts just for known
// names: "/readonly" is a switch, "/home/me/a.dtt" a path.
bool IsCommandLineSwitch(const QString &Argument)
{
    // A lone "-" or "/" has no name and is left to the path.
    if (Argument.size() < 2)
        return false;
    if (Argument.startsWith(u'-'))
        return true;
    if (!Argument.startsWith(u'/'))
        return false;
    const QString normal = NormalizeCommandLineSwitch(Argument);
    if (normal.startsWith(macroSwitchPrefix()))
        return true;
    const qsizetype equals = normal.indexOf(u'=');
    if (equals < 0)
        return plainSwitches().contains(normal);
    return valueSwitches().contains(normal.left(equals + 1));
}

// Stores what later callers need in State and returns the rest. State is not reset, so earlier
// contents matter: duplex mode, static password and copies are taken just while they hold their
// starting value, whereas for the other value switches the last one wins.
TParsedCommandLine ParseCommandLine(const QStringList &Arguments, TCommandLineState &State,
                                    const QString &CurrentFolder)
{
    TParsedCommandLine parsed;
    QStringList words;
    for (const QString &argument : Arguments) {
        if (!IsCommandLineSwitch(argument)) {
            words << argument;
            continue;
        }
        const QString normal = NormalizeCommandLineSwitch(argument);
        const auto valueOf = [&normal](const QString &name) { return normal.mid(name.size()); };
        // A name ending in '=' matches as a prefix, any other must match whole, so "/printername="
        // is not mistaken for "/print" nor the reverse.
        const auto is = [&normal](const QString &name) {
            return name.endsWith(u'=') ? normal.startsWith(name) : normal == name;
        };
        if (is(QStringLiteral("/closewhendone"))) {
            State.CloseWhenDone = true;
        } else if (is(QStringLiteral("/readonly"))) {
            State.ReadOnlyMode = true;
        } else if (is(QStringLiteral("/p")) || is(QStringLiteral("/preview"))) {
            parsed.Preview = true;
        } else if (is(QStringLiteral("/print"))) {
            // Printing goes through the preview page, so asking for a print implies a preview.
            parsed.Preview = true;
            State.Print = true;
        } else if (is(QStringLiteral("/ds"))) {
            parsed.DataSource = true;
        } else if (is(QStringLiteral("/t")) || is(QStringLiteral("/template"))) {
            parsed.Template = true;
        } else if (is(QStringLiteral("/stretchprint"))) {
            State.StretchPrint = true;
        } else if (is(QStringLiteral("/duplexmode="))) {
            // The first recognized word wins. An unrecognized one leaves 0, so a later switch can
            // still set the mode.
            if (State.DuplexMode == 0) {
                const QString value = valueOf(QStringLiteral("/duplexmode="));
                if (value == QLatin1String("simplex"))
                    State.DuplexMode = 1;
                else if (value == QLatin1String("horz") || value == QLatin1String("horizontal"))
                    State.DuplexMode = 2;
                else if (value == QLatin1String("vert") || value == QLatin1String("vertical"))
                    State.DuplexMode = 3;
            }
        } else if (is(QStringLiteral("/staticpassword="))) {
            if (State.StaticPassword.isEmpty())
                State.StaticPassword = valueOf(QStringLiteral("/staticpassword="));
        } else if (is(QStringLiteral("/printername="))) {
            State.PrinterName = valueOf(QStringLiteral("/printername="));
        } else if (is(QStringLiteral("/papersize="))) {
            State.PaperSize = valueOf(QStringLiteral("/papersize="));
        } else if (is(QStringLiteral("/papersource="))) {
            State.PaperSource = valueOf(QStringLiteral("/papersource="));
        } else if (is(QStringLiteral("/printercopies="))) {
            // A count other than 1 closes the matter: after "/printercopies=3" a second switch is
            // ignored. Zero means that the report's own count applies, see CommandLineCopiesOr.
            if (State.Copies == 1) {
                // A value that is no whole number counts as one below 1: the
                // report's own copies. A count beyond what a job may ask for
                // is refused when the command line is carried out.
                static const QRegularExpression count(QStringLiteral("^\\+?\\d+$"));
                const QString text = valueOf(QStringLiteral("/printercopies=")).trimmed();
                bool ok = false;
                const qlonglong copies = text.toLongLong(&ok);
                // The pattern separates numbers too large for 64 bits from text that is no number,
                // as both fail to convert. "abc" and "-2" do not match and give 0 copies; a string
                // of thirty nines matches, fails to convert and is refused. The upper bound also
                // keeps the cast to int below in range.
                if (count.match(text).hasMatch() && (!ok || copies > MaxPrinterCopies)) {
                    parsed.RefusedCopies = text;
                    State.Copies = 0;
                } else {
                    State.Copies = ok && copies >= 1 ? int(copies) : 0;
                }
            }
        } else if (is(QStringLiteral("/username="))) {
            parsed.UserName = valueOf(QStringLiteral("/username="));
        } else if (is(QStringLiteral("/password="))) {
            parsed.Password = valueOf(QStringLiteral("/password="));
        } else if (is(QStringLiteral("/sqlparamnames="))) {
            parsed.ParamNames = valueOf(QStringLiteral("/sqlparamnames=")).trimmed();
        } else if (is(QStringLiteral("/sqlparamtypes="))) {
            parsed.ParamTypes = valueOf(QStringLiteral("/sqlparamtypes=")).trimmed();
        } else if (is(QStringLiteral("/sqlmacronames="))) {
            parsed.MacroNames = valueOf(QStringLiteral("/sqlmacronames=")).trimmed();
        } else if (is(QStringLiteral("/varnames="))) {
            parsed.VarNames = valueOf(QStringLiteral("/varnames=")).trimmed();
        } else if (is(QStringLiteral("/sqlparamvalues="))) {
            parsed.ParamValues = valueOf(QStringLiteral("/sqlparamvalues="));
        } else if (is(QStringLiteral("/sqlmacrovalues="))) {
            parsed.MacroValues = valueOf(QStringLiteral("/sqlmacrovalues="));
        } else if (is(QStringLiteral("/varvalues="))) {
            parsed.VarValues = valueOf(QStringLiteral("/varvalues="));
        } else if (is(QStringLiteral("/changedb=")) || normal.startsWith(macroSwitchPrefix())) {
            // Accepted; the macro switches are read when the query is made.
        } else {
            parsed.Invalid = true;
        }
    }
    // Words that are no switches are joined again with single blanks, so an unquoted path such as
    // My Report.dtt, arriving as two arguments, still names one file. Without any words the path
    // becomes CurrentFolder.
    const QString path = words.join(QLatin1Char(' ')).trimmed();
    parsed.Path = QDir::cleanPath(QDir(CurrentFolder).absoluteFilePath(path));
    // Worked out after the loop because the two switches may come in either order.
    State.PrintAndCloseRun = State.Print && State.CloseWhenDone;
    // Runs after the loop because names, values and types may come in any order. It happens before
    // listsValid has compared the lists, so State may hold parameters of a command line that is
    // refused later.
    if (!parsed.ParamNames.isEmpty())
        ParseSQLParams(parsed.ParamNames, parsed.ParamValues, parsed.ParamTypes, State.SQLParams);
    return parsed;
}

// --- carrying out ------------------------------------------------------------

TCommandLineHost::~TCommandLineHost() = default;

namespace {

// The failure's message, then the end of an unattended print run.
void reportFailure(TCommandLineHost &Host, const QString &Text, const QString &HelpTopic = QString())
{
    // The message comes first, since ending the run may close the main window.
    PromptMessage(Text, HelpTopic, MB_OK, MB_ICONSTOP);
    EndFailedCommandLineRun(Host);
}

// The list checks; the reasons are appended to Error.
bool listsValid(const TParsedCommandLine &Parsed, QString &Error)
{
    // Each check runs just while the earlier ones passed, so at most one list mismatch is
    // reported.
    bool valid = true;
    if (!Parsed.MacroNames.isEmpty() && separatorCount(Parsed.MacroNames) != separatorCount(Parsed.MacroValues)) {
        valid = false;
        Error += QLatin1Char('\n')
                 + GetLngText(180, QStringLiteral("Macro values list does not match the macro names list."));
    }
    if (valid && !Parsed.ParamNames.isEmpty()) {
        const int names = separatorCount(Parsed.ParamNames);
        if (names != separatorCount(Parsed.ParamValues)) {
            valid = false;
            Error += QLatin1Char('\n')
                     + GetLngText(181,
                                  QStringLiteral("Parameter values list does not match the parameter names list."));
        } else if (names != separatorCount(Parsed.ParamTypes) || Parsed.ParamTypes.isEmpty()) {
            // The emptiness test is needed beside the count: one name "a" and no types have 0
            // separators each and would otherwise match.
            valid = false;
            Error += QLatin1Char('\n')
                     + GetLngText(182, QStringLiteral("Parameter types list does not match the parameter names list."));
        }
    }
    // Variables are checked for a preview only; otherwise a bad variable list does not stop the
    // command line from being carried out.
    if (valid && Parsed.Preview && !Parsed.VarNames.isEmpty()) {
        if (separatorCount(Parsed.VarNames) != separatorCount(Parsed.VarValues)) {
            valid = false;
            Error += QLatin1Char('\n')
                     + GetLngText(183, QStringLiteral("Variable values list does not match the variable names list."));
        } else {
            TStringList checked;
            for (const QString &part : Parsed.VarNames.split(separator())) {
                const QString name = part.trimmed();
                if (!IsValidNewVariableName(name, checked)) {
                    valid = false;
                    // Replaces the collected text instead of adding to it. With several bad names
                    // the last one is shown.
                    Error = GetLngText(179, QStringLiteral("Invalid variable name: '%s'."))
                                .replace(QLatin1String("%s"), name);
                }
                // Every name joins the list, so the next one is checked against those before it.
                // "variables.Total" is entered as "TOTAL=".
                checked.Add(variableKey(name) + QLatin1Char('='));
            }
        }
    }
    return valid;
}

} // namespace

// Works in stages: find the report or folder, check the lists, then preview, show the template or
// show the data source. The path comes first, so a wrong switch still leaves the named report
// selected. State must be the one from CommandLineState(), because EndFailedCommandLineRun and
// UnattendedPrintPending read that one.
void ApplyCommandLine(const TParsedCommandLine &Parsed, TCommandLineState &State, TCommandLineHost &Host)
{
    QString error = GetLngText(26, QStringLiteral("Invalid command line parameters."));
    bool invalid = Parsed.Invalid;
    bool preview = Parsed.Preview;
    bool templateRequested = Parsed.Template;
    bool dataSource = Parsed.DataSource;

    // Done before the path is looked at, so read-only mode also holds when the command line fails
    // further down.
    if (State.ReadOnlyMode)
        Host.SetReadOnlyMode(GetLngText(571, QStringLiteral("Read only mode")));

    QString path = Parsed.Path;
    QString ext = extensionOf(path);
    // Describes the path as it was given. findWithExtension changes path and ext but not this
    // object, so later checks of the completed path need a new QFileInfo.
    const QFileInfo info(path);
    const auto selectReport = [&Host](const QString &file) { Host.SetDirectory(QFileInfo(file).absolutePath(), file); };
    // The report the path names without its extension: the template first.
    const auto findWithExtension = [&path, &ext] {
        // On success both path and ext are completed, and the steps below then treat the file as
        // if it had been named in full: "sales" with a "sales.stt" beside it is handled as a
        // prepared report.
        for (const QString &candidate : {QStringLiteral(".dtt"), QStringLiteral(".stt")}) {
            if (QFileInfo(path + candidate).isFile()) {
                path += candidate;
                ext = candidate;
                return true;
            }
        }
        return false;
    };

    if (info.isFile()) {
        if (ext == QLatin1String(".dtt") || ext == QLatin1String(".stt"))
            selectReport(path);
        else if (ext.isEmpty() && findWithExtension())
            selectReport(path);
        else {
            // A file of another kind does not return here. It is reported below together with the
            // list checks, after the window has a repository to show.
            invalid = true;
            if (!Host.HasRepository())
                Host.OpenStartingRepository();
        }
    } else if (info.isDir()) {
        Host.SetDirectory(path);
        // A folder has no report to select, so the host is told of the selection separately.
        Host.SelectionChanged();
    } else if (QFileInfo(info.absolutePath()).isDir() && ext.isEmpty() && findWithExtension()) {
        selectReport(path);
    } else {
        // The repository changes only for a report or folder that is there:
        // a window that has none yet opens the one it starts with.
        if (!Host.HasRepository())
            Host.OpenStartingRepository();
        Host.SelectionChanged();
        // The folder exists but the file does not, which gets its own message. The branch after it
        // is for a path whose folder is missing as well.
        if (QFileInfo(info.absolutePath()).isDir()) {
            reportFailure(Host, error + QStringLiteral("\n\n") + GetLngText(28, QStringLiteral("File does not exist:"))
                                    + QLatin1Char('\n') + quoted(path));
            return;
        }
        // In read-only mode a missing folder brings no message, but the unattended run still has
        // to be ended.
        if (!State.ReadOnlyMode)
            PromptMessage(error + QStringLiteral("\n\n") + GetLngText(29, QStringLiteral("No such file or folder:"))
                              + QLatin1Char('\n') + quoted(path),
                          QString(), MB_OK, MB_ICONSTOP);
        EndFailedCommandLineRun(Host);
        return;
    }

    Host.DesignTabChange(-1);

    // error already holds the general sentence; the checks add their reason to it or replace it.
    if (!listsValid(Parsed, error))
        invalid = true;
    if (!Parsed.RefusedCopies.isEmpty()) {
        invalid = true;
        error += QLatin1Char('\n') + PrinterCopiesOutOfRangeMessage(Parsed.RefusedCopies);
    }
    if (invalid) {
        reportFailure(Host, error, QStringLiteral("params"));
        return;
    }

    // A prepared report is only ever previewed.
    if (ext == QLatin1String(".stt")) {
        // Overrides the switches: "/t" with an ".stt" file leads to a preview, not to the template
        // page. This also holds where the extension was found rather than typed.
        templateRequested = false;
        dataSource = false;
        preview = true;
    }
    // With a path alone, the report or folder is shown and nothing is run.
    if (!preview && !templateRequested && !dataSource)
        return;
    if (!State.StaticPassword.isEmpty())
        Host.AddStaticPassword(State.StaticPassword);
    // Nothing is previewed or printed of a report that did not load whole;
    // its loading has said so, naming it, unless it was not loaded at all.
    if (preview && QFileInfo(path).isFile()) {
        const TReportLoadState loaded = Host.ReportLoadState(path);
        if (loaded != TReportLoadState::Loaded) {
            // Clearing Print makes UnattendedPrintPending false from here on. PrintAndCloseRun
            // stays set, so the exit status still tells of the failure.
            State.Print = false;
            if (loaded == TReportLoadState::NotLoaded)
                reportFailure(Host, QStringLiteral("The report was not loaded: \"%1\"").arg(path));
            else
                EndFailedCommandLineRun(Host);
            return;
        }
    }
    // An unattended print goes out as asked or not at all: a printer that is
    // not there ends the run before any data is read.
    if (preview && UnattendedPrintPending()) {
        // The report's own count is not considered yet, hence 1. Nor does the command line's count
        // apply, as PreviewRunning is still false; this call is about the printer.
        const QString refusal = UnattendedPrintRefusal(1);
        if (!refusal.isEmpty()) {
            State.Print = false;
            reportFailure(Host, refusal);
            return;
        }
    }
    if (preview) {
        // Ends the preview's special state in its destructor, so the login is cleared and the
        // command line stops answering even when RunPreviewPage is left by an exception.
        struct TRunningMark {
            TCommandLineState &state;
            ~TRunningMark()
            {
                state.PreviewRunning = false;
                state.LoginUserName.clear();
                state.LoginPassword.clear();
                state.LoginUsed = false;
            }
        } mark{State};
        // Must be set before RunPreviewPage: parameters, macros, copies and the login are taken
        // from the command line while this is true.
        State.PreviewRunning = true;
        State.LoginUserName = Parsed.UserName;
        State.LoginPassword = Parsed.Password;
        State.LoginUsed = false;
        Host.RunPreviewPage();
        // The preview came back without a print, so nothing else would end the unattended run.
        if (State.PrintAndCloseRun && !State.Printed)
            EndFailedCommandLineRun(Host);
    } else if (templateRequested) {
        Host.DesignTabChange(3);
    } else {
        Host.DesignTabChange(1);
        Host.FocusSqlEditor();
    }
}

// Arguments includes the program's name as its first entry; without further entries the state is
// left untouched. The full list is kept because ApplySqlMacros searches it during the preview.
void ProcessCommandLine(const QStringList &Arguments, TCommandLineHost &Host)
{
    const QStringList arguments = Arguments.mid(1);
    if (arguments.isEmpty())
        return;
    TCommandLineState &state = CommandLineState();
    state.Arguments = Arguments;
    // Parsing must come before the wiping and carrying out after it, since a preview can last
    // long. The QString texts are copies, so the wiped argument memory does not change what was
    // parsed.
    const TParsedCommandLine parsed = ParseCommandLine(arguments, state, QDir::currentPath());
    // Read: other users of the machine need not see the passwords any longer.
    WipeSecretArguments();
    ApplyCommandLine(parsed, state, Host);
}

// --- unattended runs ---------------------------------------------------------

bool UnattendedRun()
{
    return unattended();
}

void SetUnattendedRun(bool On)
{
    unattended() = On;
}

// Gives a prompt without text a sentence that says what was wanted. A message that has text, or a
// request without a dialog name, comes back unchanged. "Login" without a display gives "A database
// login was asked for, and nobody is at a display to give it."
QString UnattendedPromptText(const QString &Dialog, const QString &Message, bool AtDisplay)
{
    if (!Message.trimmed().isEmpty() || Dialog.isEmpty())
        return Message;
    static const struct {
        const char *dialog, *asked;
    } names[] = {
        {"Login", "A database login"},
        {"QueryParameter", "The value of a query parameter"},
        {"OpenDataSource", "A data source"},
        {"RepositoryFolder", "A repository folder"},
        {"PrinterChange", "Whether to go on with another printer"},
        {"Print", "A printer"},
        {"ExportOptions", "The export options"},
        {"RepParams", "The report's parameters"},
    };
    // The fallback for a dialog that the table does not list, so that its name at least appears in
    // the message.
    QString asked = QStringLiteral("The answer to the \"%1\" dialog").arg(Dialog);
    for (const auto &name : names)
        if (Dialog == QLatin1String(name.dialog))
            asked = QString::fromLatin1(name.asked);
    // With a display the run still asks nothing: the print was asked to run
    // unattended, and no window waits for an answer.
    return asked
           + (AtDisplay ? QStringLiteral(" was asked for, and an unattended print asks nothing.")
                        : QStringLiteral(" was asked for, and nobody is at a display to give it."));
}

// Reads the arguments alone and touches no state, so it can be asked before the command line is
// processed. Both switches are needed, in any order and spelling that normalization accepts, such
// as "-Print".
bool AsksForUnattendedPrint(const QStringList &Arguments)
{
    bool print = false;
    bool close = false;
    for (const QString &argument : Arguments.mid(1)) {
        if (!IsCommandLineSwitch(argument))
            continue;
        const QString normalized = NormalizeCommandLineSwitch(argument);
        print = print || normalized == QLatin1String("/print");
        close = close || normalized == QLatin1String("/closewhendone");
    }
    return print && close;
}

// Does nothing unless the run is unattended, was to print and close, and has not printed.
// Interactive users therefore keep their window after a failure, and failure paths can call this
// without checking first.
void EndFailedCommandLineRun(TCommandLineHost &Host)
{
    const TCommandLineState &state = CommandLineState();
    if (UnattendedRun() && state.PrintAndCloseRun && !state.Printed)
        Host.CloseMainWindow();
}

// A print-and-close run has to be able to end, so closing may not be held up there.
bool CloseMayBeCancelled()
{
    return !CommandLineState().PrintAndCloseRun;
}

// Has to be called once the print has gone out. Without it the run counts as failed:
// ApplyCommandLine ends it and CommandLineExitStatus gives 1.
void SetCommandLinePrinted()
{
    CommandLineState().Printed = true;
}

// Accepts the name in the chosen language and in English, so a command line written with the
// English name works under each language module.
bool IsDefaultPrinterName(const QString &Name)
{
    return Name.compare(GetLngText(40072, QStringLiteral("Default printer")), Qt::CaseInsensitive) == 0
           || Name.compare(QLatin1String("Default printer"), Qt::CaseInsensitive) == 0;
}

// Turns false when ApplyCommandLine gives up the print, while PrintAndCloseRun stays true for the
// exit status.
bool UnattendedPrintPending()
{
    const TCommandLineState &state = CommandLineState();
    return state.PrintAndCloseRun && state.Print;
}

// The command line's count stands in for the report's just during its preview. With a stored count
// of 3 and a report asking for 5 this gives 3; with a stored 0 it gives 5.
int CommandLineCopiesOr(int ReportCopies)
{
    const TCommandLineState &state = CommandLineState();
    return state.PreviewRunning && state.Copies > 0 ? state.Copies : ReportCopies;
}

// Returns the reason not to print, or an empty text if there is none or no unattended print is
// pending. The printer is looked up by its exact name; no name, or the default printer's, skips
// that check.
QString UnattendedPrintRefusal(int ReportCopies)
{
    if (!UnattendedPrintPending())
        return QString();
    const TCommandLineState &state = CommandLineState();
    const QString &printer = state.PrinterName;
    if (!printer.isEmpty() && !IsDefaultPrinterName(printer) && !Printer().Printers().contains(printer))
        return GetLngText(59, QStringLiteral("Printer %s not found.")).replace(QLatin1String("%s"), printer);
    // The report's own count is refused even where the command line's
    // stands for it: a file that asks for it is not printed unattended.
    for (const int copies : {ReportCopies, CommandLineCopiesOr(ReportCopies)})
        if (!PrinterCopiesInRange(copies))
            return PrinterCopiesOutOfRangeMessage(QString::number(copies));
    return QString();
}

// An ordinary run passes the event loop's status on. A print-and-close run gives 0 only if it
// printed and the loop ended with 0; a loop status of 3 becomes 1, and so does a clean loop
// without a print.
int CommandLineExitStatus(int EventLoopStatus)
{
    const TCommandLineState &state = CommandLineState();
    if (!state.PrintAndCloseRun)
        return EventLoopStatus;
    return state.Printed && EventLoopStatus == 0 ? 0 : 1;
}

// Hands out the login once for each preview, so a repeated request is not answered with the same
// pair again. One of the two parts may be empty. When it returns false, UserName and Password are
// unchanged.
bool TakeCommandLineLogin(QString &UserName, QString &Password)
{
    TCommandLineState &state = CommandLineState();
    if (!state.PreviewRunning || state.LoginUsed || (state.LoginUserName.isEmpty() && state.LoginPassword.isEmpty()))
        return false;
    state.LoginUsed = true;
    UserName = state.LoginUserName;
    Password = state.LoginPassword;
    return true;
}

// --- parameter and macro values ----------------------------------------------

TCommandLineClock SetCommandLineClock(TCommandLineClock Clock)
{
    // Returns the clock that was set before, so a caller can put it back. An empty function
    // restores the real time.
    return std::exchange(clock(), std::move(Clock));
}

// Looks first at the command line's parameters, while its preview runs, and then at the system
// names. A parameter given there under a system name therefore replaces the built-in value. Names
// from the command line match in any case, system names exactly. When it returns false, DataType
// and Value are unchanged.
bool GetSystemParamValue(const QString &Name, TFieldType &DataType, QString &Value)
{
    const TCommandLineState &state = CommandLineState();
    if (state.PreviewRunning) {
        for (const TwzSQLParam &param : state.SQLParams) {
            if (param.Name.compare(Name, Qt::CaseInsensitive) == 0) {
                Value = param.Value;
                DataType = param.Datatype;
                return true;
            }
        }
    }
    const TDateTime now = currentTime();
    int year = 0, month = 0, day = 0;
    DecodeDate(now, year, month, day);
    if (Name == QLatin1String("<<SYSTEM_DATE>>")) {
        // The time is cut off, so the value is the date alone; the formats used here follow the
        // locale's settings.
        Value = FormatDateTime(QStringLiteral("ddddd"), DateOf(now));
        DataType = ftDate;
    } else if (Name == QLatin1String("<<SYSTEM_DATETIME>>")) {
        Value = FormatDateTime(QStringLiteral("c"), now);
        DataType = ftDateTime;
    } else if (Name == QLatin1String("<<SYSTEM_TIME>>")) {
        Value = FormatDateTime(QStringLiteral("tt"), now);
        DataType = ftTime;
    } else if (Name == QLatin1String("<<SYSTEM_YEAR>>")) {
        Value = QString::number(year);
        DataType = ftInteger;
    } else if (Name == QLatin1String("<<SYSTEM_MONTH>>")) {
        Value = QString::number(month);
        DataType = ftInteger;
    } else if (Name == QLatin1String("<<SYSTEM_DAY>>")) {
        Value = QString::number(day);
        DataType = ftInteger;
    } else {
        return false;
    }
    return true;
}

namespace {

// The macro's value from the arguments of the command line.
bool commandLineMacroValue(const QString &Name, const QStringList &Arguments, QString &Value)
{
    QString names;
    QString values;
    bool namesFound = false;
    bool valuesFound = false;
    bool found = false;
    for (const QString &argument : Arguments) {
        // The lower-cased copy serves for recognizing the switch; names and values are cut from
        // the original argument so that they keep their case.
        const QString lower = argument.toLower();
        if (lower.size() < 2 || (lower[0] != u'/' && lower[0] != u'-'))
            continue;
        const QString tail = lower.mid(1);
        if (tail.startsWith(QLatin1String("sqlmacronames="))) {
            // The offset covers the leading sign and the 14 characters of "sqlmacronames=". The
            // two below are counted likewise, 1 + 15 and 1 + 11.
            names = argument.mid(15).trimmed();
            namesFound = true;
        } else if (tail.startsWith(QLatin1String("sqlmacrovalues="))) {
            values = argument.mid(16);
            valuesFound = true;
        } else if (tail.startsWith(QLatin1String("querymacro_"))) {
            const QString text = argument.mid(12);
            const QString head = Name + QLatin1Char('=');
            if (text.startsWith(head, Qt::CaseInsensitive)) {
                const QString rest = text.mid(head.size()).trimmed();
                // The value has to stand in brackets, and a switch without them is passed over.
                // "/querymacro_Year=[2024]" gives 2024 for Year; "[]" gives an empty value that
                // still counts as found, and blanks inside the brackets are kept.
                if (rest.size() >= 2 && rest.startsWith(u'[') && rest.endsWith(u']')) {
                    Value = rest.mid(1, rest.size() - 2);
                    found = true;
                    break;
                }
            }
        }
        if (namesFound && valuesFound)
            break;
    }
    if (!names.isEmpty()) {
        const QStringList nameParts = names.split(separator());
        const QStringList valueParts = values.split(separator());
        for (qsizetype i = 0; i < nameParts.size(); ++i) {
            // Names are matched by position: the second name takes the second value. Blanks around
            // a name are ignored, those in a value are kept.
            if (nameParts[i].trimmed().compare(Name, Qt::CaseInsensitive) == 0) {
                Value = valueParts.value(i);
                return true;
            }
        }
    }
    return found;
}

// The system macros as literals of a dialect.
bool systemMacroValue(const QString &Name, TDBDrv Dialect, QString &Value)
{
    // One reading of the clock for all parts. The names come without the "<<" and ">>" that
    // GetSystemParamValue expects, and the dates become literals in the dialect's notation instead
    // of locale text.
    const TDateTime now = currentTime();
    int year = 0, month = 0, day = 0;
    DecodeDate(now, year, month, day);
    if (Name == QLatin1String("SYSTEM_DATE"))
        Value = DateTimeToSQLLiteral(ftDate, Dialect, DateOf(now));
    else if (Name == QLatin1String("SYSTEM_DATETIME"))
        Value = DateTimeToSQLLiteral(ftDateTime, Dialect, now);
    else if (Name == QLatin1String("SYSTEM_TIME"))
        Value = DateTimeToSQLLiteral(ftTime, Dialect, now);
    else if (Name == QLatin1String("SYSTEM_YEAR"))
        Value = QString::number(year);
    else if (Name == QLatin1String("SYSTEM_MONTH"))
        Value = QString::number(month);
    else if (Name == QLatin1String("SYSTEM_DAY"))
        Value = QString::number(day);
    else
        return false;
    return true;
}

} // namespace

// Asks three sources in turn: the command line during its preview, the system macros, then the
// user. The first two write Value only when they answer. A false result means that no value was
// given.
bool ApplySqlMacros(const QString &Name, QString &Value, const TSqlMacroSources &Sources)
{
    if (CommandLineState().PreviewRunning) {
        const TCommandLineState &state = CommandLineState();
        // The caller's own arguments come first, then those kept by ProcessCommandLine, and the
        // application's own if neither is there.
        const QStringList arguments = !Sources.Arguments.isEmpty() ? Sources.Arguments
                                      : !state.Arguments.isEmpty() ? state.Arguments
                                                                   : QCoreApplication::arguments();
        if (commandLineMacroValue(Name, arguments, Value))
            return true;
    }
    if (Sources.Dialect) {
        // System macros need a dialect to be written in. Without one, even SYSTEM_YEAR goes on to
        // the question to the user.
        if (const std::optional<TDBDrv> dialect = Sources.Dialect()) {
            if (systemMacroValue(Name, *dialect, Value))
                return true;
        }
    }
    // Nothing else answers: the user is asked, also when no combo applies,
    // so that the query never goes out with the macro still in it.
    const QString title = GetLngText(114, QStringLiteral("Value required."));
    const QString label = QStringLiteral("<<") + Name + QStringLiteral(">> :");
    return Sources.AskValue ? Sources.AskValue(title, label, Value) : AskValueThroughSeam(title, label, Value);
}

namespace {

TWizardDatabaseCombo &wizardCombo()
{
    static TWizardDatabaseCombo provider;
    return provider;
}

} // namespace

// Returns the provider set before, so that its owner can restore it when it goes away.
TWizardDatabaseCombo SetWizardDatabaseCombo(TWizardDatabaseCombo Provider)
{
    return std::exchange(wizardCombo(), std::move(Provider));
}

// Without a provider the result is nullopt, which differs from a combo that is there but holds an
// empty text.
std::optional<QString> WizardDatabaseComboText()
{
    return wizardCombo() ? wizardCombo()() : std::nullopt;
}

namespace {

TValueDialog &valueDialog()
{
    static TValueDialog dialog;
    return dialog;
}

} // namespace

// Replaces the dialog without returning the old one; an empty function brings back the way through
// the prompt handler.
void SetValueDialog(TValueDialog Dialog)
{
    valueDialog() = std::move(Dialog);
}

// A dialog that has been set decides alone and may fill Value. Otherwise the prompt handler is
// asked, and it can only agree or refuse: on IDOK Value stays as the caller passed it in.
bool AskValueThroughSeam(const QString &Title, const QString &Label, QString &Value, QWidget *Owner)
{
    if (valueDialog())
        return valueDialog()(Title, Label, Value, Owner);
    TPromptRequest request;
    request.Dialog = QStringLiteral("EnterValue");
    request.Caption = Title;
    request.Message = Label;
    request.Buttons = MB_OKCANCEL;
    // The seam's handler is read and put back at once.
    const TPromptHandler handler = SetPromptHandler(nullptr);
    SetPromptHandler(handler);
    if (handler) {
        if (const std::optional<int> answer = handler(request))
            return *answer == IDOK;
    }
    // Nobody to ask: the value is not given.
    return false;
}

// --- the process's argument memory -------------------------------------------

void RememberProcessArguments(int Argc, char **Argv)
{
    processArguments() = {Argc, Argv};
}

// Overwrites the values of "password=" and "staticpassword=" in place and returns how many it
// changed. "/password=abc" becomes "/password=***": the length stays, so the terminating zero and
// the neighbouring arguments are untouched. An empty value is not counted. Entry 0 is the
// program's name and is skipped.
int WipeSecretArguments(int Argc, char **Argv)
{
    int wiped = 0;
    for (int i = 1; i < Argc && Argv; ++i) {
        char *argument = Argv[i];
        if (!argument || (argument[0] != '/' && argument[0] != '-'))
            continue;
        for (const char *name : {"password=", "staticpassword="}) {
            const size_t length = std::strlen(name);
            // Compares without regard to case and after either leading sign, as the parser accepts
            // both; a stricter test would leave "-Password=" readable.
            if (strncasecmp(argument + 1, name, length) != 0)
                continue;
            char *value = argument + 1 + length;
            if (*value) {
                std::memset(value, '*', std::strlen(value));
                ++wiped;
            }
            break;
        }
    }
    return wiped;
}

// Works on the remembered arguments and returns 0 if none were remembered. A second call finds the
// asterisks, overwrites them again and counts them again.
int WipeSecretArguments()
{
    const TProcessArguments &arguments = processArguments();
    return WipeSecretArguments(arguments.argc, arguments.argv);
}

} // namespace tabulix
