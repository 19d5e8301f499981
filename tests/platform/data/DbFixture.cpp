/*
 * Derives the shared test table's contents from row and column numbers alone, so expected values
 * need no storage. createFixture writes what cell returns; a test can later call cell with the
 * same numbers and let sameValue compare the result with what it read. Column numbers are indexes
 * into kColumns, so the switches and the type list depend on that array's order.
 */
#include "tests/platform/data/DbFixture.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace tabulix::test::family {

QVariant cell(int row, int col)
{
    // Column 0 is the key and stays filled. Row 1 gets nulls in columns 3 and 13 (7 + 3 = 10, 7 +
    // 13 = 20), row 2 in column 6.
    if (col > 0 && (row * 7 + col) % 10 == 0)
        return QVariant();
    switch (col) {
    case 0: return row;
    case 1: return (row * 37) % 23 - 5;
    case 2: return qlonglong(row) * 10000000000LL + 7;
    case 3: return row * 10.25 - 100;
    case 4: return row * 1.125;
    case 5: return QStringLiteral("it's \"name\" %1 \\ end").arg(row, 2, 10, QLatin1Char('0'));
    // Fills char(4) exactly for the fixture's rows: row 3 gives D039.
    case 6: return QStringLiteral("%1%2").arg(QChar(u'A' + row % 5)).arg(row * 13 % 1000, 3, 10, QLatin1Char('0'));
    case 7: return QStringLiteral("Привіт ž %1").arg(row);
    case 8: return QStringLiteral("line one %1\nline two\r\nend").arg(row);
    case 9: return QDate(2020, 1, 1).addDays(row * 17);
    case 10: return QTime(row % 24, row * 7 % 60, row * 11 % 60);
    case 11: return QDateTime(QDate(2021, 6, 15).addDays(-row * 3), QTime(row % 24, 30, row % 60), Qt::UTC);
    case 12: return row % 3 == 0;
    case 13: {
        QByteArray b;
        // The mask wraps values at 256: in row 6, index 10 gives 186 + 70 = 256, a zero byte in
        // the middle of the data.
        for (int i = 0; i < 20 + row; ++i)
            b.append(char((row * 31 + i * 7) & 0xff));
        return b;
    }
    }
    return QVariant();
}

bool sameValue(const QVariant &got, const QVariant &want, int col)
{
    // An invalid variant from cell and a typed null from a driver both count as null, and null
    // never equals a value.
    const bool gn = !got.isValid() || got.isNull(), wn = !want.isValid() || want.isNull();
    if (gn || wn)
        return gn == wn;
    switch (col) {
    case 3: case 4: return qAbs(got.toDouble() - want.toDouble()) < 1e-9;
    case 6: return got.toString().trimmed() == want.toString();
    // Leaves the time zone out: cell builds UTC times, while the column type keeps no zone.
    case 11: return got.toDateTime().date() == want.toDateTime().date()
                 && got.toDateTime().time() == want.toDateTime().time();
    default: return got == want;
    }
}

void createFixture(DbSession &db, const QString &table)
{
    TSQLConnection &c = db.conn();
    QStringList defs;
    for (const Column &col : kColumns)
        defs << QStringLiteral("%1 %2").arg(QString::fromLatin1(col.name), db.typeOf(col.type));
    ExecDdl(c, QStringLiteral("create table %1 (%2)").arg(c.QuoteIdentifier(table), defs.join(QStringLiteral(", "))), table, true);
    QStringList names, marks;
    for (const Column &col : kColumns) {
        names << QString::fromLatin1(col.name);
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                               .arg(c.QuoteIdentifier(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    c.StartTransaction();
    for (int r = 1; r <= kRows; ++r) {
        QVariantList values;
        for (int col = 0; col < kColumnCount; ++col) {
            QVariant v = cell(r, col);
            if (!v.isValid()) {
                // cell's null has no type, so the bound parameter takes one from here. The entries
                // follow kColumns; a new column needs its own.
                static const QMetaType types[] = {
                    QMetaType::fromType<int>(), QMetaType::fromType<int>(), QMetaType::fromType<qlonglong>(),
                    QMetaType::fromType<double>(), QMetaType::fromType<double>(), QMetaType::fromType<QString>(),
                    QMetaType::fromType<QString>(), QMetaType::fromType<QString>(), QMetaType::fromType<QString>(),
                    QMetaType::fromType<QDate>(), QMetaType::fromType<QTime>(), QMetaType::fromType<QDateTime>(),
                    QMetaType::fromType<bool>(), QMetaType::fromType<QByteArray>()};
                v = QVariant(types[col]);
            }
            values << v;
        }
        c.ExecSQL(insert, values);
    }
    c.Commit();
}

} // namespace tabulix::test::family
