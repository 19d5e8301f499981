#pragma once

// What the report generator's tests share: a payments table with every kind
// of column the generator tells apart (SQLite file, or the same rows in a
// memory dataset with the model's types), a report over them on a pinned
// 96 dpi screen and look, and the objects a band holds.

#include "app/services/ReportGenerator.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/MemDataSet.h"
#include "platform/rtl/StringList.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/wzreport/engine/DataTestSupport.h"
#include "tests/wzreport/engine/PageTestSupport.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzShape.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

namespace tabulix::test {

// The columns of the payments table and the types the generator sees.
struct PaymentColumn {
    const char *name;
    TFieldType type;
    int size;
};
inline const PaymentColumn kPaymentColumns[] = {
    {"ID", ftAutoInc, 0},         {"NAME", ftString, 10}, {"CITY", ftString, 30},
    {"NOTE_TEXT", ftString, 100}, {"PAID", ftBoolean, 0}, {"IS_CLEARED_TODAY", ftBoolean, 0},
    {"Amount", ftCurrency, 0},    {"Memo", ftMemo, 0},    {"Picture", ftGraphic, 0},
    {"Data", ftBlob, 0},          {"Created", ftDate, 0},
};

// A small red bitmap, as a picture column holds it.
inline QByteArray redPicture()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The payments table in a SQLite file: three rows, amounts 12.50, 7.25 and
// 100.00.
inline void createPaymentsFile(const QString &path)
{
    SqliteFixture db(path);
    db.exec("create table payments (ID integer primary key autoincrement, NAME varchar(10), CITY varchar(30), "
            "NOTE_TEXT varchar(100), PAID boolean, IS_CLEARED_TODAY boolean, Amount money, Memo text, "
            "Picture blob, Data blob, Created date)");
    db.exec("insert into payments (NAME, CITY, NOTE_TEXT, PAID, IS_CLEARED_TODAY, Amount, Memo, Created) values "
            "('Ann', 'Kyiv', 'first', 1, 0, 12.5, 'memo one', '2024-01-05'), "
            "('Bob', 'Lviv', 'second', 0, 1, 7.25, 'memo two', '2024-02-06'), "
            "('Cid', 'Odesa', 'third', 1, 1, 100, 'memo three', '2024-03-07')");
    const QByteArray picture = redPicture();
    // The id is bound first, the bytes second.
    db.insertBlobs("with v(id, bytes) as (values (?, ?)) "
                   "update payments set Picture = (select bytes from v) where ID = (select id from v)",
                   {{1, picture}, {2, picture}, {3, picture}});
    db.insertBlobs("with v(id, bytes) as (values (?, ?)) "
                   "update payments set Data = (select bytes from v) where ID = (select id from v)",
                   {{1, "\x01\x02"}, {2, "\x03"}, {3, "\x04"}});
}

inline const char *kPaymentsQuery = "select * from payments order by ID";

// The rows of an open dataset copied into a memory dataset whose fields
// carry the types above: the SQL drivers report an integer key, wide
// strings and plain blobs where a data model may know better.
inline std::unique_ptr<TMemDataSet> typedPayments(TDataSet &source)
{
    auto copy = std::make_unique<TMemDataSet>();
    for (const PaymentColumn &c : kPaymentColumns)
        copy->AddFieldDef(c.name, c.type, c.size);
    copy->CreateDataSet();
    for (source.First(); !source.Eof(); source.Next()) {
        copy->Append();
        for (const PaymentColumn &c : kPaymentColumns)
            copy->FieldByName(c.name)->SetValue(source.FieldByName(c.name)->AsVariant());
        copy->Post();
    }
    copy->First();
    return copy;
}

// The objects a band holds, in drawing order.
inline QList<TWZPrintable *> objectsOn(const TWZBand *band)
{
    QList<TWZPrintable *> objects;
    for (int i = 0; i < band->ComponentCount(); ++i)
        if (auto *object = qobject_cast<TWZPrintable *>(band->Components(i)))
            objects << object;
    return objects;
}

template <class T>
QList<T *> objectsOn(const TWZBand *band)
{
    QList<T *> objects;
    for (TWZPrintable *object : objectsOn(band))
        if (object->metaObject() == &T::staticMetaObject)
            objects << static_cast<T *>(object);
    return objects;
}

// What an object shows: a text's text or expression, a picture's or check
// box's source.
inline QString shownBy(const TWZPrintable *object)
{
    if (auto *label = qobject_cast<const TWZLabel *>(object))
        return label->Text();
    if (auto *image = qobject_cast<const TWZImage *>(object))
        return image->Source();
    if (auto *box = qobject_cast<const TWZDBCheckbox *>(object))
        return box->Source();
    return QString();
}

// One line per object of every band: band, class, name, text or source
// and box, so that two layouts can be compared.
inline QStringList layoutOf(const TWZReport &report)
{
    QStringList lines;
    for (int band = 0; band < int(report.Bands.size()); ++band) {
        for (TWZPrintable *object : objectsOn(report.Bands[band])) {
            const QString shown = shownBy(object);
            const QRect r = object->ClientRect();
            lines << QStringLiteral("%1 %2 %3 '%4' %5,%6 %7x%8")
                         .arg(band)
                         .arg(object->ClassName(), object->Name(), shown)
                         .arg(r.left())
                         .arg(r.top())
                         .arg(r.width())
                         .arg(r.height());
        }
    }
    return lines;
}

// A report over the payments, with the model's types, on the pinned screen
// and look; `generate` runs the generator with the common choices.
class GeneratorTest : public PageTest {
protected:
    static void SetUpTestSuite() { pinGuiLook(); }
    void SetUp() override
    {
        PageTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath("payments.db");
        createPaymentsFile(file);
        openSQLiteReportData(report, file, kPaymentsQuery);
        ASSERT_TRUE(report.DataOptions()->Dataset());
        typed = typedPayments(*report.DataOptions()->Dataset());
        report.DataOptions()->SetDataset(typed.get());
        report.DataOptions()->ActivateDataset();
    }
    void TearDown() override
    {
        report.DataOptions()->SetDataset(nullptr);
        typed.reset();
        PageTest::TearDown();
    }

    struct Choices {
        int view = rvsModern;
        int names = rnsNone;
        QString title = QStringLiteral("Payments");
        bool blank = false;
        bool hasTitle = true;
        bool fileName = true;
        bool totals = true;
        bool groupHeaders = true;
        bool groupFooters = true;
        bool pageTotals = true;
        bool pageNumbering = true;
    };
    void generate(const QStringList &fields, const Choices &c) { generateInto(report, fields, c); }
    static void generateInto(TWZReport &target, const QStringList &fields, const Choices &c)
    {
        TStringList list;
        list.AddStrings(fields);
        GenerateReportObjects(c.blank, fields.isEmpty() ? nullptr : &list, c.title, c.view, c.names, c.hasTitle,
                              c.fileName, c.totals, c.groupHeaders, c.groupFooters, c.pageTotals, c.pageNumbering,
                              target);
    }
    static Choices view(int schema, int names = rnsNone)
    {
        Choices c;
        c.view = schema;
        c.names = names;
        return c;
    }

    QTemporaryDir dir;
    PrivateHome home;
    QString file;
    TWZReport report;
    std::unique_ptr<TMemDataSet> typed;
};

} // namespace tabulix::test
