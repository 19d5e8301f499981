/*
 * Turns a topic text into the address of a help page and hands it to one opener, either the
 * installed function or the desktop. The settings live in a single static record that the setters
 * fill before a topic is shown. ShowHelpTopic tells the application's help event first, then takes
 * one of two routes. Online, the web address goes straight to the opener; locally, folder and page
 * are packed into one string, which CallHtmlHelp takes apart again and checks before it opens the
 * page.
 */
#include "wzcommon/foundation/wzHelpUtils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace tabulix {

namespace {

struct HelpState {
    bool online = false;
    QString baseAddress;
    QString helpFile;
    bool libraryTried = false;
    bool libraryLoaded = false;
    THelpOpener opener;
    THelpEvent helpEvent;
    bool unasked = false;
};

// Built on the first call, so a setter that runs during another unit's static initialization still
// finds a constructed record.
HelpState &state()
{
    static HelpState s;
    return s;
}

bool openPage(const QUrl &url)
{
    const THelpOpener &opener = state().opener;
    if (opener)
        return opener(url);
    return QDesktopServices::openUrl(url);
}

// base + "/" + page, without doubling a "/" the base already ends with.
QUrl onlinePage(const QString &page)
{
    QString base = state().baseAddress;
    // A loop, since a base may end in several slashes: "help//" and page "a.htm" give
    // "help/a.htm".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QLatin1Char('/') + page);
}

QUrl localPage(const QString &folder, const QString &page, const QString &anchor)
{
    // A relative help folder is resolved against the current directory here.
    QUrl url = QUrl::fromLocalFile(QDir(folder).absoluteFilePath(page));
    // The anchor comes with its "#", which setFragment does not want: "#editopt" becomes the
    // fragment "editopt", and a lone "#" sets none.
    if (anchor.size() > 1)
        url.setFragment(anchor.mid(1));
    return url;
}

} // namespace

void SetHelpOpener(THelpOpener opener)
{
    state().opener = std::move(opener);
}

void SetApplicationHelpEvent(THelpEvent event)
{
    state().helpEvent = std::move(event);
}

bool CallApplicationHelpEvent(unsigned command, qintptr data)
{
    // A copy: the event may install another one while it runs.
    const THelpEvent event = state().helpEvent;
    // The emptiness test must come first: calling an empty std::function throws.
    return event && event(command, data);
}

void SetApplicationHelpFile(const QString &folder)
{
    state().helpFile = folder;
}

QString ApplicationHelpFile()
{
    return state().helpFile;
}

void SetOnlineHelp(bool online)
{
    state().online = online;
}

bool OnlineHelp()
{
    return state().online;
}

void SetOnlineHelpBaseAddress(const QString &address)
{
    state().baseAddress = address;
}

QString OnlineHelpBaseAddress()
{
    return state().baseAddress;
}

void ShowHelpTopic(const QString &topicText)
{
    QString topic = topicText;
    QString anchor;
    // "options|#editopt" splits into the topic "options" and the anchor "#editopt", which keeps
    // its "#" because CallHtmlHelp looks for it.
    const qsizetype bar = topic.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        anchor = topic.mid(bar + 1);
        topic.truncate(bar);
    }
    // The event learns the command but not the topic, and its result is not used, so it cannot
    // hold the page back.
    if (state().helpEvent)
        state().helpEvent(hcDisplayTopic, 0);

    HelpState &s = state();
    // The settings are read after the event has run, so a help folder it sets counts for this very
    // topic. With the folder "/h" the local form is "/h::/options.htm#editopt". Both values go
    // into one arg call, so a "%2" inside the folder name is not taken for a placeholder.
    if (!topic.isEmpty()) {
        if (s.online)
            openPage(onlinePage(topic + QLatin1String(".htm")));
        else
            CallHtmlHelp(0, QStringLiteral("%1::/%2.htm").arg(s.helpFile, topic) + anchor, hcDisplayTopic, 0);
    } else {
        if (s.online)
            openPage(onlinePage(QStringLiteral("contents.htm")));
        else
            CallHtmlHelp(0, s.helpFile, hcDisplayToc, 0);
    }
}

// The former value is kept so that guards can nest: the inner one puts back true, the outer one
// false. They must end in reverse order of their creation.
TUnaskedHelp::TUnaskedHelp() : m_was(state().unasked)
{
    state().unasked = true;
}

TUnaskedHelp::~TUnaskedHelp()
{
    state().unasked = m_was;
}

bool HelpUnasked()
{
    return state().unasked;
}

void CloseAllHelp()
{
    // Pages went to the desktop's browser, which the program cannot close;
    // the call still follows the rule of never binding the viewer for it.
    if (QFileInfo::exists(state().helpFile))
        CallHtmlHelp(0, QString(), hcCloseAll, 0);
}

bool UseLocalHelpOnly()
{
    return false;
}

void LoadHtmlHelpLibrary()
{
    HelpState &s = state();
    // Later calls return here until FreeHtmlHelpLibrary clears both flags.
    if (s.libraryTried)
        return;
    s.libraryTried = true;
    // The desktop's URL handling is always present.
    s.libraryLoaded = true;
}

bool HtmlHelpLibraryLoaded()
{
    return state().libraryLoaded;
}

int CallHtmlHelp(qintptr window, const QString &fileOrTopic, unsigned command, qintptr data)
{
    Q_UNUSED(window);
    Q_UNUSED(data);
    HelpState &s = state();
    // Tested before the library is loaded, so closing help never binds the viewer.
    if (command == hcCloseAll)
        return 0;
    LoadHtmlHelpLibrary();
    if (!s.libraryLoaded)
        return 0;

    QString folder = fileOrTopic;
    QString page = QStringLiteral("contents.htm");
    QString anchor;
    if (command == hcDisplayTopic) {
        const qsizetype sep = fileOrTopic.indexOf(QLatin1String("::/"));
        if (sep < 0)
            return 0;
        folder = fileOrTopic.left(sep);
        // Skips the three characters of "::/". The window name is cut before the anchor is taken,
        // so "options.htm#editopt>Tips" gives the page "options.htm" and the anchor "#editopt"
        // without "Tips".
        page = fileOrTopic.mid(sep + 3);
        // "topic.htm>Tips" names a help window to show the page in.
        if (const qsizetype windowName = page.indexOf(QLatin1Char('>')); windowName >= 0)
            page.truncate(windowName);
        const qsizetype hash = page.indexOf(QLatin1Char('#'));
        if (hash >= 0) {
            anchor = page.mid(hash);
            page.truncate(hash);
        }
    } else if (command != hcDisplayToc) {
        return 0;
    }
    // A missing help folder is not an error: nothing is shown.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return 0;
    // Only the folder was checked: a page missing from it still goes to the opener, whose answer
    // decides the result.
    return openPage(localPage(folder, page, anchor)) ? 1 : 0;
}

void FreeHtmlHelpLibrary()
{
    HelpState &s = state();
    s.libraryLoaded = false;
    s.libraryTried = false;
}

} // namespace tabulix
