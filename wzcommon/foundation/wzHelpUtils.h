#pragma once

// Help topics: pages of a local help folder, or web pages under the online
// help address, handed to the desktop's browser. A topic text is a page name
// without ".htm", optionally followed by "|" and an anchor ("options|#editopt").

#include <QString>
#include <QUrl>

#include <functional>

namespace tabulix {

// Commands understood by CallHtmlHelp.
enum : unsigned {
    hcDisplayTopic = 0,
    hcDisplayToc = 1,
    // A numeric help context of a control, handed to the application's help
    // event.
    hcHelpContext = 15,
    hcCloseAll = 18,
};

// Opens one help page; true when something took it. Tests replace it.
using THelpOpener = std::function<bool(const QUrl &url)>;
// The application's help event: told first about every topic shown.
using THelpEvent = std::function<bool(unsigned command, qintptr data)>;

// Installs the opener; an empty function puts back the desktop's.
void SetHelpOpener(THelpOpener opener);
void SetApplicationHelpEvent(THelpEvent event);
// Hands a command to the application's help event; false when none is
// installed or it declines.
bool CallApplicationHelpEvent(unsigned command, qintptr data);

// The application's help "file": the folder holding the topic pages.
void SetApplicationHelpFile(const QString &folder);
QString ApplicationHelpFile();

void SetOnlineHelp(bool online);
bool OnlineHelp();
void SetOnlineHelpBaseAddress(const QString &address);
QString OnlineHelpBaseAddress();

void ShowHelpTopic(const QString &topicText);

// Help the program shows on its own, not on the user's request (the topic
// of the designer's first opening): while one stands, the pages opened are
// unasked, and an opener need not tell a failure to show them.
class TUnaskedHelp {
public:
    TUnaskedHelp();
    ~TUnaskedHelp();
    TUnaskedHelp(const TUnaskedHelp &) = delete;
    TUnaskedHelp &operator=(const TUnaskedHelp &) = delete;

private:
    bool m_was;
};
// Whether the page being opened now was not asked for.
bool HelpUnasked();
void CloseAllHelp();
bool UseLocalHelpOnly();

// The viewer behind the local help. It is bound on first use only, so that
// closing help before any was shown does nothing.
void LoadHtmlHelpLibrary();
bool HtmlHelpLibraryLoaded();
// fileOrTopic is "<help folder>::/<page>.htm[#anchor][>window]" for
// hcDisplayTopic and the help folder for hcDisplayToc; a help window's name
// means nothing to the browser and is left out. Returns 1 when the page was
// handed on, 0 otherwise.
int CallHtmlHelp(qintptr window, const QString &fileOrTopic, unsigned command, qintptr data);
void FreeHtmlHelpLibrary();

} // namespace tabulix
