// Enumerated report-property values as words: every table in both
// directions, the prefix and capitalisation rules of typed texts, a
// translated module, and the inspector's pick lists made of them.
#include "app/services/PropertyValueTexts.h"
#include "app/services/myutils.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// One row per enumeration. The position of a word in the english list is its code, so the tests
// can check names, codes and pick lists with one loop over the rows.
struct Enumeration {
    const char *name;
    QString (*toName)(int);
    int (*toCode)(const QString &);
    int listId; // the inspector's pick list of the same texts
    QStringList english;
};

// OrientationToName takes a truth value, so this adapter and the next give the orientation the
// same int signatures as the other rows.
QString orientationName(int code)
{
    return OrientationToName(code != 0);
}
int orientationCode(const QString &name)
{
    return NameToOrientation(name) ? 1 : 0;
}
int charsetCode(const QString &name)
{
    return NameToCharset(name);
}

// Must stand before the table that appends it, as objects of one source file are initialised in
// order of definition. Behind seven other shapes, the triangles get the codes 7 to 10.
const QStringList triangles = {"Triangle 1", "Triangle 2", "Triangle 3", "Triangle 4"};

// The order of the words must follow the codes. The order of the rows matters as well: the pick
// list test takes the pen styles as enumerations[6].
const Enumeration enumerations[] = {
    {"orientation", orientationName, orientationCode, 39, {"Portrait", "Landscape"}},
    {"horizontal alignment", HorzAlignmentToName, NameToHorzAlignment, 191, {"Left", "Right", "Center"}},
    {"vertical alignment", VertAlignmentToName, NameToVertAlignment, 192, {"Top", "Bottom", "Center"}},
    {"aggregation range",
     AggregationRangeToName,
     NameToAggregationRange,
     311,
     {"Total report", "Page", "Group 1", "Group 2", "Group 3"}},
    {"shape", ShapeTypeToName, NameToShapeType, 229,
     QStringList{"Rectangle", "Rounded rectangle", "Ellipse", "Horizontal line", "Vertical line",
                 "Diagonal line from left-bottom", "Diagonal line from left-top"}
         + triangles},
    {"brush style",
     BrushStyleToName,
     NameToBrushStyle,
     223,
     {"Solid", "Clear", "Upward left-to-right diagonal", "Downward left-to-right diagonal", "Cross", "Diagonal cross",
      "Horizontal lines", "Vertical lines"}},
    {"pen style",
     PenStyleToName,
     NameToPenStyle,
     227,
     {"Solid", "Dash", "Dot", "Dash-dot", "Dash-dot-dot", "Clear", "Inside frame"}},
    {"pen mode",
     PenModeToName,
     NameToPenMode,
     226,
     {"Pen color", "Black", "White", "Unchanged", "Inverse of background", "Inverse of pen color",
      "Pen color + inverse of background", "Masked pen color + inverse of background",
      "Inverse of pen color + background", "Masked background + inverse of pen color", "Pen color + background",
      "Inverse of <pen color + background>", "Masked background + pen color",
      "Inverse of <masked background + pen color>", "Either pen color or background (XOR)",
      "Inverse of <either pen color or background>"}},
};

// FillPropertyValueList appends to the list it is given; passing entries in before shows whether
// they survive in front.
QStringList pickList(int id, const QStringList &before = {})
{
    QStringList list = before;
    FillPropertyValueList(id, list, 0, 0);
    return list;
}

// A language module of our own that translates a few of the texts, with
// words outside ASCII.
class TranslatedTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QFile module(m_dir.filePath("ukrainian.lng"));
        ASSERT_TRUE(module.open(QIODevice::WriteOnly));
        // Written as UTF-8, which the loader demands. The triangle entry holds only the word: the
        // numbers 1 to 4 are added to it when a name is made. Texts not listed here stay English.
        module.write(QStringLiteral("# texts of the report properties\n"
                                    "40483=Посередині\n"
                                    "40084=Книжкова\n"
                                    "40085=Альбомна\n"
                                    "40360=Трикутник\n"
                                    "40371=Крапка\n")
                         .toUtf8());
        module.close();
        SetLanguageModuleFolder(m_dir.path());
        int index = 1;
        // Index 1 selects ukrainian.lng. Success alone proves little, since a module that does not
        // exist also gives true with English in its place; the next check shows that the file was
        // really loaded.
        ASSERT_TRUE(LoadLanguageModule(false, index));
        ASSERT_FALSE(LoadedLanguageModule().isEmpty());
    }
    void TearDown() override
    {
        // Without this, tests that run later would see the Ukrainian words in place of English.
        UnloadLanguageModule();
        SetLanguageModuleFolder(QString());
    }

