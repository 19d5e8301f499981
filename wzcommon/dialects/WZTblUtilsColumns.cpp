/*
 * Works out the column definitions of one table and, on request, the text of its CREATE script.
 * GetDBObjectDDL first lets the dialect's catalogue reader fill the list through a separate query;
 * only a list that is still empty is filled from field definitions, which come from a file table,
 * a table component or a select without rows. The catalogue query and the column text it gave are
 * then reused for the script. GetDatasetTableColumnDefs finds the table name behind a dataset,
 * runs the same path and finally puts the dataset's own data types over those that were read.
 */
#include "wzcommon/dialects/WZTblUtilsColumns.h"

#include "platform/data/DbfDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/TextDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/wzFileTables.h"
#include "wzcommon/dialects/WZTblUtilsObjectName.h"
#include "wzcommon/dialects/wzColumnTypeSQL.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/dialects/wzMSSQLScripts.h"
#include "wzcommon/dialects/wzMySQLScripts.h"
#include "wzcommon/dialects/wzOraScripts.h"
#include "wzcommon/dialects/wzPGScripts.h"
#include "wzcommon/dialects/wzUtils_FB.h"
#include "wzcommon/dialects/wzUtils_IB.h"
#include "wzcommon/dialects/wzUtils_MSSQL.h"
#include "wzcommon/dialects/wzUtils_MySQL.h"
#include "wzcommon/dialects/wzUtils_Ora.h"
#include "wzcommon/dialects/wzUtils_PGSQL.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <QFileInfo>

#include <memory>

