/*
 * Drives a TSQLEdit through key presses, Scintilla messages and its own methods, then reads back
 * text, selection, caret and painted pixels. The fixture shows a new editor for each of its tests,
 * so a lexer or caret policy set in one does not reach the next. The bracket tests go from lexer
 * to text to caret, and then look for aqua cells in a picture of the widget. Other tests build
 * editors of their own where focus or a separate life matters. The closing test hands the editor's
 * text to the sqlite3 program to see that a commented statement has no effect.
 */
#include "wzcommon/controls/wzSynEdit.h"

#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

// The QScintilla header uses these two lowercase words as section keywords. They are defined for
// that one include and removed right after it, so that they stay free as ordinary identifiers
// below.
#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qscilexerhtml.h>
#undef signals
#undef slots

#include <QApplication>
#include <QFocusEvent>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Byte position of a character index on the first line (the fixtures are
// ASCII).
long posOf(int index)
{
    // Scintilla counts positions in bytes, so this holds while each character before the index
    // takes one byte. A text with "é" needs SCI_POSITIONRELATIVE instead, as the comment test
    // below does.
    return index;
}

void setCaret(QsciScintilla &ed, int index)
{
    // Moves anchor and caret together, so an earlier selection is dropped too. This message does
    // not scroll the caret into view.
    ed.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, posOf(index));
}

// Whether the character cell at a byte position is painted on the aqua
// bracket background (the glyph and the caret cover part of a narrow cell;
// cells without the highlight hold no aqua at all).
bool cellIsAqua(QsciScintilla &ed, const QImage &picture, long pos)
{
    // Scintilla gives points relative to the viewport while the picture covers the whole widget,
    // so the viewport's offset has to be added to both coordinates.
    const QPoint offset = ed.viewport()->mapTo(&ed, QPoint(0, 0));
    // The position travels in the second message argument; the first is unused and passed as 0.
    const int x = int(ed.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0ul, pos));
    // The cell ends where the next position starts. For the last character that is the end of the
    // text, which is still a valid position.
    const int right = int(ed.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0ul, pos + 1));
    const int y = int(ed.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0ul, pos));
    const int height = int(ed.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0l));
    const QRect cell(offset.x() + x, offset.y() + y, right - x, height);
    // More than a sixth of the cell must be aqua. A cell of 8 by 16 has 128 pixels, so 22 aqua
    // pixels are enough (132) and 21 are not (126). Multiplying avoids the rounding of an integer
    // division, and a cell without width gives 0 > 0, which is false.
    return countPixels(picture, cell, rgbOf(clAqua)) * 6 > cell.width() * cell.height();
}

