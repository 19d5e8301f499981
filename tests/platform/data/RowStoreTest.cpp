// The record store gives back every value as it was stored: its type, its
// null flag and its value, whether it is kept compactly or as a placed
// variant, and across the block boundaries of many records.

#include "platform/data/RowStore.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <cmath>
#include <limits>

namespace tabulix {
namespace {

// A value of a kind the store places as a variant, counting its instances.
struct RowStoreCounted {
    // Both constructors add one and the destructor takes one away, so temporaries and copies
    // cancel out and the count is the number of objects that exist now. Assignment creates no
    // object and leaves it alone.
    static inline int alive = 0;
    int n = 0;
    RowStoreCounted() { ++alive; }
    RowStoreCounted(const RowStoreCounted &other) : n(other.n) { ++alive; }
    RowStoreCounted &operator=(const RowStoreCounted &) = default;
    ~RowStoreCounted() { --alive; }
    bool operator==(const RowStoreCounted &other) const { return n == other.n; }
};

// Typed nulls, empty values and values next to integer width limits stand beside ordinary ones,
// such as 127 and 128, or -2147483649, one below the 32-bit minimum. The last value is a new UUID
// on each call, so a test must keep one list and compare against that.
QList<QVariant> sampleValues()
{
    const qlonglong big = std::numeric_limits<qlonglong>::max();
    return {
        QVariant(),
        QVariant(QMetaType::fromType<QString>()),
        QVariant(QMetaType::fromType<qlonglong>()),
        QVariant(qlonglong(0)),
        QVariant(qlonglong(-1)),
        QVariant(qlonglong(127)),
        QVariant(qlonglong(128)),
        QVariant(qlonglong(-129)),
        QVariant(qlonglong(40000)),
        QVariant(qlonglong(1) << 31),
        QVariant(-(qlonglong(1) << 31) - 1),
        QVariant(big),
        QVariant(-big - 1),
        QVariant(std::numeric_limits<qulonglong>::max()),
        QVariant(int(-7)),
        QVariant(true),
        QVariant(0.1),
        QVariant(-1e300),
        QVariant(QDate(2024, 2, 29)),
        QVariant(QDate()),
        QVariant(QDate::fromJulianDay(qint64(1) << 40)),
        QVariant(QTime(23, 59, 59, 999)),
        QVariant(QTime()),
        QVariant(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 8), Qt::UTC)),
        QVariant(QDateTime(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC)),
        QVariant(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::LocalTime)),
        QVariant(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::OffsetFromUTC, 3600)),
        QVariant(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), QTimeZone("Europe/Berlin"))),
        QVariant(QDateTime()),
        QVariant(QString()),
        QVariant(QString(QLatin1String(""))),
        QVariant(QStringLiteral("plain")),
        QVariant(QStringLiteral("Grüße aus Köln")),
        QVariant(QStringLiteral("Привет 😀")),
        QVariant(QString(300, QLatin1Char('x'))),
        QVariant(QByteArray()),
        QVariant(QByteArray("")),
        QVariant(QByteArray("\0a\xff", 3)),
        QVariant(QByteArray(70000, '\x7f')),
        QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}),
        QVariant(QUuid::createUuid()),
    };
}

// The fatal type check leaves only this function, so a caller's loop goes on to the next value.
void expectSame(const QVariant &got, const QVariant &want, const char *where)
{
    SCOPED_TRACE(testing::Message() << where << ": " << want.typeName() << " "
                                    << want.toString().left(40).toStdString());
    // Types are compared first because QVariant's equality converts between numeric types: an int
    // 1 equals a qlonglong 1.
    ASSERT_EQ(got.typeId(), want.typeId());
    EXPECT_EQ(got.isNull(), want.isNull());
    EXPECT_EQ(got, want);
    // A null string equals an empty one, so a store that mixed up the two would pass the
    // comparison above. Byte arrays need the same extra check.
    if (want.typeId() == QMetaType::QString) {
        EXPECT_EQ(got.toString().isNull(), want.toString().isNull());
    }
    if (want.typeId() == QMetaType::QByteArray) {
        EXPECT_EQ(got.toByteArray().isNull(), want.toByteArray().isNull());
    }
    // Equality of date-times compares the instant only: 05:06:07 at an offset of 3600 seconds
    // equals 04:06:07 UTC. The spec, offset and zone therefore have to be compared on their own.
    if (want.typeId() == QMetaType::QDateTime) {
        const QDateTime a = got.toDateTime(), b = want.toDateTime();
        EXPECT_EQ(a.timeSpec(), b.timeSpec());
        EXPECT_EQ(a.offsetFromUtc(), b.offsetFromUtc());
        EXPECT_EQ(a.timeZone(), b.timeZone());
    }
}

