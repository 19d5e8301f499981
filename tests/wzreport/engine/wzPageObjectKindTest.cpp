// The kind codes of the page file: the numbers each kind writes, and how
// every code read back is judged, the unknown ones included.

#include "ReportTestSupport.h"
#include "platform/rtl/Exceptions.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzCellPositions.h"
#include "wzreport/engine/wzPageObjectKind.h"
#include "wzreport/engine/wzReport.h"

#include <gtest/gtest.h>

namespace tabulix::test {
namespace {

using K = TWZPageObjectKind;

// The numbers are stored in page files and prepared reports; a change here
// makes every file written before unreadable.
TEST(PageObjectKindTest, EachKindWritesItsStoredNumberOnABandAndOnThePage)
{
    struct Case {
        K kind;
        qint32 onBand;
        qint32 onPage;
    };
    const Case cases[] = {
        {K::Printable, 100, 100}, // a plain printable has no page-level code
        {K::Label, 101, 201},
        {K::Image, 104, 204},
        {K::Shape, 106, 206},
        {K::Checkbox, 107, 207},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qint32(c.kind));
        EXPECT_EQ(TWZPageKindCode::ForObject(c.kind, false).code(), c.onBand);
        EXPECT_EQ(TWZPageKindCode::ForObject(c.kind, true).code(), c.onPage);
    }
    for (int index = 0; index <= 12; ++index)
        EXPECT_EQ(TWZPageKindCode::ForBand(index).code(), index);
}

// Every code as the readers judge it. Codes formatting never writes keep
// the old reading: below 100 a band, from 200 on the page, the kind by the
// last two digits, and a plain printable when those name none.
TEST(PageObjectKindTest, CodesReadBackAreJudgedTheOldWayKnownOrNot)
{
    struct Case {
        qint32 code;
        K kind;
        bool band, pageLevel, picture, plain, known;
        const char *className;
    };
    const Case cases[] = {
        {0, K::Band, true, false, false, true, true, "TwzBand"},
        {4, K::Band, true, false, false, true, true, "TwzBand"},
        {12, K::Band, true, false, false, true, true, "TwzBand"},
        {100, K::Printable, false, false, false, true, true, ""},
        {101, K::Label, false, false, false, false, true, "TwzLabel"},
        {104, K::Image, false, false, true, false, true, "TwzImage"},
        {106, K::Shape, false, false, true, false, true, "TwzShape"},
        {107, K::Checkbox, false, false, true, false, true, "TwzCheckbox"},
        {201, K::Label, false, true, false, false, true, "TwzLabel"},
        {204, K::Image, false, true, true, false, true, "TwzImage"},
        {206, K::Shape, false, true, true, false, true, "TwzShape"},
        {207, K::Checkbox, false, true, true, false, true, "TwzCheckbox"},
        // Never written.
        {-1, K::Band, true, false, false, false, false, "TwzBand"},
        {13, K::Band, true, false, false, false, false, "TwzBand"},
        {99, K::Band, true, false, false, false, false, "TwzBand"},
        {102, K::Printable, false, false, false, false, false, ""},
        {105, K::Printable, false, false, false, false, false, ""},
        {200, K::Printable, false, true, false, false, false, ""},
        {301, K::Label, false, true, false, false, false, "TwzLabel"},
        {1104, K::Image, false, true, true, false, false, "TwzImage"},
        {65535, K::Printable, false, true, false, false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const TWZPageKindCode code(c.code);
        EXPECT_EQ(code.kind(), c.kind);
        EXPECT_EQ(code.isBand(), c.band);
        EXPECT_EQ(code.isPageLevel(), c.pageLevel);
        EXPECT_EQ(code.isPicture(), c.picture);
        EXPECT_EQ(code.isPlain(), c.plain);
        EXPECT_EQ(code.isKnown(), c.known);
        EXPECT_EQ(CellPositionClassName(c.code), QString::fromLatin1(c.className));
    }
}

class PageRecordObjectTest : public ReportTest {};

// A page record is read into an object of its kind; a code formatting
// never writes means a damaged page file.
TEST_F(PageRecordObjectTest, EachKnownCodeMakesItsObjectAndAnyOtherIsDamage)
{
    TWZReport report;
    struct Case {
        qint32 code;
        const char *forReading;
        const char *forDrawing;
    };
    const Case known[] = {
        {0, "TWZPrintable", "TWZBand"},       {12, "TWZPrintable", "TWZBand"},
        {100, "TWZPrintable", "TWZBand"},     {101, "TWZLabel", "TWZLabel"},
        {104, "TWZImage", "TWZImage"},        {106, "TWZShape", "TWZShape"},
        {107, "TWZCheckbox", "TWZCheckbox"},  {201, "TWZLabel", "TWZLabel"},
        {204, "TWZImage", "TWZImage"},        {206, "TWZShape", "TWZShape"},
        {207, "TWZCheckbox", "TWZCheckbox"},
    };
    for (const Case &c : known) {
        SCOPED_TRACE(c.code);
        const auto reading = report.CreatePageRecordObject(c.code, false);
        const auto drawing = report.CreatePageRecordObject(c.code, true);
        ASSERT_TRUE(reading && drawing);
        EXPECT_STREQ(reading->metaObject()->className(), (std::string("tabulix::") + c.forReading).c_str());
        EXPECT_STREQ(drawing->metaObject()->className(), (std::string("tabulix::") + c.forDrawing).c_str());
    }
    for (const qint32 code : {-1, 13, 99, 102, 105, 200, 202, 301, 1101}) {
        SCOPED_TRACE(code);
        EXPECT_THROW(report.CreatePageRecordObject(code, false), Exception);
        EXPECT_THROW(report.CreatePageRecordObject(code, true), Exception);
    }
}

} // namespace
} // namespace tabulix::test