// Owns the shown editor that the tests below share by name, not by instance: SetUp makes a new one
// before each test body.
class SynEditGui : public GuiTest {
protected:
    void SetUp() override
    {
        editor = std::make_unique<TSQLEdit>();
        // highlighted() can judge only cells inside the picture, so a bracket fixture has to fit
        // into this width on one line.
        editor->resize(400, 200);
        editor->show();
        // Pixels and line counts mean nothing before the window is exposed. A failed ASSERT in
        // SetUp also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }

    // The indexes of the characters of the first line painted as brackets.
    QList<int> highlighted()
    {
        // Lets pending updates run first, so that the picture belongs to the caret set just
        // before.
        QApplication::processEvents();
        const QImage picture = grabImage(editor.get());
        QList<int> result;
        const int length = int(editor->text().size());
        for (int i = 0; i < length; ++i)
            if (cellIsAqua(*editor, picture, posOf(i)))
                result.append(i);
        // In ascending order, because the scan goes from left to right; the expected lists have to
        // be written the same way.
        return result;
    }

    // Lexers are created with this editor as parent and are deleted along with it.
    std::unique_ptr<TSQLEdit> editor;
};

// One row of the bracket table. The caret is an index between characters: 9 stands before the
// character with index 9.
struct BracketCase {
    const char *lexer; // "sql", "html" or "" for none
    const char *text;
    int caret;
    // Ascending indexes, empty when nothing is painted and a single one for a bracket without a
    // partner.
    QList<int> expected;
};

// Runs the whole table on one editor and compares painted cells, so it covers the choice of the
// bracket, the search for its partner and the drawing together.
TEST_F(SynEditGui, BracketAtOrBeforeTheCaretAndItsPartnerGetTheAquaBackground)
{
    // Indexes count from 0. In "select f(x)" the "(" is 8, "x" is 9 and ")" is 10, so carets 9, 10
    // and 11 lead to the same pair. In "select ((a))" caret 7 touches the outer "(" and gives 7
    // and 11, while caret 9 follows the inner one and gives 8 and 10. The unclosed "select f(x"
    // paints just the 8.
    const BracketCase cases[] = {
        // The character at the caret is "x", so the "(" before it pairs.
        {"sql", "select f(x)", 9, {8, 10}},
        // Right after "x" the ")" at the caret wins.
        {"sql", "select f(x)", 10, {8, 10}},
        {"sql", "select f(x)", 11, {8, 10}},
        {"sql", "select a[1] + {b}", 9, {8, 10}},
        {"sql", "select ((a))", 7, {7, 11}},
        {"sql", "select ((a))", 9, {8, 10}},
        // Inside a string or a comment nothing pairs.
        {"sql", "select 'f(x)'", 10, {}},
        {"sql", "select 1 -- f(x)", 14, {}},
        {"sql", "select 1 /* (x) */", 13, {}},
        // Angle brackets pair only with an HTML or XML lexer.
        {"sql", "select a <b> c", 10, {}},
        {"html", "<b>x</b>", 1, {0, 2}},
        {"html", "<b>x</b>", 5, {4, 7}},
        // At the very start of the text nothing is highlighted.
        {"sql", "(a)", 0, {}},
        {"sql", "select f(x", 9, {8}},
        {"", "select f(x)", 9, {}},
    };
    for (const BracketCase &c : cases) {
        SCOPED_TRACE(std::string(c.lexer) + " " + c.text + " caret " + std::to_string(c.caret));
        // Stays null for the rows without a lexer. It must be passed on even then, because the
        // editor still has the lexer of the previous row.
        QsciLexer *lexer = nullptr;
        if (QByteArray(c.lexer) == "sql")
            lexer = new TwzSQLLexer(editor.get());
        else if (QByteArray(c.lexer) == "html")
            lexer = new QsciLexerHTML(editor.get());
        editor->setLexer(lexer);
        editor->setText(QString::fromLatin1(c.text));
        // Comes after setText, which replaces the text that the position refers to.
        setCaret(*editor, c.caret);
        EXPECT_EQ(highlighted(), c.expected);
    }
}

TEST_F(SynEditGui, SelectionClearsTheBracketHighlight)
{
    editor->setLexer(new TwzSQLLexer(editor.get()));
    editor->setText(QStringLiteral("select f(x)"));
    setCaret(*editor, 9);
    // Shows that the highlight exists first; without this the empty list after the selection would
    // prove nothing.
    ASSERT_EQ(highlighted(), (QList<int>{8, 10}));
    editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0l, 3l);
    EXPECT_TRUE(highlighted().isEmpty());
    // setCaret also removes the selection. Position 11 is just behind the ")" at 10, which pairs
    // with 8 again.
    setCaret(*editor, 11);
    EXPECT_EQ(highlighted(), (QList<int>{8, 10}));
}

