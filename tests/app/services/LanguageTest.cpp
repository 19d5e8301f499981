// Language modules: texts replaced per id with English as the fallback, the
// length limit, and the reports of missing or damaged modules.
#include "app/services/myutils.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// The handler answers each prompt with IDOK, so no box waits for a click, and the list keeps the
// requests for the tests to read. The module folder, the loaded module and the arguments flag
// outlive a single test, so they are put back afterwards.
struct LanguageFixture : ::testing::Test {
    // Declared before the handler, so it is built first and destroyed last; the handler's lambda
    // appends to it through this.
    QList<TPromptRequest> prompts;
    TScopedPromptHandler handler{[this](const TPromptRequest &request) -> std::optional<int> {
        prompts << request;
        return IDOK;
    }};
    void SetUp() override
    {
        SetLanguageModuleFolder(tabulix::test::fixturePath(QStringLiteral("app/lang")));
        SetStartedWithArguments(false);
    }
    void TearDown() override
    {
        UnloadLanguageModule();
        SetLanguageModuleFolder(QString());
        SetStartedWithArguments(false);
    }
};

} // namespace

TEST_F(LanguageFixture, ModuleReplacesItsTextsAndEnglishFillsTheRest)
{
    int index = 2;
    ASSERT_TRUE(LoadLanguageModule(true, index));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(GetLngText(1, "Cancel"), "Abbrechen");
    EXPECT_EQ(GetLngText(134, "Delete report?"), "Bericht löschen?");
    EXPECT_EQ(GetLngText(200, "x"), "Zeile eins\nZeile zwei \\ Ende");
    EXPECT_EQ(GetLngText(37, "Report editing, creating or deleting is disabled."),
              "Report editing, creating or deleting is disabled.")
        << "an empty module text falls back";
    EXPECT_EQ(GetLngText(9999, "Not in the module"), "Not in the module");
    EXPECT_EQ(GetLngText(LngVersionTextId, ""), "0.1.0.0");

    // English again: index 0 and unknown indexes load nothing.
    for (int english : {0, 6, -1}) {
        // LoadLanguageModule takes the index by reference and may change it, so it gets a copy
        // that can be compared with the original value.
        int i = english;
        EXPECT_TRUE(LoadLanguageModule(false, i));
        EXPECT_EQ(i, english);
        EXPECT_TRUE(LoadedLanguageModule().isEmpty());
        EXPECT_EQ(GetLngText(1, "Cancel"), "Cancel");
    }
}

TEST_F(LanguageFixture, LongTextsAreCutTo1023Characters)
{
    QTemporaryDir dir;
    QFile module(dir.filePath("french.lng"));
    ASSERT_TRUE(module.open(QIODevice::WriteOnly));
    // Of these 1500 characters 1023 must remain. The file is closed before loading so that its
    // buffered bytes are on disk.
    module.write("77=" + QByteArray(1500, 'x') + "\n");
    module.close();
    SetLanguageModuleFolder(dir.path());
    int index = 4;
    ASSERT_TRUE(LoadLanguageModule(false, index));
    EXPECT_EQ(GetLngText(77, "short").size(), 1023);
}

TEST_F(LanguageFixture, MissingModuleIsReportedOnlyWithoutArgumentsAndEnglishIsUsed)
{
    // Spanish has no module in the fixture folder.
    int index = 5;
    // A module that does not exist still gives true, because English takes its place. The first
    // argument marks start-up, and there the index is also set back, here from 5 to 0.
    EXPECT_TRUE(LoadLanguageModule(true, index));
    EXPECT_EQ(index, 0) << "at start-up the stored language falls back to English";
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Message.startsWith("File does not exist:\n\""));
    EXPECT_TRUE(prompts[0].Message.endsWith("spanish.lng\""));
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    EXPECT_EQ(GetLngText(1, "Cancel"), "Cancel");

    // Switching later keeps the index; with arguments nothing is shown.
    index = 5;
    EXPECT_TRUE(LoadLanguageModule(false, index));
    EXPECT_EQ(index, 5);
    SetStartedWithArguments(true);
    prompts.clear();
    index = 5;
    EXPECT_TRUE(LoadLanguageModule(true, index));
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(index, 0);
}

TEST_F(LanguageFixture, DamagedModuleIsRefusedAndTheOldOneReleased)
{
    int index = 2;
    ASSERT_TRUE(LoadLanguageModule(false, index));
    // German is still loaded here, so the empty LoadedLanguageModule below shows that a failed
    // load also drops the previous module.
    index = 3; // a line without an id
    EXPECT_FALSE(LoadLanguageModule(false, index));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Message.startsWith("Unable to load the file:\n"));
    EXPECT_TRUE(LoadedLanguageModule().isEmpty());
    EXPECT_EQ(GetLngText(1, "Cancel"), "Cancel");

    QTemporaryDir dir;
    QFile module(dir.filePath("german.lng"));
    ASSERT_TRUE(module.open(QIODevice::WriteOnly));
    // The bytes FF and FE occur in no valid UTF-8 text. The blank after them also ends the hex
    // escape: a b directly behind it would be read as one more digit.
    module.write("1=\xff\xfe broken\n");
    module.close();
    SetLanguageModuleFolder(dir.path());
    index = 2;
    EXPECT_FALSE(LoadLanguageModule(false, index)) << "text that is not UTF-8";
}
