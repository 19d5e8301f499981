/*
 * Resolves, localises and opens web addresses around one shared state of three overrides: base
 * address, version text and opener. An empty override stands for the built-in value, which is
 * worked out again on each call. URLGo puts the language folder into an address and hands it to
 * OpenWebAddress, which uses the installed opener or else the desktop. The state has no lock, so
 * setting and reading belong on one thread.
 */
#include "app/services/WebSite.h"

#include "app/services/AppStartup.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include <utility>

#ifndef TABULIX_WEBSITE
#error "TABULIX_WEBSITE names the product's web site; the build sets it"
#endif

namespace tabulix {

namespace {

struct WebSiteState {
    QString address;
    QString version;
    TWebOpener opener;
};

WebSiteState &webSiteState()
{
    static WebSiteState state;
    return state;
}

QString withoutTrailingSlash(QString address)
{
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

bool openWithDesktop(const QString &address)
{
    // Strict parsing refuses a malformed address instead of repairing it.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace

QString WebSiteAddress()
{
    const QString &address = webSiteState().address;
    return withoutTrailingSlash(address.isEmpty() ? QStringLiteral(TABULIX_WEBSITE) : address);
}

void SetWebSiteAddress(const QString &Address)
{
    webSiteState().address = Address;
}

QString ProgramFileVersion()
{
    const QString &version = webSiteState().version;
    return version.isEmpty() ? GetFileVersionString(QCoreApplication::applicationFilePath()) : version;
}

void SetProgramFileVersion(const QString &Version)
{
    webSiteState().version = Version;
}

TWebOpener SetWebOpener(TWebOpener Opener)
{
    return std::exchange(webSiteState().opener, std::move(Opener));
}

bool OpenWebAddress(const QString &Address)
{
    // An installed opener gets the address unfiltered; the scheme test belongs to the desktop
    // path.
    if (const TWebOpener &opener = webSiteState().opener)
        return opener(Address);
    return openWithDesktop(Address);
}

QString LocalizedSiteAddress(const QString &URL, int LanguageIndex)
{
    QString address = URL;
    QString page;
    // A character that is absent gives -1. "/help/index.htm" with language 2 splits into "/help/"
    // and "index.htm" and becomes "/help/de/index.htm".
    const qsizetype slash = address.lastIndexOf(u'/');
    const qsizetype dot = address.lastIndexOf(u'.');
    // The extension is what follows the last dot after the last "/".
    if (dot > slash && address.mid(dot).toLower().startsWith(QLatin1String(".htm"))) {
        page = address.mid(slash + 1);
        address.truncate(slash + 1);
    }
    QString folder;
    if (LanguageIndex == 1)
        folder = QStringLiteral("ua");
    else if (LanguageIndex == 2)
        folder = QStringLiteral("de");
    if (!address.endsWith(u'/'))
        address += u'/';
    // The slashes on both sides keep "/demo/" from passing for "/de/"; the one added above lets a
    // folder at the very end match too.
    if (!folder.isEmpty() && !address.contains(u'/' + folder + u'/'))
        address += folder + u'/';
    return address + page;
}

bool URLGo(const QString &URL)
{
    return OpenWebAddress(LocalizedSiteAddress(URL, AppEnvironment().LanguageIndex));
}

} // namespace tabulix