// Sends the focus event straight to an editor that is not shown, so the result does not depend on
// which window the system makes active.
TEST_F(SynEditGui, EmptyEditorShowsTheStartingTextSelectedOnFocus)
{
    // The starting text appears when completion is on, the editor is writable and the text is
    // blank; "  \n " counts as blank. Each of the last three rows breaks one of these conditions
    // and keeps its text without a full selection.
    struct Case {
        bool completion;
        bool readOnly;
        QString text;
        QString expected;
        bool selectedAll;
    } const cases[] = {
        {true, false, QString(), QStringLiteral("SELECT "), true},
        {true, false, QStringLiteral("  \n "), QStringLiteral("SELECT "), true},
        {false, false, QString(), QString(), false},
        {true, true, QString(), QString(), false},
        {true, false, QStringLiteral("update t"), QStringLiteral("update t"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + (c.completion ? " completion" : "") + (c.readOnly ? " read-only" : ""));
        // A new editor for each row, set up completely before the event, since the handler decides
        // from the state it finds at that moment.
        TSQLEdit edit;
        edit.SetSQLCompletion(c.completion);
        edit.setReadOnly(c.readOnly);
        edit.setText(c.text);
        TSynStatusChanges changes;
        edit.OnStatusChange = [&](QObject *sender, TSynStatusChanges ch) {
            EXPECT_EQ(sender, &edit);
            // Collects the flags of several notifications, so scCaretX may arrive in any one of
            // them.
            changes |= ch;
        };
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(&edit, &focusIn);
        EXPECT_EQ(edit.text(), c.expected);
        // hasSelectedText() is needed for the rows that stay empty: there selectedText() and
        // text() are both empty and would compare as equal.
        EXPECT_EQ(edit.hasSelectedText() && edit.selectedText() == edit.text(), c.selectedAll);
        // Expected in each row, also where the text does not change.
        EXPECT_TRUE(changes.testFlag(scCaretX));
    }
}

// Follows CanComplete() through a series of real key clicks. Each check depends on the last key
// pressed, so the order of the steps matters.
TEST_F(SynEditGui, CompletionIsReadyAfterKeysOtherThanBackspaceAndDelete)
{
    editor->setFocus();
    QTest::keyClick(editor.get(), Qt::Key_A);
    EXPECT_TRUE(editor->CanComplete());
    QTest::keyClick(editor.get(), Qt::Key_Backspace);
    EXPECT_FALSE(editor->CanComplete());
    QTest::keyClick(editor.get(), Qt::Key_B);
    EXPECT_TRUE(editor->CanComplete());
    // Puts the caret before the "b" just typed, so that Delete has a character to remove.
    QTest::keyClick(editor.get(), Qt::Key_Left);
    QTest::keyClick(editor.get(), Qt::Key_Delete);
    EXPECT_FALSE(editor->CanComplete());

    editor->SetSQLCompletion(false);
    EXPECT_FALSE(editor->CanComplete());
    // Typed while completion is off: the answer stays false at this point.
    QTest::keyClick(editor.get(), Qt::Key_C);
    EXPECT_FALSE(editor->CanComplete());
    editor->SetSQLCompletion(true);
    // True without a further key. Delete had left it false before completion was switched off, and
    // C is the one key pressed since then.
    EXPECT_TRUE(editor->CanComplete());
}

TEST_F(SynEditGui, CtrlKeyReleaseTimeIgnoresTheCtrlKeyItself)
{
    // Zero stands for "nothing recorded". Releasing Ctrl itself and releasing C without Ctrl must
    // both leave it, and releasing C with Ctrl held must replace it.
    editor->SetLastCtrlKeyActionTickCount(0);
    QTest::keyRelease(editor.get(), Qt::Key_Control, Qt::ControlModifier);
    QTest::keyRelease(editor.get(), Qt::Key_C);
    EXPECT_EQ(editor->LastCtrlKeyActionTickCount(), 0u);
    QTest::keyRelease(editor.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_NE(editor->LastCtrlKeyActionTickCount(), 0u);
}

// Compares the first visible line before and after an insertion near the bottom edge, once with
// the caret still inside the window and once with it pushed out.
TEST_F(SynEditGui, InsertTextKeepsTheTopLineWhileTheCaretStaysInTheWindow)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("line %1").arg(i);
    editor->setText(lines.join(u'\n'));
    // A caret margin makes the editor scroll before the caret leaves the
    // window, as an insertion near the bottom does.
    editor->SendScintilla(QsciScintillaBase::SCI_SETYCARETPOLICY,
                          long(QsciScintillaBase::CARET_SLOP | QsciScintillaBase::CARET_STRICT | QsciScintillaBase::CARET_EVEN), 5l);
    editor->setFirstVisibleLine(50);
    const int onScreen = int(editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    ASSERT_GT(onScreen, 6);
    // The third line from the bottom. With 10 lines on screen, 50 to 59 are visible and this is
    // 57. Inserting "a\n" moves the caret to 58, still in view; the four lines inserted later move
    // it to 62, out of view.
    const int caretLine = 50 + onScreen - 3;
    editor->setCursorPosition(caretLine, 0);
    // Set again because placing the caret inside the five-line margin may have scrolled the view.
    editor->setFirstVisibleLine(50);

    editor->InsertText(QStringLiteral("a\n"));
    EXPECT_EQ(editor->firstVisibleLine(), 50);
    EXPECT_EQ(editor->text(caretLine), QStringLiteral("a\n"));

    // Once the caret is below the window the editor follows it.
    editor->InsertText(QStringLiteral("b\nc\nd\ne\n"));
    EXPECT_GT(editor->firstVisibleLine(), 50);
}

// Covers the step over a following character and the end of the text, where there is none to step
// over.
TEST_F(SynEditGui, InsertTextEndingInABlankStepsOverTheNextCharacter)
{
    editor->setText(QStringLiteral("select  from t"));
    // Position 7 lies between the two blanks. After "a " is inserted the caret would be at 9, and
    // stepping over the old second blank takes it to 10, in front of "from".
    setCaret(*editor, 7);
    editor->InsertText(QStringLiteral("a "));
    EXPECT_EQ(editor->text(), QStringLiteral("select a  from t"));
    EXPECT_EQ(editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 10);

    editor->setText(QStringLiteral("select "));
    setCaret(*editor, 7);
    editor->InsertText(QStringLiteral("b "));
    // 7 plus the two inserted characters: nothing follows, so there is no extra step.
    EXPECT_EQ(editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 9);
    // An empty string leaves the text as it is.
    editor->InsertText(QString());
    EXPECT_EQ(editor->text(), QStringLiteral("select b "));
}

// Checks the word that ends at the caret. Without periods the search stops at the last one, so
// "s.t.c_1" gives "c_1"; with periods it runs back to the blank, tab or line start.
TEST_F(SynEditGui, CurrentWordWithAndWithoutPeriods)
{
    struct Case {
        QString text;
        QString withoutPeriod;
        QString withPeriod;
    } const cases[] = {
        {QStringLiteral("select t.col"), QStringLiteral("col"), QStringLiteral("t.col")},
        {QStringLiteral("select s.t.c_1"), QStringLiteral("c_1"), QStringLiteral("s.t.c_1")},
        {QStringLiteral("select foo "), QStringLiteral("foo "), QString()},
        {QStringLiteral("select count("), QStringLiteral("count("), QStringLiteral("count(")},
        {QStringLiteral("a\n\tb.c"), QStringLiteral("c"), QStringLiteral("b.c")},
        {QStringLiteral("x\n"), QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        editor->setText(c.text);
        // Places the caret behind the last character, which for "x\n" is an empty second line
        // without any word.
        editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        EXPECT_EQ(editor->GetCurWord(false), c.withoutPeriod);
        EXPECT_EQ(editor->GetCurWord(true), c.withPeriod);
    }
}

TEST_F(SynEditGui, BlockShiftIndentsAndUnindentsTheSelectedLines)
{
    editor->setText(QStringLiteral("a\nb\nc"));
    editor->setSelection(0, 0, 2, 0);
    editor->BlockShift(true);
    EXPECT_EQ(editor->text(), QStringLiteral("  a\n  b\nc"));
    // Relies on the selection still covering the same two lines after the first shift.
    editor->BlockShift(false);
    EXPECT_EQ(editor->text(), QStringLiteral("a\nb\nc"));
    // No selection now: the line of the caret is shifted.
    editor->setCursorPosition(2, 1);
    editor->BlockShift(true);
    EXPECT_EQ(editor->text(), QStringLiteral("a\nb\n  c"));
}

TEST_F(SynEditGui, FirstSQLWordSkipsCommentsAndBlanks)
{
    struct Case {
        QString text;
        QString word;
        TBufferCoord pos;
    } const cases[] = {
        {QStringLiteral("-- monthly totals\nSELECT a FROM t"), QStringLiteral("select"), {1, 2}},
        {QStringLiteral("/* note */  Update t set a = 1"), QStringLiteral("update"), {13, 1}},
        {QStringLiteral("\n\n   with x as (select 1) select * from x"), QStringLiteral("with"), {4, 3}},
        {QStringLiteral("-- only a comment\n  "), QString(), {7, 7}},
    };
    editor->setLexer(new TwzSQLLexer(editor.get()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        editor->setText(c.text);
        // A start value that no found word has. It must survive when there is no word, as in the
        // last row.
        TBufferCoord p{7, 7};
        EXPECT_EQ(editor->SQLFirstWord(p), c.word);
        EXPECT_EQ(p, c.pos);
    }
    // Without a lexer no word is reported, even for plain SQL, and the position passed in is left
    // alone.
    editor->setLexer(nullptr);
    editor->setText(QStringLiteral("select 1"));
    TBufferCoord p{3, 4};
    EXPECT_EQ(editor->SQLFirstWord(p), QString());
    EXPECT_EQ(p, (TBufferCoord{3, 4}));
}

// Changes the dialect on a lexer that is already attached and expects both the styling and the
// editor's own SQLDialect() to follow.
TEST_F(SynEditGui, KeywordsFollowTheLexerDialect)
{
    auto *lexer = new TwzSQLLexer(editor.get());
    editor->setLexer(lexer);
    editor->setText(QStringLiteral("a ilike b"));
    const auto styleOfIlike = [&] {
        // Styles the whole text at once; Scintilla otherwise does this when it needs to paint, and
        // the style read next could be an old one.
        editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0l, -1l);
        // Position 2 is the "i" of "ilike", after "a" and a blank.
        return int(editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 2l));
    };
    EXPECT_NE(styleOfIlike(), QsciLexerSQL::Keyword);
    lexer->SetSQLDialect(sqlPostgres);
    EXPECT_EQ(styleOfIlike(), QsciLexerSQL::Keyword);
    EXPECT_EQ(editor->SQLDialect(), sqlPostgres);
}

// --- comment commands ---------------------------------------------------------

struct CommentCase {
    QString text;
    int selFrom; // character indexes; the caret goes to selTo
    int selTo;
    // What replaces the selection. The same string must be selected afterwards.
    QString expected;
};

// Selects a range, toggles it and checks three things: the new selection, the caret at its end and
// the untouched text on both sides.
TEST_F(SynEditGui, CommentOrUncommentSelectionTogglesAndSelectsTheResult)
{
    const CommentCase cases[] = {
        {QStringLiteral("select 1"), 0, 8, QStringLiteral("/*select 1*/")},
        {QStringLiteral("/*select 1*/\n"), 0, 13, QStringLiteral("select 1\n")},
        // The result's own trailing blanks follow those of the selection.
        {QStringLiteral("/* select 1 */  \n"), 0, 17, QStringLiteral(" select 1  \n ")},
        // The selection's own "*/" closes the comment when it ends it ...
        {QStringLiteral("a*/"), 0, 3, QStringLiteral("/*a*/")},
        // ... and is wrapped all the same when it stands before the end.
        {QStringLiteral("a*/b"), 0, 4, QStringLiteral("/*a*/b*/")},
        // A lone "/" must not turn into an unclosed "/*/".
        {QStringLiteral("/"), 0, 1, QStringLiteral("/*/*/")},
        {QStringLiteral("select a,\n  b\nfrom t"), 10, 13, QStringLiteral("/*  b*/")},
        {QStringLiteral("select 'é'"), 0, 10, QStringLiteral("/*select 'é'*/")},
    };
    for (const CommentCase &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        editor->setText(c.text);
        // Turns character indexes into byte positions. In "select 'é'" index 10 is byte 11,
        // because "é" takes two bytes in UTF-8.
        const long from = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE, 0l, long(c.selFrom));
        const long to = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE, 0l, long(c.selTo));
        editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, from, to);
        editor->CommentOrUncommentSelection();
        EXPECT_EQ(editor->selectedText(), c.expected);
        EXPECT_EQ(editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS),
                  editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
        // Rebuilds the full text from the untouched parts. In the row with 10 and 13 just the line
        // "  b" is replaced, and the lines around it must be unchanged.
        EXPECT_EQ(editor->text(), c.text.left(c.selFrom) + c.expected + c.text.mid(c.selTo));
    }
}

