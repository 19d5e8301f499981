#pragma once

// Routines every window of the program shares: the message box and its seam,
// the translated-text lookup and the language modules.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tabulix {

// Button sets, icons and results of the message box (the platform's usual
// numbers, so callers test the familiar values).
enum : int {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_YESNOCANCEL = 3,
    MB_YESNO = 4,
    MB_ICONSTOP = 16,
    MB_ICONQUESTION = 32,
    MB_ICONEXCLAMATION = 48,
    MB_ICONINFORMATION = 64,
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

// The product name: the caption of messages that name none.
QString ProductName();

// Splits a message text into message and caption: "message|caption", unless
// the bar stands between blanks (" | "), in which case the whole text is the
// message and the caption is the product name.
void SplitPromptText(const QString &Text, QString &Message, QString &Caption);

// One question or note as the message box receives it.
struct TPromptRequest {
    QString Message;
    QString Caption;
    QString HelpTopic;
    int Buttons = MB_OK;
    int Icon = 0;
};

// A handler answers instead of the box (tests, unattended runs); nothing
// leaves the question to the box.
using TPromptHandler = std::function<std::optional<int>(const TPromptRequest &request)>;
TPromptHandler SetPromptHandler(TPromptHandler handler);

class TScopedPromptHandler {
public:
    explicit TScopedPromptHandler(TPromptHandler handler);
    ~TScopedPromptHandler();
    TScopedPromptHandler(const TScopedPromptHandler &) = delete;
    TScopedPromptHandler &operator=(const TScopedPromptHandler &) = delete;

private:
    TPromptHandler m_previous;
};

// The answer Esc would give for a button set: 1 for OK alone, 7 for Yes and
// No, 2 where there is a Cancel button.
int EscapeAnswer(int Buttons);

// Shows the message and waits for the answer (1 OK, 2 Cancel, 6 Yes, 7 No).
int PromptMessage(const QString &Text, const QString &HelpTopic = QString(), int Buttons = MB_OK,
                  int Icon = 0);
// A failure's text with the stop icon and the OK button.
void ShowErrorMessage(const QString &Text);

// Lets the questions of the layers below the windows (yes/no confirmations)
// and the failures of control event handlers reach the message box.
void InstallApplicationPromptSeams();

// --- language modules --------------------------------------------------------

// Language indexes: 0 English (built in), 1 Ukrainian, 2 German, 3 Polish,
// 4 French, 5 Spanish.
QString LanguageModuleFileName(int LanguageIndex);
// The folder holding the modules: "lang" beside the program unless set.
QString LanguageModuleFolder();
void SetLanguageModuleFolder(const QString &folder);
// The module file currently loaded; empty for English.
QString LoadedLanguageModule();

// Whether the program was started with command-line arguments; reports of
// missing or broken modules are only shown without them.
bool StartedWithArguments();
void SetStartedWithArguments(bool on);

// Text id of the module's text version.
constexpr int LngVersionTextId = 50000;
// Longest module text returned.
constexpr int LngMaxTextLength = 1023;

QString GetLngText(int id, const QString &EnglishText);
bool LoadLanguageModule(bool AtStartup, int &LanguageIndex);
// Forgets the loaded module (English again).
void UnloadLanguageModule();

} // namespace tabulix
