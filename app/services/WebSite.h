#pragma once

// The product's web site: its base address, the program's version that the
// site's news is compared with, the pages of the site opened in the user's
// language, and the one opener every web or mail address of the program's
// help and about windows goes through.

#include <QString>

#include <functional>

namespace tabulix {

// The site's base address (scheme and host, no trailing "/"), fixed when the
// program is built. Tests point it at a server of their own; an empty text
// puts the built one back.
QString WebSiteAddress();
void SetWebSiteAddress(const QString &Address);

// The program's own version as its file states it; a test sets another (an
// empty text gives the file's back).
QString ProgramFileVersion();
void SetProgramFileVersion(const QString &Version);

// Opens an address in the user's browser or mail program; only http, https
// and mailto addresses are opened, anything else is refused (false). A test
// installs a recorder instead; an empty opener puts the desktop's back. The
// previous opener is returned.
using TWebOpener = std::function<bool(const QString &Address)>;
TWebOpener SetWebOpener(TWebOpener Opener);
bool OpenWebAddress(const QString &Address);

// The address URLGo opens for a language index (1 Ukrainian, 2 German):
// the page name of an ".htm"/".html" address is taken off, the language's
// folder ("ua", "de") put in unless the address holds it already, and the
// page put back.
QString LocalizedSiteAddress(const QString &URL, int LanguageIndex);
// Opens a page of the web site in the interface language.
bool URLGo(const QString &URL);

} // namespace tabulix
