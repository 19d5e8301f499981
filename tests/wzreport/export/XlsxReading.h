#pragma once

// Reads an exported workbook back for the report export tests: openpyxl for
// values, links, merges, pictures, row heights and page setup, and the raw
// parts for what each cell's style holds (openpyxl redraws the frames of
// merged ranges itself, so those are read from the styles part).

#include "tests/wzcommon/documents/ToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace tabulix::test {

inline const char *const xlsxDumpScript = R"(
import json, sys, traceback, zipfile, openpyxl
import xml.etree.ElementTree as ET
M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
def val(e, tag, attr='val'):
    x = e.find(M + tag)
    return None if x is None else x.get(attr, True)
def dump(path):
    z = zipfile.ZipFile(path)
    st = ET.fromstring(z.read('xl/styles.xml'))
    fonts = st.find(M + 'fonts').findall(M + 'font')
    fills = st.find(M + 'fills').findall(M + 'fill')
    borders = st.find(M + 'borders').findall(M + 'border')
    xfs = st.find(M + 'cellXfs').findall(M + 'xf')
    cells = {}
    sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
    for c in sheet.iter(M + 'c'):
        xf = xfs[int(c.get('s', '0'))]
        fill = fills[int(xf.get('fillId'))].find(M + 'patternFill/' + M + 'fgColor')
        b = borders[int(xf.get('borderId'))]
        sides = {}
        for side in ('left', 'right', 'top', 'bottom'):
            e = b.find(M + side)
            if e is not None and e.get('style'):
                sides[side] = e.get('style')
        f = fonts[int(xf.get('fontId'))]
        a = xf.find(M + 'alignment')
        cells[c.get('r')] = {
            's': int(c.get('s', '0')), 't': c.get('t'),
            'fill': None if fill is None else fill.get('rgb'), 'border': sides,
            'font': {'name': val(f, 'name'), 'size': val(f, 'sz'), 'bold': val(f, 'b') is not None,
                     'color': val(f, 'color', 'rgb')},
            'align': {} if a is None else dict(a.attrib)}
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    values, links = {}, {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                values[c.coordinate] = c.value
            if c.hyperlink is not None:
                links[c.coordinate] = c.hyperlink.target
    rows = {}
    for k, d in ws.row_dimensions.items():
        if d.ht is not None:
            rows[str(k)] = [d.ht, bool(d.customHeight)]
    return {
        'sheets': wb.sheetnames, 'cells': cells, 'values': values, 'links': links,
        'merges': sorted(str(r) for r in ws.merged_cells.ranges),
        'images': [{'col': i.anchor._from.col, 'row': i.anchor._from.row, 'w': i.width, 'h': i.height}
                   for i in ws._images],
        'rows': rows, 'maxRow': ws.max_row, 'maxCol': ws.max_column,
        'paper': ws.page_setup.paperSize, 'orientation': ws.page_setup.orientation}

books = []
for path in sys.argv[1:]:
    try:
        books.append({'book': dump(path)})
    except Exception:
        books.append({'error': traceback.format_exc()})
print(json.dumps(books))
)";

// The workbooks as the script above sees them, in the order given, all read
// by one run of the interpreter (its start costs more than a workbook). A
// workbook it cannot read fails the test under its path and gives an empty
// object.
inline QList<QJsonObject> readWorkbooks(const QStringList &files)
{
    const ToolRun run = runTool("/usr/bin/python3", QStringList{"-c", xlsxDumpScript} + files);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray results = QJsonDocument::fromJson(run.out).array();
    QList<QJsonObject> books;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QJsonObject result = results.at(i).toObject();
        EXPECT_FALSE(result.contains("error"))
            << files[i].toStdString() << ": " << result["error"].toString().toStdString();
        books << result["book"].toObject();
    }
    return books;
}

inline QJsonObject readWorkbook(const QString &file)
{
    return readWorkbooks({file}).first();
}

// Every part of the package passes xmllint.
inline void expectWellFormedParts(const QString &file, const QString &folder)
{
    const ToolRun unzip = runTool("unzip", {"-o", "-q", file, "-d", folder});
    ASSERT_EQ(unzip.exitCode, 0) << unzip.err.toStdString();
    const ToolRun list = runTool("unzip", {"-Z1", file});
    const QStringList parts = QString::fromUtf8(list.out).split('\n', Qt::SkipEmptyParts);
    int checked = 0;
    for (const QString &part : parts) {
        if (!part.endsWith(".xml") && !part.endsWith(".rels"))
            continue;
        const ToolRun lint = runTool("xmllint", {"--noout", folder + "/" + part});
        EXPECT_EQ(lint.exitCode, 0) << part.toStdString() << ": " << lint.err.toStdString();
        ++checked;
    }
    EXPECT_GE(checked, 8);
}

// A sheet's part as text.
inline QString sheetPart(const QString &file, const QString &part = "xl/worksheets/sheet1.xml")
{
    return QString::fromUtf8(runTool("unzip", {"-p", file, part}).out);
}

} // namespace tabulix::test
