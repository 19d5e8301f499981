/*
 * Answers capability questions about a driver kind from fixed lists and enumerator ranges, with no
 * state and no required call order. Some functions name the drivers that qualify and return false
 * for the rest; others name the exceptions and return true for the rest, so a new TDBDrv value
 * already gets an answer from each before anyone adds it. The range tests depend on the
 * declaration order of TDBDrv.
 */
#include "wzcommon/foundation/wzDialectCaps.h"

#include "platform/rtl/StringList.h"

#include <initializer_list>

namespace tabulix {

namespace {

// Both ends are included. Moving or inserting an enumerator can change which drivers a range
// covers, without a compile error.
bool inRange(TDBDrv d, TDBDrv first, TDBDrv last)
{
    return d >= first && d <= last;
}

bool isOneOf(TDBDrv d, std::initializer_list<TDBDrv> set)
{
    for (TDBDrv x : set) {
        if (x == d)
            return true;
    }
    return false;
}

} // namespace

bool IsFileFormatDrv(TDBDrv d)
{
    return inRange(d, ddDBASE, ddSQL) || inRange(d, ddLotus, ddCSV) || inRange(d, ddRTF, ddCustom);
}

bool IsDatabaseDrv(TDBDrv d)
{
    return !(inRange(d, ddBdeStd, ddSQL) || inRange(d, ddLotus, ddDBASESimple) || d == ddRTF
             || d == ddPDF);
}

bool IsSQLDatabaseDrv(TDBDrv d)
{
    return inRange(d, ddIB, ddAdvantageDB);
}

// ddUnknown counts as read-only, so a driver that is not determined is not taken for writable.
bool IsReadOnlyDrv(TDBDrv d)
{
    return isOneOf(d, {ddUnknown, ddASCII, ddTXT, ddHTML, ddSQL, ddRTF, ddPDF})
           || inRange(d, ddLotus, ddDBASESimple);
}

bool DrvNeedsLogin(TDBDrv d)
{
    return IsDatabaseDrv(d) && d != ddACCESS && d != ddSQLite;
}

bool DrvHasSchemas(TDBDrv d)
{
    return isOneOf(d, {ddPGSQL, ddRedshift, ddORA, ddMSSQL, ddMYSQL, ddDB2});
}

bool DrvSupportsWithQueries(TDBDrv d)
{
    return isOneOf(d, {ddPGSQL, ddRedshift, ddORA, ddMSSQL, ddMYSQL, ddDB2, ddSQLAnywhere});
}

bool DrvSupportsTableComments(TDBDrv d)
{
    return isOneOf(d, {ddPGSQL, ddRedshift, ddORA, ddMSSQL, ddMYSQL});
}

bool DrvSupportsColumnComments(TDBDrv d)
{
    return DrvSupportsTableComments(d);
}

bool DrvSupportsColumnCharset(TDBDrv d)
{
    return isOneOf(d, {ddIB, ddFB, ddMYSQL});
}

bool DrvSupportsColumnCollation(TDBDrv d)
{
    return isOneOf(d, {ddIB, ddFB, ddPGSQL, ddORA, ddMSSQL, ddMYSQL});
}

bool DrvSupportsComputedColumns(TDBDrv d, int majorVersion)
{
    // An unknown version is taken as supporting the feature. The version matters for ddPGSQL only.
    if (d == ddPGSQL)
        return majorVersion == 0 || majorVersion >= 13;
    return isOneOf(d, {ddIB, ddFB, ddORA, ddMSSQL, ddMYSQL});
}

// Narrower than DrvSupportsComputedColumns: ddIB and ddFB take computed columns, but not stored
// ones.
bool DrvSupportsStoredComputedColumns(TDBDrv d, int majorVersion)
{
    if (d == ddPGSQL)
        return majorVersion == 0 || majorVersion >= 13;
    return isOneOf(d, {ddORA, ddMSSQL, ddMYSQL});
}

bool DrvSupportsIdentityColumns(TDBDrv d, int majorVersion)
{
    if (!isOneOf(d, {ddFB, ddPGSQL, ddORA, ddMSSQL, ddMYSQL, ddDB2}))
        return false;
    if (majorVersion == 0)
        return true;
    // Lowest version per driver: ddFB gives false for 2 and true for 3. A driver added to the list
    // above needs a case here too, or it would be supported for version 0 and refused for each
    // known version.
    switch (d) {
    case ddDB2: return true;
    case ddMSSQL:
    case ddMYSQL: return majorVersion >= 1;
    case ddFB: return majorVersion >= 3;
    case ddPGSQL: return majorVersion >= 10;
    case ddORA: return majorVersion >= 12;
    default: return false;
    }
}

bool DrvSupportsNotNull(TDbEngine engine, TDBDrv d)
{
    if (isOneOf(d, {ddASCII, ddTXT, ddHTML, ddFoxPro, ddRTF, ddPDF}) || inRange(d, ddLotus, ddCSV))
        return false;
    // These two formats lose NOT NULL only through ADO; with another engine they reach the true
    // below.
    if ((d == ddDBASE || d == ddPDOX) && engine == grwADO)
        return false;
    return true;
}

bool DrvSupportsPrimaryKey(TDBDrv d)
{
    return !(isOneOf(d, {ddDBASE, ddASCII, ddTXT, ddHTML, ddRTF, ddPDF})
             || inRange(d, ddLotus, ddFoxPro));
}

bool DrvSupportsIndexes(TDBDrv d)
{
    return !(isOneOf(d, {ddASCII, ddTXT, ddHTML, ddRTF, ddPDF}) || inRange(d, ddLotus, ddCSV));
}

bool DrvSupportsMerge(TDBDrv d)
{
    return isOneOf(d, {ddORA, ddMSSQL, ddDB2, ddTeradata});
}

bool DrvSupportsTruncate(TDBDrv d)
{
    return isOneOf(d, {ddIB, ddPGSQL, ddRedshift, ddORA, ddMSSQL, ddMYSQL, ddSYBASE, ddINFORMIX,
                       ddDB2, ddSQLAnywhere});
}

// Names the drivers that need no commit; one that is not listed is assumed to need it.
bool DrvNeedsCommit(TDBDrv d)
{
    return !(inRange(d, ddBdeStd, ddSQL) || inRange(d, ddExcelXlsx, ddExcelOLE)
             || isOneOf(d, {ddOds, ddWordOLE, ddCSV, ddDBASESimple, ddFoxPro}));
}

int DrvIdentifierCase(TDBDrv d)
{
    if (isOneOf(d, {ddPGSQL, ddRedshift, ddMSSQL, ddMSSQLCE, ddMYSQL, ddSYBASE}))
        return 0;
    if (isOneOf(d, {ddPDOX, ddTXT, ddHTML, ddSQL, ddACCESS, ddSQLite, ddRTF, ddPDF, ddJSON,
                    ddCustom})
        || inRange(d, ddAdvantageDB, ddCSV))
        return 2;
    return 1;
}

int DrvIdentifierQuoteStyle(TDBDrv d, bool notADO)
{
    if (isOneOf(d, {ddHTML, ddACCESS, ddMSSQL}))
        return 4;
    // Here the style follows the connection: ddDBASE names get square brackets through ADO and
    // double quotes otherwise.
    if (isOneOf(d, {ddDBASE, ddPDOX, ddTXT, ddExcelXlsx, ddExcel, ddDBASESimple, ddFoxPro}))
        return notADO ? 1 : 4;
    if (d == ddMYSQL)
        return 3;
    return 1;
}

int DrvMaxTableNameLength(TDBDrv d)
{
    switch (d) {
    case ddDBASE:
    case ddDBASESimple: return 31;
    case ddPDOX: return 25;
    case ddACCESS: return 64;
    case ddIB: return 67;
    case ddFB: return 63;
    case ddPGSQL: return 63;
    case ddIngres: return 256;
    case ddSQLBase: return 18;
    case ddMYSQL: return 64;
    case ddSYBASE: return 255;
    case ddINFORMIX: return 18;
    case ddDB2: return 30;
    case ddSQLite: return 255;
    case ddTeradata: return 30;
    case ddSQLAnywhere: return 255;
    case ddAdvantageDB: return 32;
    case ddCSV: return 255;
    // ddORA and ddMSSQL, among others, have no case and take this value.
    default: return 128;
    }
}

int DrvMaxFieldNameLength(TDBDrv d, const TStrings *options)
{
    switch (d) {
    case ddDBASE:
    case ddDBASESimple:
        // Only the exact text 7 raises the limit from 10 to 30; null options keep 10.
        return options && options->Values(QStringLiteral("DBFLevel")) == u"7" ? 30 : 10;
    case ddFoxPro:
    case ddVFoxPro: return 10;
    case ddPDOX: return 25;
    case ddTXT:
    case ddACCESS:
    case ddMYSQL:
    case ddExcel: return 64;
    case ddPGSQL:
    case ddRedshift: return 63;
    case ddORA:
    case ddDB2: return 30;
    case ddMSSQL: return 128;
    // Well below the fallback for table names: ddSQLite allows 255 characters for a table but 31
    // for a field.
    default: return 31;
    }
}

} // namespace tabulix
