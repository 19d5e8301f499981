#pragma once

// Handing the report's database, a template or nothing over to the sibling
// database program: where its executable is, which of its locations are
// trusted, and the arguments it is started with. The sibling is always
// started with an argument list, never through a shell.

#include "wzcommon/foundation/wzTypes.h"

#include <QString>
#include <QStringList>

namespace tabulix {

class TConnectionAttrs;

// The sibling's settings name and where it is kept: the value "Gridwise Pro"
// of the section "Locations" in the maker's settings file, in the user's
// configuration folder and then in the system's.
inline constexpr const char *GridwiseLocationSection = "Locations";
inline constexpr const char *GridwiseLocationValue = "Gridwise Pro";
// The maker's settings file in a configuration folder.
QString MakerSettingsFile(const QString &ConfigFolder);
// The stored location: the user's value, else the first system folder's
// that has one; empty when none has.
QString ReadGridwiseLocation();

// The folders programs are installed under ("/usr/", "/opt/"); a test
// declares its own. Returns the previous folders; an empty list puts back
// the standard ones.
QStringList SetGridwiseProgramFolders(const QStringList &Folders);
QStringList GridwiseProgramFolders();
// A stored location is used only when it is an executable regular file
// inside one of the program folders.
bool IsTrustedGridwisePath(const QString &Path);
// A file the user picked must at least be an executable regular file.
bool IsExecutableFile(const QString &Path);

// The text unchanged without a blank, else in double quotes.
QString QuoteSwitchIfBlank(const QString &Text);
// The connection switches of a FireDAC connection, one per parameter with
// a value, in their fixed order; unquoted.
QStringList GridwiseExtraSwitchList(const TConnectionAttrs &Attrs);
// The same as command-line text: each switch after a blank, quoted when it
// holds one.
QString GetExtraGridwiseSwitches(const TConnectionAttrs &Attrs);

// What the data-source switches are built from.
struct TGridwiseDataSource {
    const TConnectionAttrs *Attrs = nullptr;
    TwzDatasetType DatasetType = rdstQuery;
    // The trimmed table combo's text.
    QString TableName;
    // The file holding the query; empty for none.
    QString SQLFileName;
    // The sibling understands the connection switches (major version 9 on).
    bool ExtraSwitches = false;
};
// The arguments that open the data source in the sibling, one per switch
// and unquoted; the password is never among them.
QStringList GridwiseDataSourceArguments(const TGridwiseDataSource &Source);

} // namespace tabulix
