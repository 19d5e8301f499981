#pragma once

// Records as an SQL script for a target dialect: one INSERT, MERGE, UPDATE
// or DELETE per record, batch INSERTs or a PostgreSQL COPY block, with the
// target table's DDL (or the statement that empties it) before the rows and
// transaction statements every CommitInterval rows.

#include "wzcommon/dataexport/wzExport.h"

#include <QStringList>

namespace tabulix {

enum TSQLStatementType { sttInsert, sttMerge, sttUpdate, sttDelete, sttCopy, sttBatchInsert };

class TWZExport2SQL : public TWZExport {
    Q_OBJECT
    Q_PROPERTY(QString Separator READ Separator WRITE SetSeparator)
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
    Q_PROPERTY(QString TableDescription READ TableDescription WRITE SetTableDescription)
    Q_PROPERTY(int TargetDBType READ TargetDBTypeOrdinal WRITE SetTargetDBTypeOrdinal)
    Q_PROPERTY(bool AddDDL READ AddDDL WRITE SetAddDDL)
    Q_PROPERTY(bool DDLAddIndices READ DDLAddIndices WRITE SetDDLAddIndices)
    Q_PROPERTY(bool DDLCheckExistence READ DDLCheckExistence WRITE SetDDLCheckExistence)
    Q_PROPERTY(bool EmptyTable READ EmptyTable WRITE SetEmptyTable)
    Q_PROPERTY(bool DropTable READ DropTable WRITE SetDropTable)
    Q_PROPERTY(int CommitInterval READ CommitInterval WRITE SetCommitInterval)
    Q_PROPERTY(bool UseParameterizedQueries READ UseParameterizedQueries WRITE SetUseParameterizedQueries)
    Q_PROPERTY(tabulix::TSQLStatementType SQLStatementType READ SQLStatementType WRITE SetSQLStatementType)
    Q_PROPERTY(QStringList KeyFields READ KeyFields WRITE SetKeyFields)
public:
    TWZExport2SQL();
    ~TWZExport2SQL() override;

    std::unique_ptr<TWZExport> CreateInstance() const override { return std::make_unique<TWZExport2SQL>(); }
    QString GetDescription() const override;
    void DefineProperties(TPropertyTable &table) const override;
    QList<TExportMode> ContinuableModes() const override { return {emAppend}; }

    QString Separator() const { return FSeparator; }
    // An empty separator stores ";".
    void SetSeparator(const QString &value) { FSeparator = value.isEmpty() ? QStringLiteral(";") : value; }
    QString TableName() const { return FTableName; }
    void SetTableName(const QString &value) { FTableName = value; }
    QString TableDescription() const { return FTableDescription; }
    void SetTableDescription(const QString &value) { FTableDescription = value; }
    TDBDrv TargetDBType() const { return FTargetDBType; }
    void SetTargetDBType(TDBDrv value) { FTargetDBType = value; }
    bool AddDDL() const { return FAddDDL; }
    void SetAddDDL(bool value) { FAddDDL = value; }
    bool DDLAddIndices() const { return FDDLAddIndices; }
    void SetDDLAddIndices(bool value) { FDDLAddIndices = value; }
    bool DDLCheckExistence() const { return FDDLCheckExistence; }
    void SetDDLCheckExistence(bool value) { FDDLCheckExistence = value; }
    bool EmptyTable() const { return FEmptyTable; }
    void SetEmptyTable(bool value) { FEmptyTable = value; }
    bool DropTable() const { return FDropTable; }
    void SetDropTable(bool value) { FDropTable = value; }
    int CommitInterval() const { return FCommitInterval; }
    void SetCommitInterval(int value) { FCommitInterval = value; }
    bool UseParameterizedQueries() const { return FUseParameterizedQueries; }
    void SetUseParameterizedQueries(bool value) { FUseParameterizedQueries = value; }
    TSQLStatementType SQLStatementType() const { return FSQLStatementType; }
    void SetSQLStatementType(TSQLStatementType value) { FSQLStatementType = value; }
    QStringList KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QStringList &value) { FKeyFields = value; }
    // Comma-separated names (quoted items allowed), trimmed, empty ones
    // dropped.
    void SetKeyFieldsCommaSeparated(const QString &Value);

