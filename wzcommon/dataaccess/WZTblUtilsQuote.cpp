/*
 * Decides whether a table or column name must be quoted for a given driver and engine, and adds
 * the quotes. The list and column-definition functions pass each name through
 * QuoteIdentifierIfNeeded, so the rules sit in one place. Nothing here keeps state.
 */
#include "wzcommon/dataaccess/WZTblUtilsQuote.h"

#include "platform/rtl/StringList.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzDialectCaps.h"

#include <QStringList>

namespace tabulix {

namespace {

bool isPlainIdentifierChar(QChar c)
{
    // ASCII ranges only, so an accented letter such as é counts as not plain and forces quoting.
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

bool hasOnlyPlainChars(QStringView text)
{
    for (QChar c : text) {
        if (!isPlainIdentifierChar(c))
            return false;
    }
    // Empty text also passes.
    return true;
}

bool isLocalSQLDrv(TDBDrv drv)
{
    return drv == ddBdeStd || drv == ddDBASE || drv == ddPDOX || drv == ddSQL;
}

} // namespace

QString QuoteIdentifierIfNeeded(const QString &Name, const QString &Qualifier, const QString &FileExt, TDBDrv Drv,
                                TDbEngine Engine)
{
    if (Name.isEmpty())
        return Name;
    const int style = DrvIdentifierQuoteStyle(Drv, Engine != grwADO);
    const int identCase = DrvIdentifierCase(Drv);
    const bool quoted = IsQuotedIdentifier(Name, style);

    bool needsQuoting = false;
    // A name that already has quotes never gets a second pair; here the flag only decides whether
    // it goes on to the qualifier step below.
    if (quoted) {
        needsQuoting = (Engine == grwBDE && isLocalSQLDrv(Drv))
                       || !hasOnlyPlainChars(QStringView(Name).mid(1, Name.size() - 2));
    } else {
        // With identCase 1, ORDERS can stay bare but Orders is quoted, since it differs from its
        // upper-case form; identCase 0 does the same for lower case.
        needsQuoting = IsSQLKeyword(Name, Drv)
                       || (Drv == ddACCESS && Name.toLower() == QLatin1String("currency"))
                       || IsNumberText(Name, true)
                       || (identCase == 1 && Name != Name.toUpper())
                       || (identCase == 0 && Name != Name.toLower())
                       || !hasOnlyPlainChars(Name);
    }
    // Names that leave here never receive the qualifier, even when one was passed.
    if (!needsQuoting)
        return Name;

    QString result = quoted ? Name : QuoteByStyle(Name, style);
    if (Engine != grwADO && !Qualifier.isEmpty() && !result.contains(Qualifier)) {
        const QString ext = FileExt.toLower();
        // For ddBdeStd and ddSQL the file extension decides: .DBF, lower-cased above, qualifies,
        // while .txt does not.
        const bool qualify = Drv == ddDBASE || Drv == ddPDOX
                             || ((Drv == ddBdeStd || Drv == ddSQL)
                                 && (ext == QLatin1String(".db") || ext == QLatin1String(".dbf")));
        if (qualify)
            result = Qualifier + u'.' + result;
    }
    return result;
}

QString QuoteIdentifierList(const QString &CommaSeparatedNames, TDBDrv Drv, TDbEngine Engine)
{
    // A single name skips the list parsing and is handled whole, spaces included.
    if (!CommaSeparatedNames.contains(u','))
        return QuoteIdentifierIfNeeded(CommaSeparatedNames, QString(), QString(), Drv, Engine);
    TStringList items;
    items.SetCommaText(CommaSeparatedNames);
    QStringList quoted;
    for (int i = 0; i < items.Count(); ++i)
        quoted << QuoteIdentifierIfNeeded(items[i], QString(), QString(), Drv, Engine);
    return quoted.join(QStringLiteral(", "));
}

QString GetCommaSeparated(const TwzColDefs &ColDefs, bool IncludeComputed, int LineSize)
{
    const TDBDrv drv = ColDefs.DBDrv();
    // The empty qualifier means names are quoted but never prefixed.
    return ColDefs.GetCommaSeparated(IncludeComputed, LineSize, [drv](const QString &name) {
        return QuoteIdentifierIfNeeded(name, QString(), QString(), drv, grwUnknown);
    });
}

} // namespace tabulix
