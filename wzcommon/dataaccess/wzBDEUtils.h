#pragma once

// Aliases of the file and database drivers. There is no separate database
// engine here: the session is an alias table kept in "aliases.ini" in the
// settings folder (one section per alias, "DRIVER" naming its driver, the
// other keys its parameters), plus the aliases a session adds for itself,
// which are never written. STANDARD aliases name a folder ("PATH") of dBase
// or text tables; Paradox tables are not readable here.

#include <QByteArray>
#include <QString>

namespace tabulix {

class TStrings;

// The alias file the session reads; set before first use (tests, a
// portable settings folder). An empty name restores the default.
void SetBdeAliasFileName(const QString &fileName);
QString BdeAliasFileName();
// Reads the alias file again and forgets the session's own aliases.
void ReloadBdeAliases();

bool IsBdeAlias(const QString &alias);
void GetBdeAliasNames(TStrings &list);
// Adds an alias for this session only: "name=value" parameter lines.
void AddBdeSessionAlias(const QString &alias, const QString &driver, const TStrings &params);

void GetBdeAliasForFile(const QString &fileName, TStrings *aliasList, QString &alias);
QString GetUniqueBdeAliasName(const QString &baseName);
QString ReadBdeAliasParam(const QString &paramName, const QString &aliasName);
void EnsureBdeStarted();
void StartBdeEngine();
bool IsBdeStarted();
// No engine library exists: always empty, and no version is ever reached.
QString GetBdeDllPath();
bool IsBdeVersionAtLeast(int version);
// The alias's folder ("PATH"); raises EInvalidOperation for an unknown alias.
QString GetBdeAliasPath(const QString &aliasName);
QString GetDbAliasDriverName(const QString &aliasName);
QByteArray ToOemString(const QString &text);

} // namespace tabulix