    void SetLineTerminator(const QString &value) override;
    void CheckMappings() override;
    // Numbers are written with a point and no thousands separator; the
    // program's separators are back afterwards.
    void ExportToStream(QIODevice &stream) override;
    // A comment line in the script.
    void WriteWatermark(const QString &AText);

protected:
    void PrepareAppend(QIODevice &stream) override;
    void WriteHeader() override;
    void WriteFooter() override;
    void WriteRecord(bool KeepBuffered, bool UpdateAggregates) override;
    void WriteCell(int GridColumn, int MappingIndex, bool Totals) override;
    // What goes before a value of the statement.
    virtual void WriteCellSeparator();
    // A dropped row takes back the transaction, COPY and batch heads it
    // opened, since their text goes with it.
    void RestoreRowState() override;

private:
    int TargetDBTypeOrdinal() const { return int(FTargetDBType); }
    void SetTargetDBTypeOrdinal(int value) { FTargetDBType = TDBDrv(value); }
    void InitGlobalSettings();
    void EndBatch();
    void WriteStatement(bool UpdateAggregates);
    QString GetValueLiteral(const TField *Field, int MappingIndex, bool FromCellParams);
    // "Row 3, column NOTE" for messages.
    QString CellName(int MappingIndex) const;
    QString QuotedColumn(const QString &Name) const;
    static QString MergeAlias(const QString &TargetName);
    bool IsKeyField(const QString &TargetName) const;
    // "t.key = value AND ..." for UPDATE and DELETE.
    QString KeyConditions();
    QString MergeTail();
    // The quoted column of a key; "<wrong key field>" when no mapping has it.
    QString KeyColumn(const QString &Key) const;
    bool AllColumnsAreKeys() const;
    bool IsMySql() const;
    // The mappings that are columns of the statements.
    QList<int> ColumnMappings() const;
    void ReadSourceColumnDefs(class TwzColDefs &ColDefs) const;
    // Marks the key fields as the primary key of the table a MERGE creates.
    void DeclareMergeKey(class TFieldMappings &Keyed) const;
    // Every text of the script goes through these, which keep the length of
    // the current line.
    void WriteText(const QString &Text);
    void WriteLine(const QString &Text);
    // Starts a new line when the first line of Text would make the current
    // one longer than the target's script tool takes.
    void BreakLineBefore(const QString &Text);
    // The alias of the table in UPDATE and DELETE as the dialect takes it
    // (" t", " AS t" or none), and "t." before a column when there is one.
    QString TableAlias() const;
    QString AliasPrefix() const;
    // The INSERT of an emulated MERGE being written inside a comment.
    bool InMergeComment() const { return FMergeInsert && !Parent() && !IsMySql(); }

    bool FFirstCell = false;
    QString FSeparator = QStringLiteral(";");
    QString FTableName = QStringLiteral("MYTABLE");
    QString FTableDescription;
    TDBDrv FTargetDBType = ddBdeStd;
    bool FAddDDL = false;
    bool FDDLCheckExistence = false;
    bool FDDLAddIndices = false;
    bool FEmptyTable = false;
    bool FDropTable = false;
    int FCommitInterval = 100;
    bool FUseParameterizedQueries = false;
    bool FIdentityInsert = false;
    bool FTransactionStarted = false;
    TSQLStatementType FSQLStatementType = sttInsert;
    QStringList FKeyFields;
    bool FGlobalSettingsInitialized = false;
    TDbEngine FTargetDBE = grwBDE;
    TDbEngine FParentDBE = grwUnknown;
    QString FSQLTableName;
    QString FFieldList;
    bool FBatchStartTextIntialized = false;
    int FBatchCurrentRowCount = 0;
    // Inside the MySQL MERGE emulation the INSERT becomes INSERT IGNORE and
    // has no line end of its own.
    bool FMergeInsert = false;
    // PostgreSQL's client warns of a COMMIT without a transaction: each
    // commit interval opens one.
    bool m_transactionBegun = false;
    // The statement being written, in bytes, against the script tool's
    // limit.
    qsizetype m_statementBytes = 0;
    // The heads as they stood before the row being written.
    struct RowHeads {
        bool transactionStarted = false;
        bool transactionBegun = false;
        bool batchStarted = false;
        qsizetype lineBytes = 0;
    } m_rowHeads;
    // The bytes written on the script's current line.
    qsizetype m_lineBytes = 0;
};

} // namespace tabulix
