/*
 * Sends messages, confirmations and platform dialogs through one replaceable handler, and looks up
 * translated texts in a language module read from a file. A question becomes a TPromptRequest; the
 * handler may answer it, and without an answer TPromptFrm or the dialog itself runs.
 * LoadLanguageModule fills the language state that GetLngText reads, so a translated message
 * follows the module loaded at the moment of the call. Both states are function statics without a
 * lock.
 */
#include "app/services/myutils.h"

#include "app/services/Prompt.h"
#include "platform/os/SpecialFolders.h"
#include "platform/os/UserPrompt.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/foundation/wzHelpUtils.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QWidget>

#include <utility>

namespace tabulix {

namespace {

TPromptHandler &promptHandler()
{
    static TPromptHandler handler;
    return handler;
}

struct LanguageState {
    QString folder;                // empty: "lang" beside the program
    QString fileName;              // the loaded module; empty for English
    QHash<int, QString> texts;     // its texts by id
    std::optional<bool> arguments; // unset: read from the application
};

LanguageState &languageState()
{
    static LanguageState state;
    return state;
}

// "\n" is a line break and "\\" a backslash; any other backslash stands.
QString unescapeModuleText(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            if (next == u'n') {
                result += u'\n';
                ++i;
                continue;
            }
            // Taking both characters at once matters: a doubled backslash followed by "n" gives a
            // backslash and an "n", not a line break.
            if (next == u'\\') {
                result += u'\\';
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

// Reads a module: UTF-8 text, one "id=text" line per text; blank lines and
// lines starting with "#" are skipped. Anything else makes the file unusable.
std::optional<QHash<int, QString>> readModule(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // Stateless makes a sequence cut off at the end of the file an error instead of holding it
    // back for a next call. The decoding runs when the result is turned into a QString, so
    // hasError() has to be asked after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    // A mark left here would stick to the first line and spoil its id or hide its "#".
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QHash<int, QString> texts;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Catches a missing "=" (-1) and an empty id (0). Further "=" signs belong to the text:
        // "12 = a=b" is id 12 with the text " a=b", leading blank included.
        if (eq <= 0)
            return std::nullopt;
        bool ok = false;
        const int id = line.left(eq).trimmed().toInt(&ok);
        if (!ok || id < 0)
            return std::nullopt;
        // A repeated id ends up with its last text.
        texts.insert(id, unescapeModuleText(line.mid(eq + 1)));
    }
    return texts;
}

} // namespace

QString ProductName()
{
    return QStringLiteral("Tabulix");
}

void SplitPromptText(const QString &Text, QString &Message, QString &Caption)
{
    // A " | " anywhere keeps the whole text together, even if the first bar has no blanks.
    // "Delete?|Files" gives the message "Delete?" and the caption "Files".
    const qsizetype bar = Text.indexOf(u'|');
    if (bar >= 0 && !Text.contains(QLatin1String(" | "))) {
        Message = Text.left(bar);
        Caption = Text.mid(bar + 1);
    } else {
        Message = Text;
        Caption = ProductName();
    }
}

TPromptHandler SetPromptHandler(TPromptHandler handler)
{
    return std::exchange(promptHandler(), std::move(handler));
}

// Scopes must end in the reverse order of their start. If an outer one ended first, the inner one
// would afterwards put the outer handler back.
TScopedPromptHandler::TScopedPromptHandler(TPromptHandler handler) : m_previous(SetPromptHandler(std::move(handler)))
{
}

TScopedPromptHandler::~TScopedPromptHandler()
{
    promptHandler() = std::move(m_previous);
}

// Expects the set without MB_DEFBUTTON2, as TPromptRequest::Buttons holds it: 4 gives IDNO, but
// 0x104 matches no case and gives IDOK.
int EscapeAnswer(int Buttons)
{
    switch (Buttons) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
    }
}

int PromptMessage(const QString &Text, const QString &HelpTopic, int Buttons, int Icon)
{
    TPromptRequest request;
    SplitPromptText(Text, request.Message, request.Caption);
    request.HelpTopic = HelpTopic.trimmed();
    // 0x104 is split into the button set 4 and default button 2, so a handler can compare Buttons
    // with the plain values.
    request.Buttons = Buttons & ~MB_DEFBUTTON2;
    request.DefaultButton = (Buttons & MB_DEFBUTTON2) ? 2 : 1;
    request.Icon = Icon;
    if (const TPromptHandler &handler = promptHandler()) {
        if (std::optional<int> answer = handler(request))
            return *answer;
    }
    return TPromptFrm::Execute(request);
}

bool ConfirmFileOverwrite(const QString &Path)
{
    return PromptMessage(GetLngText(24, QStringLiteral("File %s already exists. Overwrite?"))
                             .replace(QLatin1String("%s"), QDir::toNativeSeparators(Path)),
                         QString(), MB_YESNO | MB_DEFBUTTON2, MB_ICONEXCLAMATION)
           == IDYES;
}

void ShowErrorMessage(const QString &Text)
{
    PromptMessage(Text, QString(), MB_OK, MB_ICONSTOP);
}

int ExecuteDialog(const QString &Dialog, const std::function<int()> &Show, const QString &Question)
{
    TPromptRequest request;
    request.Dialog = Dialog;
    request.Message = Question;
    request.Caption = ProductName();
    request.Buttons = MB_OKCANCEL;
    if (const TPromptHandler &handler = promptHandler()) {
        if (std::optional<int> answer = handler(request))
            return *answer;
    }
    // The result goes back unchanged, so Show has to answer in the handler's terms, IDOK or
    // IDCANCEL.
    return Show();
}

void ShowApplicationError(const QString &Text)
{
    QString message = StripFireDACPrefixes(Text.trimmed());
    // Tested after the stripping, so a text that consisted of prefixes alone gets the general
    // wording too.
    if (message.isEmpty())
        message = GetLngText(149, QStringLiteral("An unknown error occurred."));
    ShowErrorMessage(message);
}

bool ShowHelpCommand(const QString &Topic)
{
    if (OnlineHelp() && OnlineHelpBaseAddress().trimmed().isEmpty()) {
        PromptMessage(QStringLiteral("No online help address is set, so help cannot be shown."), QString(), MB_OK,
                      MB_ICONINFORMATION);
        return false;
    }
    ShowHelpTopic(Topic);
    return true;
}

void InstallApplicationPromptSeams()
{
    // Static, so it is built on the first call and lives until the program ends; a plain local
    // would be destroyed on return. Further calls do not build it again.
    static ScopedConfirmHandler confirmations([](const QString &question, ConfirmDefault answer) {
        const int buttons = answer == ConfirmDefault::No ? MB_YESNO | MB_DEFBUTTON2 : MB_YESNO;
        return PromptMessage(question, QString(), buttons, MB_ICONQUESTION) == IDYES;
    });
    SetControlErrorHandler([](const QString &message) { ShowApplicationError(message); });
}

// --- language modules --------------------------------------------------------

QString LanguageModuleFileName(int LanguageIndex)
{
    switch (LanguageIndex) {
    case 1: return QStringLiteral("ukrainian.lng");
    case 2: return QStringLiteral("german.lng");
    case 3: return QStringLiteral("polish.lng");
    case 4: return QStringLiteral("french.lng");
    case 5: return QStringLiteral("spanish.lng");
    default: return QString();
    }
}

QString LanguageModuleFolder()
{
    const QString &folder = languageState().folder;
    return folder.isEmpty() ? programFolder() + QStringLiteral("/lang") : folder;
}

void SetLanguageModuleFolder(const QString &folder)
{
    languageState().folder = folder;
}

QString LoadedLanguageModule()
{
    return languageState().fileName;
}

bool StartedWithArguments()
{
    const LanguageState &state = languageState();
    if (state.arguments)
        return *state.arguments;
    // The program's own name is the first argument, hence more than one. Before the application
    // object exists there is nothing to read and the answer is false.
    return QCoreApplication::instance() && QCoreApplication::arguments().size() > 1;
}

void SetStartedWithArguments(bool on)
{
    languageState().arguments = on;
}

QString GetLngText(int id, const QString &EnglishText)
{
    const LanguageState &state = languageState();
    if (state.fileName.isEmpty())
        return EnglishText;
    const QString text = state.texts.value(id);
    // An absent id and one with an empty text look alike here; both fall back to English.
    if (text.isEmpty())
        return EnglishText;
    return text.left(LngMaxTextLength);
}

QString LanguageModuleText(int id)
{
    const LanguageState &state = languageState();
    return state.fileName.isEmpty() ? QString() : state.texts.value(id);
}

void SetHint(QObject *control, const QString &hint)
{
    // The short part shows beside the control, the long one in the status
    // bar; a hint without a bar is both.
    const qsizetype bar = hint.indexOf(u'|');
    const QString shortHint = bar < 0 ? hint : hint.left(bar);
    const QString longHint = bar < 0 ? hint : hint.mid(bar + 1);
    if (auto *widget = qobject_cast<QWidget *>(control)) {
        widget->setToolTip(shortHint);
        widget->setStatusTip(longHint);
    } else if (auto *action = qobject_cast<QAction *>(control)) {
        action->setToolTip(shortHint);
        action->setStatusTip(longHint);
    }
}

void UnloadLanguageModule()
{
    LanguageState &state = languageState();
    state.fileName.clear();
    state.texts.clear();
}

// True means the choice is settled, by a module or by English in its place; false means the file
// is there but could not be read as a module. After either failure the previous module is gone and
// English is in force.
bool LoadLanguageModule(bool AtStartup, int &LanguageIndex)
{
    LanguageState &state = languageState();
    // A run from the command line starts silently; a language the user
    // picks later is answered whatever the program was started with.
    const bool silent = AtStartup && StartedWithArguments();
    QString path;
    if (const QString name = LanguageModuleFileName(LanguageIndex); !name.isEmpty()) {
        path = QDir(LanguageModuleFolder()).filePath(name);
        if (!QFileInfo(path).isFile()) {
            if (!silent)
                PromptMessage(GetLngText(28, QStringLiteral("File does not exist:")) + QStringLiteral("\n\"")
                                  + QDir::toNativeSeparators(path) + u'"',
                              QString(), MB_OK, MB_ICONSTOP);
            // At startup with no module loaded, index 2 without german.lng comes back as 0 and the
            // result is true. A later choice keeps its index although the texts are English.
            if (AtStartup && LanguageIndex != 0 && state.fileName.isEmpty())
                LanguageIndex = 0;
            path.clear();
        }
    }
    // Stands after the missing-file message, which can thus still use the previous language, and
    // before the read, so that a broken module does not leave the old texts in force.
    UnloadLanguageModule();
    if (path.isEmpty())
        return true;
    std::optional<QHash<int, QString>> texts = readModule(path);
    if (!texts) {
        if (!silent)
            PromptMessage(QStringLiteral("Unable to load the file:\n") + QDir::toNativeSeparators(path), QString(),
                          MB_OK, MB_ICONSTOP);
        return false;
    }
    state.texts = std::move(*texts);
    state.fileName = path;
    return true;
}

} // namespace tabulix