TEST_F(SynEditGui, CommentThenUncommentRestoresTheTextAndKeepsTheCaretEnd)
{
    const QString sql = QStringLiteral("select a, b\nfrom t\nwhere a > 1\n");
    editor->setLexer(new TwzSQLLexer(editor.get()));
    editor->setText(sql);
    // Selected backwards: the caret stands at the selection's start.
    editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, long(sql.size()), 0l);
    editor->CommentOrUncommentSelection();
    EXPECT_EQ(editor->text(), QStringLiteral("/*select a, b\nfrom t\nwhere a > 1\n*/"));
    // The caret stays at the start, unlike in the table above, where the selection was made
    // forwards.
    EXPECT_EQ(editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 0);
    // Works on the selection left by the first call, which has to cover both comment marks for
    // them to be removed.
    editor->CommentOrUncommentSelection();
    EXPECT_EQ(editor->text(), sql);
    EXPECT_EQ(editor->selectedText(), sql);
    EXPECT_EQ(editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 0);

    // Without a selection nothing changes.
    setCaret(*editor, 3);
    editor->CommentOrUncommentSelection();
    EXPECT_EQ(editor->text(), sql);
}

TEST_F(SynEditGui, DeleteCommentsInSelectionKeepsTheRest)
{
    editor->setText(QStringLiteral("x\nselect a -- the key\n/* all */ from t\ny"));
    editor->setSelection(1, 0, 2, 16);
    editor->DeleteCommentsInSelection();
    // The checks look for parts and not for an exact string, so they leave open which blanks
    // remain where a comment was.
    const QString result = editor->selectedText();
    EXPECT_FALSE(result.contains(u"the key"));
    EXPECT_FALSE(result.contains(u"all"));
    EXPECT_TRUE(result.contains(u"select a"));
    EXPECT_TRUE(result.contains(u"from t"));
    EXPECT_TRUE(editor->text().startsWith(u"x\nselect a"));
    EXPECT_TRUE(editor->text().endsWith(u"from t\ny"));
}

