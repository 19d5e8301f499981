#pragma once

// Reports laid out by the page formatting tests, and what their page files
// hold read back: the page table, and every printed band and object with
// its box and, for texts, the text printed.

#include "DataTestSupport.h"
#include "ReportTestSupport.h"
#include "platform/graphics/Printer.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzPageObjectKind.h"
#include "wzreport/engine/wzReport.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace tabulix::test {

// The stored kind code of an object of this kind, on a band or on the page.
constexpr int kindCode(TWZPageObjectKind kind, bool onPage = false)
{
    return TWZPageKindCode::ForObject(kind, onPage).code();
}

struct PrintedObject {
    int page = 0;
    int kind = 0;
    // -1 for objects on the page itself and plain objects.
    int band = -1;
    QRect box;
    QString text;
    quint32 streamPos = 0;
};

struct PrintedReport {
    QList<qint32> pageTable;
    QList<PrintedObject> objects;

    // The objects of one kind on one band, in printing order.
    QList<PrintedObject> on(int band, int kind = -1) const;
    // The texts printed on one band, in printing order.
    QStringList texts(int band) const;
    // The bands printed on a page, in printing order.
    QList<int> bandsOf(int page) const;
};

// Reads a complete page stream: the table at its end and every object box
// before it; texts are read from the label records.
PrintedReport readPrinted(TWZReport &report);

// A screen of 96 dpi and no printer, so that pages are A4 at 794 x 1123
// pixels with 53-pixel margins of 14 mm.
class PageTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        SetPrinterBackend(std::make_unique<FakePrinterBackend>());
    }
    void TearDown() override
    {
        SetPrinterBackend(nullptr);
        UpdatePageMetrics();
        ReportTest::TearDown();
    }
};

// An object on `band` at (left, top) mm, 30 x 4 mm.
template <class T>
T *place(TWZBand *band, const QString &text, float left = 0, float top = 0)
{
    auto *object = new T(band);
    object->SetText(text);
    object->SetLeftMM(left);
    object->SetTopMM(top);
    object->SetWidthMM(30);
    object->SetHeightMM(4);
    return object;
}

// Shows only the given bands, each `heightMM` high.
void showBands(TWZReport &report, std::initializer_list<int> bands, float heightMM = 5);

} // namespace tabulix::test
