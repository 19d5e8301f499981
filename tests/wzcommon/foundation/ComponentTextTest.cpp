/*
 * Takes a component through its text form and back. A wrapper with one column definition is
 * written out and compared with the exact text, and that same text is then read twice: once into
 * an instance the reader creates, and once into an existing one. Malformed texts at the end
 * separate reading errors from parsing errors.
 */
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzMiscUtils.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tabulix;

TEST(ComponentText, TextOfAComponentReadsBackIntoANewInstance)
{
    // Reading with a null target has just the class name in the text to go by, so the class is
    // registered before that.
    RegisterClass<TwzColDefsWrapper>();
    TwzColDefsWrapper wrapper;
    wrapper.SetName(QStringLiteral("Cols"));
    // The arguments passed as {} leave no line in the expected text, while zero sizes and False
    // flags are written out.
    wrapper.ColDefs()->AddItem(QStringLiteral("id"), ftInteger, true, 0, 0, QStringLiteral("INT"), {}, {}, {}, {},
                               {}, {}, true, false, {}, {});

    const QString text = ComponentToText(&wrapper);
    EXPECT_EQ(text, QStringLiteral("object Cols: TwzColDefsWrapper\r\n"
                                   "  ColDefs = <\r\n"
                                   "    item\r\n"
                                   "      Name = 'id'\r\n"
                                   "      DataType = ftInteger\r\n"
                                   "      SQLType = 'INT'\r\n"
                                   "      Size = 0\r\n"
                                   "      Scale = 0\r\n"
                                   "      Required = True\r\n"
                                   "      ComputedStored = False\r\n"
                                   "      PrimaryFlag = True\r\n"
                                   "    end>\r\n"
                                   "end\r\n"));

    // With a null target the caller owns the result.
    std::unique_ptr<TComponent> made(TextToComponent(text, nullptr));
    auto *copy = qobject_cast<TwzColDefsWrapper *>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), QStringLiteral("Cols"));
    ASSERT_EQ(copy->ColDefs()->Count(), 1);
    EXPECT_EQ(copy->ColDefs()->Items(0)->DataType(), ftInteger);
    EXPECT_TRUE(copy->ColDefs()->Items(0)->PrimaryFlag());

    TwzColDefsWrapper into;
    // With a target given, that same object is returned, so there is nothing to free.
    EXPECT_EQ(TextToComponent(text, &into), &into);
    EXPECT_EQ(into.ColDefs()->Count(), 1);

    // An unknown class or property is a reading error; text that breaks off inside a collection is
    // a parser error.
    EXPECT_THROW(TextToComponent(QStringLiteral("object X: TNoSuchWrapper\r\nend\r\n"), nullptr), EReadError);
    EXPECT_THROW(TextToComponent(QStringLiteral("object X: TwzColDefsWrapper\r\n  Nope = 1\r\nend\r\n"), &into),
                 EReadError);
    EXPECT_THROW(TextToComponent(QStringLiteral("object X: TwzColDefsWrapper\r\n  ColDefs = <\r\n"), &into),
                 EParserError);
}