// A statement commented out in the editor is one that sqlite3 runs as nothing.
TEST(SynEditInterop, CommentedStatementRunsAsNothingInSqlite3)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("t.db"));
    ASSERT_TRUE(runWithTimeLimit(QStringLiteral("sqlite3"), {db}, 20000,
                                 "create table t(a integer); insert into t values (1), (2);")
                    .succeeded());
    // Counts in a new sqlite3 process, so the result comes from the database file and not from the
    // state of an earlier run.
    const auto rows = [&] {
        return runWithTimeLimit(QStringLiteral("sqlite3"), {db}, 20000, "select count(*) from t;").out.trimmed();
    };

    TSQLEdit edit;
    edit.setLexer(new TwzSQLLexer(&edit));
    edit.setText(QStringLiteral("delete from t where a = 1;\n"));
    edit.selectAll();
    edit.CommentOrUncommentSelection();
    // The run has to succeed as well as change nothing: a syntax error would also leave both rows
    // in place.
    ProgramRun run = runWithTimeLimit(QStringLiteral("sqlite3"), {db}, 20000, edit.text().toUtf8());
    ASSERT_TRUE(run.succeeded()) << run.err.toStdString();
    EXPECT_EQ(rows(), "2");

    // The commented text is still selected, so the same call takes the marks off again. The
    // statement then deletes the row with 1 and leaves one.
    edit.CommentOrUncommentSelection();
    run = runWithTimeLimit(QStringLiteral("sqlite3"), {db}, 20000, edit.text().toUtf8());
    ASSERT_TRUE(run.succeeded()) << run.err.toStdString();
    EXPECT_EQ(rows(), "1");
}

} // namespace