TEST(RowStore, EveryKindOfValueComesBackAsItWent)
{
    const QList<QVariant> values = sampleValues();
    TRowStore store;
    store.Append(values.constData(), int(values.size()));
    // The same values turned round, so that each follows another kind.
    QList<QVariant> reversed(values.crbegin(), values.crend());
    store.Append(reversed.constData(), int(reversed.size()));
    ASSERT_EQ(store.Count(), 2);
    ASSERT_EQ(store.ValueCount(0), int(values.size()));
    for (int i = 0; i < int(values.size()); ++i) {
        // Record 0 is read value by value and record 1 as a whole list, so both ways of reading
        // are covered.
        expectSame(store.Value(0, i), values[i], "value");
        expectSame(store.Values(1)[i], reversed[i], "list");
    }
    // Reading into variants that already hold values of other kinds, or
    // of the same kind, in place.
    QVariantList into = store.Values(1);
    // Value i lands in a variant holding the kind from the opposite end of the list: the invalid
    // variant at index 0 overwrites a UUID.
    store.ReadValues(0, into);
    for (int i = 0; i < int(values.size()); ++i)
        expectSame(into[i], values[i], "in place");
    // An index just past the record's last value gives an invalid variant.
    EXPECT_FALSE(store.Value(0, int(values.size())).isValid());
}

TEST(RowStore, ReadingInPlaceLeavesCopiesAlone)
{
    const QVariant rows[2][3] = {{QVariant(QStringLiteral("first text")), QVariant(qlonglong(1)),
                                  QVariant(QDateTime(QDate(2020, 1, 1), QTime(1, 0), Qt::UTC))},
                                 {QVariant(QStringLiteral("second")), QVariant(qlonglong(2)),
                                  QVariant(QDateTime(QDate(2022, 2, 2), QTime(2, 0), Qt::UTC))}};
    TRowStore store;
    store.Append(rows[0], 3);
    store.Append(rows[1], 3);
    QVariantList held = store.Values(0);
    // The copy shares its data with the held list, and the string taken next shares its text. If
    // the in-place read wrote into shared data, the old values would change here too.
    const QVariantList copy = held;
    const QString text = held[0].toString();
    store.ReadValues(1, held);
    EXPECT_EQ(held, QVariantList(std::begin(rows[1]), std::end(rows[1])));
    EXPECT_EQ(copy, QVariantList(std::begin(rows[0]), std::end(rows[0])));
    EXPECT_EQ(text, QStringLiteral("first text"));
}

TEST(RowStore, ReplaceTruncateAndDeletedFlags)
{
    TRowStore store;
    for (int i = 0; i < 5; ++i) {
        const QVariant row[] = {QVariant(qlonglong(i)), QVariant(QStringLiteral("row %1").arg(i))};
        store.Append(row, 2);
    }
    store.SetDeleted(1);
    const QVariant changed[] = {QVariant(qlonglong(100)), QVariant(QStringLiteral("changed")), QVariant(2.5)};
    // The new record has three values where the old one had two, so it can't simply take the same
    // room. The deleted flag must survive this, and the record after it must keep its text.
    store.Replace(1, changed, 3);
    EXPECT_TRUE(store.Deleted(1));
    EXPECT_FALSE(store.Deleted(2));
    EXPECT_EQ(store.Values(1), QVariantList(std::begin(changed), std::end(changed)));
    EXPECT_EQ(store.Value(2, 1).toString(), QStringLiteral("row 2"));
    // Truncate takes the number of records to keep: of 0 to 4, records 0 to 2 stay.
    store.Truncate(3);
    ASSERT_EQ(store.Count(), 3);
    EXPECT_EQ(store.Value(2, 0).toLongLong(), 2);
}

// Records read and let go from the front, as forward-only reading does,
// through many blocks of every size: the kept ones keep their values, and
// the placed variants of the blocks let go are destroyed.
TEST(RowStore, RecordsLetGoFromTheFrontLeaveTheOthersWhole)
{
    TRowStore store;
    // The count is static and outlives a test run, so it starts again from zero.
    RowStoreCounted::alive = 0;
    int dropped = 0;
    for (int i = 0; i < 60000; ++i) {
        // Sizes and kinds vary by row: every seventh has a large byte array, every tenth a counted
        // object in place of a double. The array dies at the end of each turn, leaving only the
        // store's own copies counted.
        const QVariant row[] = {QVariant(qlonglong(i)), QVariant(QStringLiteral("text of row %1").arg(i)),
                                QVariant(QByteArray(i % 7 == 0 ? 3000 : 5, char('a' + i % 26))),
                                i % 10 == 0 ? QVariant::fromValue(RowStoreCounted{}) : QVariant(i * 0.25)};
        store.Append(row, 4);
        if (store.Count() > 300) {
            // Ids move down after a drop. The first comes at 301 records and leaves 45, so id 0 is
            // then row 256; adding the dropped total to an id gives the row number.
            store.DropFront(256);
            dropped += 256;
        }
        if (i % 997 == 0) {
            for (int id = 0; id < store.Count(); ++id) {
                const int n = dropped + id;
                ASSERT_EQ(store.Value(id, 0).toLongLong(), n);
                ASSERT_EQ(store.Value(id, 1).toString(), QStringLiteral("text of row %1").arg(n));
                ASSERT_EQ(store.Value(id, 2).toByteArray().size(), n % 7 == 0 ? 3000 : 5);
            }
        }
    }
    // 6,000 were placed; those of the blocks let go are gone.
    EXPECT_GT(RowStoreCounted::alive, 0);
    // At most 300 records remain, about 30 of them with a counted object. The wide limit leaves
    // room for dropped records whose block is still held.
    EXPECT_LT(RowStoreCounted::alive, 3000);
    store.Clear();
    EXPECT_EQ(store.Count(), 0);
    // The store still exists here, so Clear itself must have destroyed the placed variants, not
    // the store's destructor.
    EXPECT_EQ(RowStoreCounted::alive, 0);
}

} // namespace
} // namespace tabulix
