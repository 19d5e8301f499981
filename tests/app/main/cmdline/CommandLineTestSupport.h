#pragma once

// What the command line's tests share: the query of a template over a
// registered SQLite file, kept unopened so that the program completes it;
// the layout of an order list; damaged copies of a template.

#include "tests/wzreport/engine/PageTestSupport.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace tabulix::test {

inline void describeSQLiteQuery(TWZReport &report, const QString &database, const QString &sql)
{
    TwzReportDataOptions *data = report.DataOptions();
    data->SetDataSourceType(rdstDB);
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    attrs.SetParamValue(cprName, "Orders");
    attrs.SetParamValue(cprDatabase, database);
    data->SetConnectionAttrs(&attrs);
    data->SetDatasetType(rdstQuery);
    data->SetDatasetText(sql);
    data->UpdateParams();
}

// The order list: a title, a column header, a data band of three fields
// and the page number in the page footer.
inline void layOutOrders(TWZReport &report)
{
    showBands(report, {1, 2, 4, 8}, 5);
    place<TWZLabel>(report.Bands[1], "Order list");
    place<TWZLabel>(report.Bands[2], "Order");
    place<TWZLabel>(report.Bands[2], "Customer", 35);
    place<TWZLabel>(report.Bands[2], "Region", 70);
    place<TWZExpression>(report.Bands[4], "'#' + to_string(dataset_field_val(1, 'ID'))");
    place<TWZExpression>(report.Bands[4], "dataset_field_val(1, 'CUSTOMER')", 35);
    place<TWZExpression>(report.Bands[4], "dataset_field_val(1, 'REGION')", 70);
    place<TWZExpression>(report.Bands[8], "'Page ' + to_string(page_number)", 80);
    report.ReportOptions()->SetDocumentTitle(QStringLiteral("Order list"));
}

struct DamagedTemplate {
    const char *damage;
    QString path;
};

// Damaged copies of a template as a user may come upon them, each in the
// folder under a name of its own: cut short after 100, 300, 600 and 1,500
// bytes, one byte flipped inside an object's text, and an object of a
// class no program knows.
inline QList<DamagedTemplate> writeDamagedTemplates(const QString &good, const QString &folder)
{
    QByteArray whole;
    {
        QFile in(good);
        if (in.open(QIODevice::ReadOnly))
            whole = in.readAll();
    }
    QByteArray flipped = whole;
    const qsizetype inside = flipped.indexOf("Left", flipped.indexOf("object Label1"));
    if (inside > 0)
        flipped[inside + 1] = char(flipped[inside + 1] ^ 0x40);
    QByteArray unknown = whole;
    unknown.replace("Label2: TWZLabel", "Label2: TWZSpeechBubble");
    const struct {
        const char *damage;
        const char *name;
        QByteArray bytes;
    } copies[] = {{"cut at 100 bytes", "cut-100.dtt", whole.left(100)},
                  {"cut at 300 bytes", "cut-300.dtt", whole.left(300)},
                  {"cut at 600 bytes", "cut-600.dtt", whole.left(600)},
                  {"cut at 1500 bytes", "cut-1500.dtt", whole.left(1500)},
                  {"a flipped byte", "flipped.dtt", flipped},
                  {"an unknown class", "unknown-class.dtt", unknown}};
    QList<DamagedTemplate> written;
    for (const auto &copy : copies) {
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(copy.name);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly) && out.write(copy.bytes) == copy.bytes.size())
            written.append({copy.damage, path});
    }
    return written;
}

} // namespace tabulix::test