namespace tabulix {

namespace {

// The dialect's own reader on a query of the dataset's connection; returns
// the column part of CREATE TABLE it wrote.
QString readFromCatalogue(const QString &tableName, const QString &schema, TDBDrv drv, TDataSet *query,
                          TwzColDefs &colDefs)
{
    switch (drv) {
    case ddIB:
    case ddFB: {
        // A name in double quotes keeps its letter case; the catalogue holds
        // it without the quotes.
        const QString name = IsDoubleQuoted(tableName) ? UnquoteDouble(tableName) : tableName.toUpper();
        if (drv == ddIB)
            return IBGetColumnDefs(query, name, &colDefs, nullptr);
        return FBGetColumnDefs(query, name, &colDefs, nullptr);
    }
    case ddPGSQL:
    case ddRedshift: return PGGetColumnDefs(query, QString(), tableName, schema, &colDefs, false);
    case ddORA: {
        QString owner = schema;
        QString table = tableName;
        // The quoted form is split at its first dot, so an owner inside the name wins over schema.
        // If it reads scott.emp, dot is 5, owner becomes SCOTT and table becomes emp. An owner in
        // double quotes loses the quotes but keeps its case, while the table part goes to the
        // reader as it was quoted.
        const QString quoted = OraQuoteDBObjectName(tableName, false);
        const qsizetype dot = quoted.indexOf(u'.');
        // A name without a dot, or with one at the very start, keeps the schema and table name as
        // they were passed in.
        if (dot > 0) {
            owner = quoted.left(dot);
            owner = IsDoubleQuoted(owner) ? UnquoteDouble(owner) : owner.toUpper();
            table = quoted.mid(dot + 1);
        }
        return OraGetColumnDefs(query, table, owner, &colDefs);
    }
    case ddMSSQL: {
        QString object, schemaPart, database;
        MSSQLSplitObjectName(tableName, schema, query, false, object, schemaPart, database);
        return MSSQLGetColumnDefs(query, object, schemaPart, &colDefs);
    }
    case ddMYSQL:
        return MySQLGetColumnDefs(query, tableName, schema, QString(), QString(), nullptr, false, &colDefs);
    // An unlisted dialect leaves colDefs untouched, which sends GetDBObjectDDL on to the field
    // definitions.
    default: return QString();
    }
}

// The table's script from the dialect's object-script entry; empty for a
// dialect that has none.
QString scriptTable(const QString &tableName, const QString &schema, const QString &terminator, TDBDrv drv,
                    TDataSet *query, const TDBObjectScriptOptions *options, TStrings *attributes,
                    const QString &columnText)
{
    // columnText is what readFromCatalogue returned for the same table; it is empty when that
    // reader threw before returning.
    const QString type = QStringLiteral("TABLE");
    switch (drv) {
    case ddORA: return OraGetDBObjectDDL(type, tableName, terminator, query, options, attributes, columnText);
    case ddMSSQL:
        return MSSQLGetDBObjectDDL(type, tableName, schema, terminator, query, options, attributes, columnText);
    case ddIB: return IBGetDBObjectDDL(type, tableName, terminator, query, options, attributes, columnText);
    case ddFB: return FBGetDBObjectDDL(type, tableName, terminator, query, options, attributes, columnText);
    case ddMYSQL:
        return MySQLGetDBObjectDDL(type, tableName, schema, terminator, query, options, attributes, columnText);
    case ddPGSQL:
    case ddRedshift:
        return PGGetDBObjectDDL(QString(), type, tableName, schema, terminator, query, options, attributes, columnText);
    default: return QString();
    }
}

// Names the drivers for which describeTable may try a bracketed name after a failed select; with
// other drivers the first error is rethrown at once.
bool isFileTableDrv(TDBDrv drv)
{
    switch (drv) {
    case ddDBASE:
    case ddPDOX:
    case ddTXT:
    case ddHTML:
    case ddACCESS:
    case ddLotus:
    case ddExcel:
    case ddCSV:
    case ddVFoxPro: return true;
    default: return false;
    }
}

void openEmptySelect(TSQLQuery &query, const QString &quotedName)
{
    // Closing comes first because describeTable may run this twice on one query, the second time
    // after a failed attempt. The condition 1=2 matches no row, so only the column layout is
    // fetched.
    query.Close();
    query.SetSQL(QStringLiteral("select * from ") + quotedName + QStringLiteral(" where 1=2"));
    query.FieldDefsUpdate();
    query.Open();
}

// A table file in the folder of a file dataset (a text or dBase table of an
// alias or a folder), described by the file driver's own field list. The
// dataset's own table is described by its own field definitions.
struct DescribedTable {
    // Set when the dataset was created for this description and destroyed with it, so field
    // definitions must be read while the struct is alive. It stays null when dataSet is the
    // caller's own dataset.
    std::unique_ptr<TDataSet> owned;
    TDataSet *dataSet = nullptr;
    // Handed to GetColumnTypeSQL along with each field definition; file tables are described as
    // grwBDE.
    TDbEngine engine = grwUnknown;
};

// An empty result is the signal for describeTable to take the connection route, which also happens
// for a file dataset that has no file name yet.
QString fileDataSetName(const TDataSet *dataSet)
{
    if (const auto *text = qobject_cast<const TTextDataSet *>(dataSet))
        return text->FileName();
    if (const auto *dbf = qobject_cast<const TDbfDataSet *>(dataSet))
        return dbf->FileName();
    return QString();
}

DescribedTable describeFileTable(const QString &tableName, TDataSet *dataSet, const QString &fileName)
{
    DescribedTable described;
    described.engine = grwBDE;
    const QFileInfo own(fileName);
    // The table may be named with or without its extension and in any letter case: for a dataset
    // on orders.dbf, both ORDERS.DBF and Orders mean the dataset itself.
    if (tableName.compare(own.fileName(), Qt::CaseInsensitive) == 0
        || tableName.compare(own.completeBaseName(), Qt::CaseInsensitive) == 0) {
        // Definitions that are already present are kept; the update runs only when there are none.
        if (dataSet->FieldDefs().Count() == 0)
            dataSet->FieldDefsUpdate();
        described.dataSet = dataSet;
        return described;
    }
    described.owned = CreateFolderTable(own.absolutePath(), tableName);
    described.owned->FieldDefsUpdate();
    described.dataSet = described.owned.get();
    return described;
}

// Field definitions of the table as the connection's driver describes them.
// The dataset stays alive for the caller to read its field definitions.
DescribedTable describeTable(const QString &tableName, TDBDrv drv, TDataSet *dataSet, QString &quotedName)
{
    // The file route and the table component route leave quotedName unchanged; only the ADO select
    // below sets it.
    const QString fileName = fileDataSetName(dataSet);
    if (!fileName.isEmpty())
        return describeFileTable(tableName, dataSet, fileName);
    const auto *source = qobject_cast<const TCustomSQLDataSet *>(dataSet);
    if (!source || !source->Connection())
        throw EDatabaseError(QStringLiteral("The dataset has no database connection"));
    DescribedTable described;
    const TDbEngine engine = source->DbEngine();
    described.engine = engine;
    if (engine != grwADO) {
        auto table = std::make_unique<TSQLTable>();
        table->SetConnection(source->Connection());
        table->SetTableName(tableName);
        table->FieldDefsUpdate();
        // The raw pointer is taken before the move, because moving empties the local unique_ptr.
        described.dataSet = table.get();
        described.owned = std::move(table);
        return described;
    }
    auto query = std::make_unique<TSQLQuery>();
    query->SetConnection(source->Connection());
    quotedName = QuoteDBObjectName(QStringLiteral("TABLE"), tableName, QString(), drv, grwADO);
    try {
        openEmptySelect(*query, quotedName);
    } catch (const EDatabaseError &e) {
        // The file drivers read a name with blanks or punctuation only in
        // brackets, and say so by naming the FROM clause.
        if (!e.message().contains(QLatin1String("FROM")) || IsBracketed(quotedName) || !isFileTableDrv(drv))
            throw;
        // Double quotes are stripped first so that the brackets enclose the bare name: "my file"
        // becomes [my file].
        const QString bracketed = u'[' + UnquoteDouble(quotedName) + u']';
        try {
            openEmptySelect(*query, bracketed);
            // Runs only after the bracketed select has opened, so the caller never receives a
            // bracketed name that was refused.
            quotedName = bracketed;
        } catch (const Exception &) {
            // Ignored: the bracketed name was a second guess; the plain name's query is read as it stands.
        }
    }
    described.dataSet = query.get();
    described.owned = std::move(query);
    return described;
}

} // namespace

QString GetDBObjectDDL(const QString &TableName, const QString &Schema, const QString &Terminator, TDBDrv Drv,
                       TDataSet *DataSet, TwzColDefs &ColDefs, QString &QuotedName, TStrings *Attributes,
                       const TDBObjectScriptOptions *Options)
{
    std::unique_ptr<TSQLQuery> query;
    QString columnText;
    if (HasDialectUnit(Drv)) {
        try {
            // If creating the query fails, query stays null and the script is skipped further
            // down. If only the reader fails, query survives and a script can still be requested
            // through it.
            query = CreateQueryLikeDataset(DataSet);
            columnText = readFromCatalogue(TableName, Schema, Drv, query.get(), ColDefs);
        } catch (const Exception &) {
            // The field definitions below stand in for the catalogue.
        }
    }
    // The number of entries decides, not the success of the reader: columns added before an
    // exception are kept and suppress the fallback. ColDefs is not cleared here, so callers should
    // pass an empty list.
    if (ColDefs.Count() == 0) {
        const DescribedTable described = describeTable(TableName, Drv, DataSet, QuotedName);
        const TDbEngine engine = described.engine;
        const TFieldDefs &fieldDefs = described.dataSet->FieldDefs();
        for (int i = 0; i < fieldDefs.Count(); ++i) {
            const TFieldDef *fd = &fieldDefs[i];
            // A field definition supplies only name, data type and size, so the remaining texts
            // stay empty. GetColumnTypeSQL then works on the new entry with the source engine and
            // the target dialect.
            TwzColDef *def = ColDefs.AddItem(fd->Name, fd->DataType, false, fd->Size, -1, QString(), QString(),
                                             QString(), QString(), QString(), QString(), QString(), false, false,
                                             QString(), QString());
            GetColumnTypeSQL(fd, def, engine, Drv, true, ddUnknown);
        }
    }
    ColDefs.SetDBDrv(Drv);
    // A script that was asked for and could not be written is raised rather
    // than handed back empty.
    if (!Attributes || !Options || !query)
        return QString();
    return scriptTable(TableName, Schema, Terminator, Drv, query.get(), Options, Attributes, columnText);
}

void GetDBObjectDDL(const QString &TableName, const QString &Schema, TDBDrv Drv, TDataSet *DataSet,
                    TwzColDefs &ColDefs, QString &QuotedName)
{
    // With both pointers null the longer overload returns before the script, so the terminator has
    // no effect and there is no text to pass on.
    GetDBObjectDDL(TableName, Schema, QStringLiteral(";"), Drv, DataSet, ColDefs, QuotedName, nullptr, nullptr);
}

void GetDatasetTableColumnDefs(TDataSet *DataSet, TwzColDefs &ColDefs)
{
    const auto *sql = qobject_cast<const TCustomSQLDataSet *>(DataSet);
    const TDbEngine engine = GetDatasetEngine(DataSet);
    TDBDrv drv = ddUnknown;
    // The grwIB engine fixes the dialect by itself; otherwise a SQL dataset is asked, and any
    // other dataset stays ddUnknown.
    if (engine == grwIB)
        drv = ddIB;
    else if (sql)
        drv = sql->DBDrv();
    // Set ahead of the early returns, so the list carries its dialect even when no columns are
    // read.
    ColDefs.SetDBDrv(drv);
    if (!HasDialectUnit(drv))
        return;
    // A table dataset's text serves directly as the table name, whereas a query's text must first
    // yield one. An empty name ends the work with no columns read.
    const QString tableName = IsTableDataset(DataSet) ? GetDatasetSQLText(DataSet)
                                                      : GetSelectAllTableName(GetDatasetSQLText(DataSet), drv);
    if (tableName.isEmpty())
        return;
    try {
        std::unique_ptr<TSQLQuery> query = CreateQueryLikeDataset(DataSet);
        QString quotedName;
        GetDBObjectDDL(tableName, QString(), drv, query.get(), ColDefs, quotedName);
    } catch (const Exception &) {
        // Ignored: the dataset's own field definitions below stand in for the catalogue.
    }
    // Also runs after a swallowed error, on whatever columns were read by then. Only the data type
    // is replaced, and a column the dataset does not have keeps the type it was read with.
    for (int i = 0; i < ColDefs.Count(); ++i) {
        TwzColDef *def = ColDefs.Items(i);
        const int index = IndexOfFieldDefUnquoted(DataSet, def->Name());
        if (index >= 0)
            def->SetDataType(DataSet->FieldDefs()[index].DataType);
    }
}

} // namespace tabulix
