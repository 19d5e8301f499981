#pragma once

// Page streams for the report export tests, written the way formatting
// writes them: the header, per page its size, number and object records,
// then the object boxes (left out for pages of engines before 3.0.3.0) and
// the page table.

#include "tests/wzreport/engine/PageTestSupport.h"
#include "platform/rtl/BinaryStream.h"
#include "wzreport/engine/wzCellPositions.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzShape.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRect>
#include <QTemporaryDir>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace tabulix::test {

// One record on a hand-made page: a label (text), a check box (checked
// when text is "x"), an image, a shape, or a band (kind below 100), at
// `box` in page pixels.
struct PageItem {
    PageItem() = default;
    PageItem(int kind, QRect box, QString text = {}, std::function<void(TWZPrintable &)> setUp = {})
        : kind(kind), box(box), text(std::move(text)), setUp(std::move(setUp))
    {
    }
    int kind = kindCode(TWZPageObjectKind::Label);
    QRect box;
    QString text;
    // Sets the object's other properties before its record is written.
    std::function<void(TWZPrintable &)> setUp;
};
inline PageItem label(int x, int y, const QString &text, int w = 40, int h = 12)
{
    return {kindCode(TWZPageObjectKind::Label), QRect(x, y, w, h), text};
}
using PageItems = QList<PageItem>;

inline QByteArray readFile(const QString &name)
{
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

class ExportTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        stream.open(QIODevice::ReadWrite);
    }
    void TearDown() override
    {
        report.SetStream(nullptr);
        PageTest::TearDown();
    }
    // Writes the pages into `stream` and makes them the report's pages.
    // Without boxes the report passes for a prepared report of engine
    // 3.0.2.0, whose pages carry none.
    void writePages(const QList<PageItems> &pages, bool withBoxes = true)
    {
        stream.buffer().clear();
        stream.seek(0);
        report.SetStatic(!withBoxes);
        if (!withBoxes)
            report.ReportOptions()->SetEngineVersion("3.0.2.0");
        report.HeaderToStream(stream);
        TwzReportCellPositions cells;
        QList<qint32> table;
        qint32 z = 0;
        report.SetStream(&stream);
        for (int page = 1; page <= pages.size(); ++page) {
            const qint64 pageAt = stream.size();
            table << qint32(pageAt);
            stream.seek(pageAt);
            TBinaryWriter(stream).WriteInt32(0);
            TBinaryWriter(stream).WriteInt32(page);
            int band = -1;
            for (const PageItem &item : pages[page - 1]) {
                // One object of each kind, owned by the report: objects write
                // their records into their report's page stream.
                TWZPrintable *object = nullptr;
                const TWZPageKindCode code(item.kind);
                const TWZPageObjectKind objectKind = code.kind();
                if (objectKind == TWZPageObjectKind::Label) {
                    object = of<TWZLabel>(text);
                    text->SetToDefaults();
                    text->SetText(item.text);
                } else if (objectKind == TWZPageObjectKind::Checkbox) {
                    object = of<TWZCheckbox>(check);
                    check->SetToDefaults();
                    check->SetChecked(item.text == "x");
                } else if (objectKind == TWZPageObjectKind::Image) {
                    object = of<TWZImage>(image);
                    image->SetToDefaults();
                } else if (objectKind == TWZPageObjectKind::Shape) {
                    object = of<TWZShape>(shape);
                    shape->SetToDefaults();
                } else {
                    object = of<TWZPrintable>(plain);
                    plain->SetToDefaults();
                }
                object->SetLeftPix(item.box.left());
                object->SetTopPix(item.box.top());
                object->SetWidthPix(item.box.width());
                object->SetHeightPix(item.box.height());
                if (item.setUp)
                    item.setUp(*object);
                stream.seek(stream.size());
                const qint64 at = stream.pos();
                TBinaryWriter(stream).WriteInt32(item.kind);
                object->SetObjectState(osWriting);
                QRect box = item.box;
                bool visible = true;
                object->Draw(nullptr, box, visible);
                if (code.isBand())
                    band = item.kind;
                else if (code.isPageLevel())
                    band = -1;
                cells.Add(item.box.left(), item.box.top(), z++, item.box.width(), item.box.height(),
                          quint16(item.kind), page, qint8(band), quint32(at));
            }
            const qint64 end = stream.size();
            stream.seek(pageAt);
            TBinaryWriter(stream).WriteInt32(qint32(end - pageAt - 4));
        }
        stream.seek(stream.size());
        if (withBoxes)
            cells.SaveToStream(stream);
        for (qint32 at : table)
            TBinaryWriter(stream).WriteInt32(at);
        TBinaryWriter(stream).WriteInt32(qint32(table.size() * 4));
        report.SetStream(&stream);
        report.SetPageCount(int(pages.size()));
    }

    QTemporaryDir dir;
    QBuffer stream;
    TWZReport report;

private:
    template <class T>
    T *of(T *&slot)
    {
        if (!slot)
            slot = new T(&report);
        return slot;
    }
    TWZLabel *text = nullptr;
    TWZCheckbox *check = nullptr;
    TWZShape *shape = nullptr;
    TWZImage *image = nullptr;
    TWZPrintable *plain = nullptr;
};

} // namespace tabulix::test