private:
    // A member, so the folder lasts until the fixture is destroyed, after TearDown has let go of
    // it.
    QTemporaryDir m_dir;
};

} // namespace

TEST(PropertyValueTexts, EveryCodeHasItsTextAndEveryTextItsCode)
{
    for (const Enumeration &e : enumerations) {
        SCOPED_TRACE(e.name);
        for (int code = 0; code < e.english.size(); ++code) {
            const QString text = e.english[code];
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(e.toName(code), text);
            EXPECT_EQ(e.toCode(text), code);
            EXPECT_EQ(e.toCode(text.toUpper()), code) << "capitals are normalised";
            EXPECT_EQ(e.toCode(text.toLower()), code) << "lower case is normalised";
        }
        // Outside the table a code reads as code 0, and an unknown text,
        // an empty one or one with blanks around gives code 0.
        if (e.toName != orientationName) {
            // Checks the codes just outside both ends: with three horizontal alignments, -1 and 3
            // both read as "Left". Orientation is left out because any value but 0 means Landscape
            // there, so -1 would not give its first text.
            EXPECT_EQ(e.toName(-1), e.english[0]);
            EXPECT_EQ(e.toName(int(e.english.size())), e.english[0]);
        }
        for (const char *unknown : {"", "Nonsense", " Left"})
            EXPECT_EQ(e.toCode(QString::fromUtf8(unknown)), 0) << unknown;
    }
    EXPECT_EQ(orientationName(7), "Landscape") << "any true value is the landscape orientation";
}

TEST(PropertyValueTexts, TypedBeginningsPickTheFirstTextInTableOrder)
{
    // A beginning shared by several texts goes to the lower code: "Dash-dot" gives 3, though
    // "Dash-dot-dot" (4) starts with it too, and "Triangle" gives 7. "R" is different: it gives 1,
    // "Rounded rectangle", although "Rectangle" with code 0 also begins with it. A result of 0 can
    // mean either the first text or no match, as with "Pen" for the pen mode and "cyrillic" in
    // small letters for the charset.
    struct Case {
        const char *input;
        int (*toCode)(const QString &);
        int code;
    } cases[] = {
        {"land", orientationCode, 1},
        {"Portrait", orientationCode, 0},
        {"", orientationCode, 0},
        {"triangle 3", NameToShapeType, 9},
        {"Triangle", NameToShapeType, 7},
        {"R", NameToShapeType, 1},
        {"Rectangle", NameToShapeType, 0},
        {"rectangle", NameToShapeType, 0},
        {"Diagonal", NameToBrushStyle, 5},
        {"Diagonal", NameToShapeType, 5},
        {"Diagonal line from left-t", NameToShapeType, 6},
        {"Dash-dot", NameToPenStyle, 3},
        {"Dash-dot-dot", NameToPenStyle, 4},
        {"da", NameToPenStyle, 1},
        {"c", NameToHorzAlignment, 2},
        {"b", NameToVertAlignment, 1},
        {"G", NameToAggregationRange, 2},
        {"group 3", NameToAggregationRange, 4},
        {"CLEAR", NameToBrushStyle, 1},
        // Only a whole text names a pen mode.
        {"pen color + background", NameToPenMode, 10},
        {"PEN COLOR + BACKGROUND", NameToPenMode, 10},
        {"Pen", NameToPenMode, 0},
        {"Inverse of <masked background + pen color>", NameToPenMode, 13},
        // Charsets by their exact names only.
        {"cyrillic", charsetCode, 0},
        {"Cyrillic", charsetCode, 204},
        {"OEM", charsetCode, 255},
        {"ANSI", charsetCode, 0},
        {"Default", charsetCode, 1},
        {"Shift-jis", charsetCode, 128},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.toCode(QString::fromUtf8(c.input)), c.code) << c.input;
}

