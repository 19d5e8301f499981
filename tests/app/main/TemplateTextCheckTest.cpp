// The check of a typed template text, without a window: what loads, the line
// a loading error names, and long errors cut for the message.
#include "app/main/TemplateTextCheck.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <gtest/gtest.h>

using namespace tabulix;

TEST(TemplateTextCheck, ErrorsNameTheirLineAndTheTextLoadsOnlyWhole)
{
    TWZReport source;
    source.ReportOptions()->SetDescription(QStringLiteral("Orders"));
    const QString good = source.GetAsText();
    const TTemplateTextCheck loads = CheckTemplateText(good, {});
    EXPECT_TRUE(loads.Loads()) << loads.ShownErrors().toStdString();
    EXPECT_EQ(loads.Text, good);

    // A line that is no property breaks the text there.
    QStringList lines = good.split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 4);
    lines.insert(3, QStringLiteral("  = = ="));
    const TTemplateTextCheck broken = CheckTemplateText(lines.join(QLatin1Char('\n')), {});
    ASSERT_FALSE(broken.Loads());
    EXPECT_EQ(broken.ErrLine, 4) << broken.ShownErrors().toStdString();

    // The version check the report asks for can stop the load.
    const TTemplateTextCheck refused =
        CheckTemplateText(good, [](QObject *, const QString &, bool &NeedAbort) { NeedAbort = true; });
    EXPECT_FALSE(refused.Loads());

    TTemplateTextCheck longError;
    longError.Errors << QString(500, QLatin1Char('x'));
    EXPECT_EQ(longError.ShownErrors().size(), 200);
    EXPECT_TRUE(longError.ShownErrors().endsWith("..."));
}
