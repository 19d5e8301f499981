#pragma once

// A report formatted by the engine for the layout-keeping exports: a page
// header and footer, a framed title band with a background and a label
// over three columns, column captions, and per record a linked text, its
// number, a price, a check box, an image and a shape; twelve records, five
// a page, three pages. Record 3's text and link is "javascript:alert(1)",
// record 4's text a script element.

#include "tests/wzreport/engine/PageTestSupport.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzShape.h"

#include <QImage>
#include <QTemporaryDir>

namespace tabulix::test {

class FormattedReportTest : public PageTest {
protected:
    static QString item(int i)
    {
        if (i == 3)
            return QStringLiteral("javascript:alert(1)");
        if (i == 4)
            return QStringLiteral("<script>alert(2)</script>");
        return QStringLiteral("https://example.com/a%1").arg(i);
    }
    void SetUp() override
    {
        PageTest::SetUp();
        QStringList items;
        for (int i = 1; i <= 12; ++i)
            items << item(i);
        report.DataOptions()->SetDataSourceType(rdstList);
        report.DataOptions()->DataList()->FromStringList(items);
        showBands(report, {0, 1, 2, 4, 8}, 8);
        report.PageOptions()->SetRecordsPerPage(5);

        place<TWZLabel>(report.Bands[0], "Article list", 0);
        title = report.Bands[1];
        title->SetBackgroundColor("#FFFF99");
        title->SetFrame(wzFrameTop | wzFrameBottom);
        title->SetPenWidth(1);
        titleLabel = place<TWZLabel>(title, "Articles of the year", 0);
        titleLabel->SetWidthMM(90);
        titleLabel->SetHeightMM(7);
        titleLabel->SetFrame(wzFrameLeft | wzFrameRight | wzFrameTop | wzFrameBottom);
        titleLabel->SetPenWidth(1);
        titleLabel->SetFontName("Arial");
        titleLabel->SetFontSize(12);
        titleLabel->SetFontStyle(1);
        place<TWZLabel>(report.Bands[2], "Article", 0);
        place<TWZLabel>(report.Bands[2], "No.", 60);
        place<TWZLabel>(report.Bands[2], "Price", 90);

        TWZBand *data = report.Bands[4];
        auto *link = place<TWZExpression>(data, "dataset_field_val(1, 'ListItem')", 0);
        link->SetWidthMM(58);
        link->SetHyperLink("=dataset_field_val(1, 'ListItem')");
        place<TWZExpression>(data, "dataset_row_number(1, 0)", 60);
        place<TWZExpression>(data, "dataset_row_number(1, 0) * 2.25", 90)->SetAlign(1);
        auto *check = new TWZCheckbox(data);
        box(check, 125, 6);
        check->SetChecked(true);
        auto *image = new TWZImage(data);
        box(image, 135, 6);
        QImage picture(16, 12, QImage::Format_RGB32);
        picture.fill(qRgb(200, 30, 30));
        image->AssignPicture(&picture);
        auto *shape = new TWZShape(data);
        box(shape, 150, 6);

        place<TWZLabel>(report.Bands[8], "End of page", 0);
    }
    void TearDown() override
    {
        report.UnloadPreview();
        PageTest::TearDown();
    }
    static void box(TWZPrintable *object, float left, float width)
    {
        object->SetLeftMM(left);
        object->SetTopMM(0);
        object->SetWidthMM(width);
        object->SetHeightMM(4);
    }
    void format()
    {
        ASSERT_TRUE(report.FormatPages(100, nullptr, nullptr, nullptr, nullptr));
        ASSERT_EQ(report.PageCount(), 3);
    }

    TWZBand *title = nullptr;
    TWZLabel *titleLabel = nullptr;
    PrivateHome home;
    QTemporaryDir dir;
    TWZReport report;
};

} // namespace tabulix::test