TEST(PropertyValueTexts, CharsetNumbersWithoutANameReadAsEmpty)
{
    // Charset codes have gaps, so they are paired with their names here and do not fit the table
    // above. The order counts, because the pick list is compared with it below.
    const std::pair<int, const char *> named[] = {{0, "ANSI"},       {1, "Default"},     {2, "Symbol"},
                                                  {77, "Macintosh"}, {128, "Shift-jis"}, {129, "Hangeul"},
                                                  {130, "Johab"},    {134, "GB2312"},    {136, "ChineseBig5"},
                                                  {161, "Greek"},    {162, "Turkish"},   {163, "Vietnamese"},
                                                  {177, "Hebrew"},   {178, "Arabic"},    {186, "Baltic"},
                                                  {204, "Cyrillic"}, {222, "Thai"},      {238, "EastEurope"},
                                                  {255, "OEM"}};
    for (const auto &[code, name] : named) {
        EXPECT_EQ(CharsetToName(code), name);
        EXPECT_EQ(NameToCharset(name), code);
    }
    // Takes numbers from the gaps and from beyond both ends. Unlike the other enumerations, an
    // unknown charset is not read as code 0, which would show it as ANSI.
    for (int unnamed : {3, 76, 200, 256, -1})
        EXPECT_EQ(CharsetToName(unnamed), "") << unnamed;
    // The inspector's charset list is the same names in the same order.
    QStringList names;
    for (const auto &[code, name] : named)
        names << name;
    EXPECT_EQ(pickList(243), names);
}

TEST(PropertyValueTexts, PickListsHoldTheTextsInCodeOrderAfterWhatWasThere)
{
    for (const Enumeration &e : enumerations) {
        SCOPED_TRACE(e.name);
        // The entry "kept" must stay in front, followed by the words in code order, so that a
        // word's place after the earlier entries is its code.
        EXPECT_EQ(pickList(e.listId, {"kept"}), QStringList{"kept"} + e.english);
    }
    // The frame list is the pen styles' too.
    EXPECT_EQ(pickList(117), enumerations[6].english);
}

TEST_F(TranslatedTexts, TranslatedWordsAreShownAndAcceptedInPlaceOfEnglish)
{
    // The module translates the centre of the horizontal alignment only. The vertical one has the
    // same English word under another id and therefore stays "Center".
    EXPECT_EQ(HorzAlignmentToName(2), "Посередині");
    EXPECT_EQ(HorzAlignmentToName(1), "Right") << "texts the module lacks stay English";
    EXPECT_EQ(VertAlignmentToName(2), "Center") << "another id keeps its English text";
    // Capitals and beginnings work outside ASCII too: the whole word in three spellings and two
    // shortened forms all lead to code 2.
    for (const char *typed : {"Посередині", "посередині", "ПОСЕРЕДИНІ", "Посер", "пос"})
        EXPECT_EQ(NameToHorzAlignment(QString::fromUtf8(typed)), 2) << typed;
    // The 0 here means that nothing matched, although it is also the code of "Left". "right" is
    // still accepted because the module has no text for it.
    EXPECT_EQ(NameToHorzAlignment("Center"), 0) << "the English word is no longer a text of the table";
    EXPECT_EQ(NameToHorzAlignment("right"), 1);

    EXPECT_TRUE(NameToOrientation(QString::fromUtf8("альб")));
    // With the translation loaded, "Landscape" matches neither word and falls back to code 0,
    // which is portrait and reads as false.
    EXPECT_FALSE(NameToOrientation("Landscape"));
    // Code 9 is the third triangle, as the triangles start at 7: the translated word is followed
    // by the number 3.
    EXPECT_EQ(ShapeTypeToName(9), QString::fromUtf8("Трикутник 3"));
    EXPECT_EQ(NameToShapeType(QString::fromUtf8("трикутник 4")), 10);
    EXPECT_EQ(NameToPenStyle(QString::fromUtf8("КРАПКА")), 2);
}

TEST_F(TranslatedTexts, PickListsFollowTheLanguage)
{
    for (const Enumeration &e : enumerations) {
        SCOPED_TRACE(e.name);
        // The expected list is built with toName, so this loop only shows that lists and names
        // agree. The literal words after it make sure that both are really translated.
        QStringList texts;
        for (int code = 0; code < e.english.size(); ++code)
            texts << e.toName(code);
        EXPECT_EQ(pickList(e.listId, {"kept"}), QStringList{"kept"} + texts);
    }
    EXPECT_EQ(pickList(39), QStringList({QString::fromUtf8("Книжкова"), QString::fromUtf8("Альбомна")}));
    EXPECT_EQ(pickList(191), QStringList({"Left", "Right", QString::fromUtf8("Посередині")}));
    // Skips the seven shapes with codes 0 to 6, leaving the four triangles.
    EXPECT_EQ(pickList(229).mid(7), QStringList({QString::fromUtf8("Трикутник 1"), QString::fromUtf8("Трикутник 2"),
                                                 QString::fromUtf8("Трикутник 3"), QString::fromUtf8("Трикутник 4")}));
    // The frame list shares the pen styles, so its entry 2, the dot, is translated along with
    // them.
    EXPECT_EQ(pickList(117).at(2), QString::fromUtf8("Крапка"));
}
