#pragma once

// Recorded Oracle catalogue rows: the columns of the column-definition
// queries and a table SCOTT.EMP as the table script reads it.

#include "tests/wzcommon/dialects/RecordedQuery.h"

namespace tabulix::test {

// The columns of the column-definition queries.
inline const QStringList kOraColumnDefColumns = {
    QStringLiteral("FIELD_POSITION"), QStringLiteral("FIELD_NAME"),     QStringLiteral("TYPE_NAME"),
    QStringLiteral("CHAR_LENGTH"),    QStringLiteral("FIELD_LENGTH"),   QStringLiteral("FIELD_PRECISION"),
    QStringLiteral("FIELD_SCALE"),    QStringLiteral("IS_NULLABLE"),    QStringLiteral("DEFAULT_SOURCE"),
    QStringLiteral("FIELD_DESCR"),    QStringLiteral("COLLATION"),      QStringLiteral("IDENTITY_COLUMN"),
    QStringLiteral("DEFAULT_ON_NULL"), QStringLiteral("IDENTITY_TYPE"), QStringLiteral("IDENTITY_MIN"),
    QStringLiteral("IDENTITY_MAX"),   QStringLiteral("IDENTITY_INC"),   QStringLiteral("IDENTITY_CYCLE"),
    QStringLiteral("IDENTITY_ORDER"), QStringLiteral("IDENTITY_CACHE_SIZE"), QStringLiteral("IDENTITY_START"),
    QStringLiteral("VIRTUAL_COLUMN")};

inline const QStringList kTableColumns = {
    QStringLiteral("PARTITIONED"),   QStringLiteral("DEGREE"),      QStringLiteral("INSTANCES"),
    QStringLiteral("TEMPORARY"),     QStringLiteral("DURATION"),    QStringLiteral("CACHE"),
    QStringLiteral("TABLESPACE_NAME"), QStringLiteral("PCT_USED"),  QStringLiteral("PCT_FREE"),
    QStringLiteral("INI_TRANS"),     QStringLiteral("MAX_TRANS"),   QStringLiteral("INITIAL_EXTENT"),
    QStringLiteral("MIN_EXTENTS"),   QStringLiteral("MAX_EXTENTS"), QStringLiteral("PCT_INCREASE"),
    QStringLiteral("BUFFER_POOL"),   QStringLiteral("LOGGING"),     QStringLiteral("COMPRESSION"),
    QStringLiteral("MONITORING")};

// An ordinary table's catalogue row, in the order of kTableColumns.
inline const QString kOrdinaryRow = QStringLiteral(
    "NO\t         1\t         1\tN\t\\N\tY\tUSERS\t\\N\t10\t1\t255\t65536\t1\t2147483645\t\\N\tDEFAULT\tYES\tDISABLED\tYES");

// A server that knows SCOTT.EMP as a table of the given kind.
struct EmpServer : RecordedOra {
    explicit EmpServer(const QString &tableRow = kOrdinaryRow, const QString &kind = QStringLiteral("NO\tNO"))
    {
        cat.answer(QStringLiteral("TABLES where table_name"), {QStringLiteral("ONE")}, QStringLiteral("1"));
        cat.answer(QStringLiteral("ISPARTITIONED"), {QStringLiteral("ISPARTITIONED"), QStringLiteral("ISEXTERNAL")},
                   kind);
        cat.answer(QStringLiteral("select * from sys."), kTableColumns, tableRow);
    }
};

} // namespace tabulix::test
