/*
 * Checks TStringList through its public calls: splitting and joining text, delimited and comma
 * text, name=value lines, sorted order and duplicates, objects carried with lines, change
 * notifications, and loading and saving in several encodings. Many tests run a table of cases
 * through a fresh list and compare a plain QStringList copy of its lines, so a failure shows the
 * whole content. Settings that shape the reading or writing, such as the strict flag or the object
 * deleter, are made before the call that depends on them. Errors are checked by exception type
 * and, where it matters, by message.
 */
#include "platform/rtl/StringList.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

QStringList items(const TStrings &s)
{
    return s.ToStringList();
}

} // namespace

TEST(StringList, TextSplitsAtEveryLineBreakKindAndEndsEachLine)
{
    struct Case {
        QString text;
        QStringList lines;
    };
    // A carriage return directly followed by a line feed counts as one break. So "a\n\r\nb" has
    // two breaks and gives a, an empty line and b, while "\r\r" is two breaks as well. A break at
    // the very end closes its line and opens no further one, which is why "a\r\n" is one line and
    // "\n\n" is two empty ones.
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("a"), {"a"}},
        {QStringLiteral("a\r\n"), {"a"}},
        {QStringLiteral("a\r\nb\rc\nd"), {"a", "b", "c", "d"}},
        {QStringLiteral("a\n\r\nb"), {"a", "", "b"}},
        {QStringLiteral("a\r\rb\n"), {"a", "", "b"}},
        {QStringLiteral("\r\n"), {""}},
        {QStringLiteral("\n\n"), {"", ""}},
    };
    for (const Case &c : cases) {
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(items(list), c.lines) << c.text.toStdString();
    }
    TStringList list;
    list.FromStringList({"x", "", "y"});
    EXPECT_EQ(list.Text(), QStringLiteral("x\r\n\r\ny\r\n"));
    // The line break set here serves both directions. Writing puts it after each line, the last
    // included, and reading splits at it alone: "p|q\nr|" gives p and "q\nr", with the line feed
    // left inside the item.
    list.SetLineBreak(QStringLiteral("|"));
    EXPECT_EQ(list.Text(), QStringLiteral("x||y|"));
    list.SetText(QStringLiteral("p|q\nr|"));
    EXPECT_EQ(items(list), (QStringList{"p", "q\nr"}));
}

TEST(StringList, IndexOutsideTheListRaisesListError)
{
    TStringList list;
    list.Add(QStringLiteral("a"));
    // With one line in the list only index 0 is valid. The values probe below the range, exactly
    // at Count and well past it.
    for (const qsizetype i : {qsizetype(-1), qsizetype(1), qsizetype(7)}) {
        try {
            (void)list.Strings(i);
            FAIL() << i;
        } catch (const EListError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("List index out of bounds (%1)").arg(i));
        }
    }
    EXPECT_THROW(list.Delete(1), EStringListError);
    // Insert takes an index equal to Count and then appends, so with one line index 1 works and
    // index 2 raises.
    EXPECT_THROW(list.Insert(2, QStringLiteral("x")), EListError);
    list.Insert(1, QStringLiteral("z"));
    EXPECT_EQ(items(list), (QStringList{"a", "z"}));
}

TEST(StringList, DelimitedTextReading)
{
    struct Case {
        QString text;
        bool strict;
        QStringList items;
    };
    // Without the strict flag, blanks and control characters separate items as the comma does, so
    // "a b" becomes two items; with it only the comma separates and blanks stay in the text. Two
    // delimiters in a row give an empty item, and a doubled quote inside a quoted item stands for
    // one quote. A closing quote ends its item even when no delimiter follows: "ab"cd gives ab and
    // cd. The case with a zero character passes its length of 3 so that the zero is kept.
    const Case cases[] = {
        {QStringLiteral("a b,\"c,d\",,\"e\"\"f\""), false, {"a", "b", "c,d", "", "e\"f"}},
        {QStringLiteral("a b,\"c,d\",,\"e\"\"f\""), true, {"a b", "c,d", "", "e\"f"}},
        {QString(), false, {}},
        {QStringLiteral("\"\""), false, {""}},
        {QStringLiteral("  a ,  b  "), false, {"a", "b"}},
        {QStringLiteral("  a ,  b  "), true, {"  a ", "  b  "}},
        {QStringLiteral("a,"), false, {"a", ""}},
        {QStringLiteral("a,"), true, {"a", ""}},
        {QStringLiteral("a, "), false, {"a"}},        // blanks after the last delimiter are skipped, no item
        {QStringLiteral(",a"), false, {"", "a"}},
        {QStringLiteral("\"ab\"cd,e"), false, {"ab", "cd", "e"}},
        {QStringLiteral("\"open, to the end"), false, {"open, to the end"}},
        {QStringLiteral("x\ty\r\nz"), false, {"x", "y", "z"}},
        {QStringLiteral("x\ty\r\nz"), true, {"x\ty\r\nz"}},
        {QStringLiteral("a\"b,c"), false, {"a\"b", "c"}}, // a quote inside an item is plain text
        {QString::fromUtf16(u"a\0b", 3), false, {"a", "b"}},
    };
    for (const Case &c : cases) {
        TStringList list;
        list.SetStrictDelimiter(c.strict);
        list.SetDelimitedText(c.text);
        EXPECT_EQ(items(list), c.items) << c.text.toStdString() << (c.strict ? " strict" : "");
    }
}

TEST(StringList, DelimitedTextWritingQuotesOnlyWhereNeeded)
{
    struct Case {
        QStringList items;
        bool strict;
        QString text;
    };
    // An item is quoted when it holds the delimiter or a quote, and without the strict flag also
    // when it holds a blank or control character. A lone empty item has to be written as a pair of
    // quotes, because an empty text already stands for a list with no items. With two empty items
    // the comma is enough to tell them apart.
    const Case cases[] = {
        {{"a", "b c", "d,e", "f\"g", "", "h"}, false, QStringLiteral("a,\"b c\",\"d,e\",\"f\"\"g\",,h")},
        {{"a", "b c", "d,e", "f\"g", "", "h"}, true, QStringLiteral("a,b c,\"d,e\",\"f\"\"g\",,h")},
        {{""}, false, QStringLiteral("\"\"")},
        {{"", ""}, false, QStringLiteral(",")},
        {{}, false, QString()},
        {{"tab\there", "line\nbreak"}, false, QStringLiteral("\"tab\there\",\"line\nbreak\"")},
        {{"line\nbreak"}, true, QStringLiteral("line\nbreak")},
    };
    for (const Case &c : cases) {
        TStringList list;
        list.SetStrictDelimiter(c.strict);
        list.FromStringList(c.items);
        EXPECT_EQ(list.DelimitedText(), c.text) << c.items.join('|').toStdString();
        TStringList back;
        // The reading side needs the same strict setting as the writing side. "line\nbreak" is
        // written without quotes under the strict flag, and a non-strict reader would split it
        // into two items.
        back.SetStrictDelimiter(c.strict);
        back.SetDelimitedText(list.DelimitedText());
        // ["", ""] writes as "," which reads back as ["", ""]; every case must survive.
        EXPECT_EQ(items(back), c.items) << c.items.join('|').toStdString();
    }
}

TEST(StringList, CommaTextIgnoresTheListsOwnDelimiterSettings)
{
    TStringList list;
    list.SetDelimiter(u';');
    list.SetQuoteChar(u'\'');
    list.SetStrictDelimiter(true);
    // Comma text is read with the comma, the double quote and non-strict rules whatever the list
    // is set to. The blank therefore splits x from y;z, and the single quotes around q are
    // ordinary characters.
    list.SetCommaText(QStringLiteral("x y;z,'q',\"r,s\""));
    EXPECT_EQ(items(list), (QStringList{"x", "y;z", "'q'", "r,s"}));
    EXPECT_EQ(list.CommaText(), QStringLiteral("x,y;z,'q',\"r,s\""));
    // The same four items under the list's own settings: y;z holds the delimiter and gets quoted,
    // and 'q' gets outer quotes with each inner one doubled, which makes three on either side. The
    // comma in r,s means nothing here, so that item stays bare.
    EXPECT_EQ(list.DelimitedText(), QStringLiteral("x;'y;z';'''q''';r,s"));
    EXPECT_EQ(list.Delimiter(), QChar(u';'));
    EXPECT_EQ(list.QuoteChar(), QChar(u'\''));
    EXPECT_TRUE(list.StrictDelimiter());
}

TEST(StringList, NamesAndValues)
{
    TStringList list;
    list.FromStringList({"Host=db1", "plain line", "PORT=5432", "empty=", "host=second", "a=b=c"});
    EXPECT_EQ(list.Names(0), QStringLiteral("Host"));
    // A line without the separator has neither a name nor a value, so both come back empty.
    // ValueFromIndex also answers an index of -1 with an empty string, where Strings would raise.
    EXPECT_EQ(list.Names(1), QString());
    EXPECT_EQ(list.ValueFromIndex(1), QString());
    EXPECT_EQ(list.ValueFromIndex(-1), QString());
    EXPECT_EQ(list.IndexOfName(QStringLiteral("host")), 0); // first match, case ignored
    EXPECT_EQ(list.IndexOfName(QStringLiteral("plain line")), -1);
    EXPECT_EQ(list.Values(QStringLiteral("port")), QStringLiteral("5432"));
    // The name ends at the first separator and the rest belongs to the value, so a=b=c has the
    // value b=c.
    EXPECT_EQ(list.Values(QStringLiteral("a")), QStringLiteral("b=c"));
    EXPECT_EQ(list.Values(QStringLiteral("missing")), QString());
    EXPECT_EQ(list.IndexOfName(QStringLiteral("empty")), 3);

    list.SetValue(QStringLiteral("port"), QStringLiteral("6000"));
    EXPECT_EQ(list.Strings(2), QStringLiteral("port=6000")); // the line takes the caller's spelling
    list.SetValue(QStringLiteral("user"), QStringLiteral("me"));
    EXPECT_EQ(list.Strings(list.Count() - 1), QStringLiteral("user=me"));
    // An empty value removes the first line with that name. Host=db1 goes from index 0 and the
    // later lines move up by one, which brings host=second from index 4 to 3.
    list.SetValue(QStringLiteral("HOST"), QString());
    EXPECT_EQ(list.IndexOfName(QStringLiteral("host")), 3); // the other "host" line is next
    // Removing a name that is not there adds no line. The count is the six lines at the start,
    // plus user, less Host.
    list.SetValue(QStringLiteral("nothing"), QString());
    EXPECT_EQ(list.Count(), 6);

    TStringList colon;
    colon.SetNameValueSeparator(u':');
    colon.SetText(QStringLiteral("k:v=w\r\n"));
    EXPECT_EQ(colon.Names(0), QStringLiteral("k"));
    EXPECT_EQ(colon.Values(QStringLiteral("K")), QStringLiteral("v=w"));
}

TEST(StringList, SetValueOnASortedListMovesTheLineAndKeepsItsObject)
{
    TStringList list;
    // SetStrings raises on a sorted list, as SortedListsAndDuplicates checks, so SetValue has to
    // change a line here without breaking the order.
    list.SetSorted(true);
    int tag = 0;
    list.AddObject(QStringLiteral("b=1"), &tag);
    list.Add(QStringLiteral("c=1"));
    list.SetValue(QStringLiteral("a"), QStringLiteral("new"));
    list.SetValue(QStringLiteral("b"), QStringLiteral("2"));
    EXPECT_EQ(items(list), (QStringList{"a=new", "b=2", "c=1"}));
    EXPECT_EQ(list.Objects(1), &tag);
    list.SetValue(QStringLiteral("a"), QStringLiteral("z"));
    EXPECT_EQ(items(list), (QStringList{"a=z", "b=2", "c=1"}));
}

TEST(StringList, SortedListsAndDuplicates)
{
    struct Case {
        TDuplicates duplicates;
        QStringList expected;
    };
    // The strings go in as c, B, a, b, b, and b equals B because case is ignored. With dupIgnore
    // both later ones are dropped and the first spelling stays. With dupAccept each b is placed
    // ahead of its equals, so B ends up last of the three.
    const Case cases[] = {
        {dupIgnore, {"a", "B", "c"}},
        {dupAccept, {"a", "b", "b", "B", "c"}}, // a new equal goes before the others
    };
    for (const Case &c : cases) {
        TStringList list;
        list.SetSorted(true);
        list.SetDuplicates(c.duplicates);
        for (const char *s : {"c", "B", "a", "b", "b"})
            list.Add(QString::fromLatin1(s));
        EXPECT_EQ(items(list), c.expected) << int(c.duplicates);
    }

    TStringList list;
    list.SetSorted(true);
    list.FromStringList({"m", "d", "x"});
    EXPECT_EQ(list.Add(QStringLiteral("D")), 0); // ignored: the existing index
    EXPECT_EQ(list.Count(), 3);
    qsizetype at = -1;
    // On a miss Find still sets the index, to the place where the string would go: n belongs
    // between m at 1 and x at 2, so it reports 2. The hit on X gives 2 as well, so only the return
    // value tells a hit from a miss.
    EXPECT_FALSE(list.Find(QStringLiteral("n"), &at));
    EXPECT_EQ(at, 2);
    EXPECT_TRUE(list.Find(QStringLiteral("X"), &at));
    EXPECT_EQ(at, 2);
    EXPECT_EQ(list.IndexOf(QStringLiteral("M")), 1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("q")), -1);

    list.SetDuplicates(dupError);
    try {
        list.Add(QStringLiteral("m"));
        FAIL();
    } catch (const EStringListError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("String list does not allow duplicates"));
    }
    // These calls name a position themselves and could break the order, so a sorted list refuses
    // them. Each lambda has a type of its own; std::function gives them a common one to loop over.
    for (auto op : std::initializer_list<std::function<void()>>{
             [&] { list.Insert(0, QStringLiteral("z")); },
             [&] { list.SetStrings(0, QStringLiteral("z")); },
             [&] { list.Move(0, 2); },
         }) {
        try {
            op();
            FAIL();
        } catch (const EStringListError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Operation not allowed on sorted list"));
        }
    }
    EXPECT_EQ(items(list), (QStringList{"d", "m", "x"})); // nothing lost

    // Case-sensitive order puts capitals first and tells "a" from "A".
    list.SetDuplicates(dupIgnore);
    list.Add(QStringLiteral("B"));
    list.SetCaseSensitive(true);
    EXPECT_EQ(items(list), (QStringList{"B", "d", "m", "x"}));
    // While case was ignored, D counted as a duplicate of d and was dropped. Now it is a string of
    // its own and sorts ahead of d.
    list.Add(QStringLiteral("D"));
    EXPECT_EQ(items(list), (QStringList{"B", "D", "d", "m", "x"}));
    EXPECT_EQ(list.IndexOf(QStringLiteral("M")), -1);
}

TEST(StringList, UnsortedIndexOfSortAndCustomSort)
{
    TStringList list;
    list.FromStringList({"b", "A", "c", "a"});
    // The search on an unsorted list ignores case too and returns the first match, so A at index 1
    // wins over the exact a at index 3.
    EXPECT_EQ(list.IndexOf(QStringLiteral("a")), 1);
    list.Sort();
    EXPECT_EQ(items(list), (QStringList{"A", "a", "b", "c"})); // stable among equals

    // By length, then stable; the compare function reads the list by index.
    list.FromStringList({"ccc", "a", "bb", "d", "ee"});
    list.CustomSort([](TStringList &l, qsizetype i, qsizetype j) {
        return int(l.Strings(i).size() - l.Strings(j).size());
    });
    EXPECT_EQ(items(list), (QStringList{"a", "d", "bb", "ee", "ccc"}));

    // Turning sorting on puts the lines already in the list in order at once, replacing the order
    // by length.
    list.SetSorted(true);
    EXPECT_EQ(items(list), (QStringList{"a", "bb", "ccc", "d", "ee"}));
    // This comparison would reverse the list if it were applied.
    list.CustomSort([](TStringList &, qsizetype i, qsizetype j) { return int(j - i); });
    EXPECT_EQ(items(list), (QStringList{"a", "bb", "ccc", "d", "ee"})); // a sorted list keeps its order
}

TEST(StringList, MoveExchangeAssignEqualsAndAddStrings)
{
    TStringList list;
    int o1 = 1, o2 = 2;
    list.AddObject(QStringLiteral("one"), &o1);
    list.AddObject(QStringLiteral("two"), &o2);
    list.Add(QStringLiteral("three"));
    // The target index counts in the finished list: one is taken out, the other two move up, and
    // it lands at index 2 together with its object.
    list.Move(0, 2);
    EXPECT_EQ(items(list), (QStringList{"two", "three", "one"}));
    EXPECT_EQ(list.Objects(2), &o1);
    list.Exchange(0, 1);
    EXPECT_EQ(items(list), (QStringList{"three", "two", "one"}));
    EXPECT_EQ(list.Objects(1), &o2);
    EXPECT_EQ(list.IndexOfObject(&o1), 2);
    // A null object is searched for like another value and finds the first line without one, here
    // three at index 0.
    EXPECT_EQ(list.IndexOfObject(nullptr), 0);
    EXPECT_THROW(list.Exchange(0, 3), EListError);

    // Adding a list to itself must stop after the lines it held at the start; a loop that followed
    // the growing count would not end. The three lines double to six, and their objects are
    // repeated with them.
    list.AddStrings(list);
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list.Objects(5), &o1);

    TStringList copy;
    copy.Add(QStringLiteral("old"));
    list.SetDelimiter(u';');
    // Assign replaces the old content and brings the objects and the delimiter along with the
    // lines.
    copy.Assign(list);
    EXPECT_TRUE(copy.Equals(list));
    EXPECT_EQ(copy.Objects(4), &o2);
    EXPECT_EQ(copy.Delimiter(), QChar(u';'));
    copy.SetStrings(0, QStringLiteral("THREE"));
    EXPECT_FALSE(copy.Equals(list)); // exact comparison
    copy.Delete(0);
    EXPECT_FALSE(copy.Equals(list));

    TStringList sortedSource;
    sortedSource.SetSorted(true);
    sortedSource.SetDuplicates(dupAccept);
    // The source keeps both b lines only because duplicates are accepted. The copy has to take
    // over that setting as well as the sorting, and still end with all three lines.
    sortedSource.FromStringList({"b", "a", "b"});
    TStringList target;
    target.Assign(sortedSource);
    EXPECT_TRUE(target.Sorted());
    EXPECT_EQ(target.Duplicates(), dupAccept);
    EXPECT_EQ(items(target), (QStringList{"a", "b", "b"}));
}

TEST(StringList, OwnedObjectsAreFreedExactlyOnce)
{
    // Declared outside the block because the list's destructor calls the deleter, which still
    // writes into this vector.
    std::vector<int> freed;
    {
        TStringList list;
        // The deleter reads the number before it frees the memory, so the vector records which
        // objects went and in what order.
        list.SetObjectDeleter([&](void *p) {
            freed.push_back(*static_cast<int *>(p));
            delete static_cast<int *>(p);
        });
        for (int i = 1; i <= 5; ++i)
            list.AddObject(QString::number(i), new int(i));
        list.Add(QStringLiteral("no object"));
        list.Delete(0);
        EXPECT_EQ(freed, std::vector<int>{1});
        list.Move(0, 3); // moving must not free
        EXPECT_EQ(freed, std::vector<int>{1});
        EXPECT_EQ(*static_cast<int *>(list.Objects(3)), 2);
        // By now object 1 is gone and 2 to 5 are still held, so clearing brings the total to five.
        // The line without an object adds no entry.
        list.SetText(QStringLiteral("x\r\n")); // SetText clears
        EXPECT_EQ(freed.size(), 5u);
        list.AddObject(QStringLiteral("last"), new int(9));
    }
    EXPECT_EQ(freed.back(), 9);
    EXPECT_EQ(freed.size(), 6u);
}

TEST(StringList, ChangeNotificationsWaitForTheLastEndUpdate)
{
    TStringList list;
    int changing = 0, changed = 0;
    list.OnChanging = [&](TStringList &l) {
        ++changing;
        EXPECT_EQ(&l, &list);
    };
    list.OnChange = [&](TStringList &) { ++changed; };
    list.Add(QStringLiteral("a"));
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 1);
    // The outermost BeginUpdate raises OnChanging straight away. The nested one, and the edits up
    // to the matching EndUpdate, add no further call.
    list.BeginUpdate();
    EXPECT_EQ(changing, 2);
    list.BeginUpdate();
    list.Add(QStringLiteral("b"));
    list.Delete(0);
    // This only closes the inner level, so OnChange has to wait for the next EndUpdate and then
    // comes once for both edits.
    list.EndUpdate();
    EXPECT_EQ(changed, 1);
    list.EndUpdate();
    EXPECT_EQ(changed, 2);
    list.SetCommaText(QStringLiteral("x,y,z")); // one notification for the whole text
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(changing, 3);
    list.EndUpdate(); // unbalanced: ignored
    EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(StringList, StreamsDetectAndWriteByteOrderMarks)
{
    struct Case {
        QByteArray bytes;
        const TEncoding *encoding; // null: detect
        QStringList lines;
    };
    // Arrays holding zero bytes pass their length, since a plain literal would end at the first
    // zero. The literal is split after \xFE because the letter a would otherwise be read as
    // another hex digit. An explicit UTF-8 encoding still drops its own mark, whereas an explicit
    // ANSI one reads the mark as three ordinary characters.
    const Case cases[] = {
        {QByteArray("\xEF\xBB\xBF" "\xC3\xA4\r\nb"), nullptr, {"\u00E4", "b"}},
        {QByteArray("\xFF\xFE" "a\0\n\0", 6), nullptr, {"a"}},
        {QByteArray("\xFE\xFF" "\0a\0\r\0b", 8), nullptr, {"a", "b"}},
        {QByteArray("\xE4\x80\r\n"), nullptr, {"\u00E4\u20AC"}}, // no mark: ANSI
        {QByteArray("\xEF\xBB\xBF" "x"), TEncoding::UTF8(), {"x"}},
        {QByteArray("\xC3\xA4"), TEncoding::UTF8(), {"\u00E4"}},
        {QByteArray("\xEF\xBB\xBF" "x"), TEncoding::ANSI(), {"\u00EF\u00BB\u00BFx"}}, // a given encoding wins
    };
    for (const Case &c : cases) {
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        TStringList list;
        list.LoadFromStream(buffer, c.encoding);
        EXPECT_EQ(items(list), c.lines) << c.bytes.toHex().toStdString();
    }

    struct Out {
        const TEncoding *encoding;
        QByteArray bytes;
    };
    // Without an encoding the text is saved as ANSI with no mark; the other three put their byte
    // order mark first. The added line is a single letter, so each result shows the mark, the
    // letter and the closing line break.
    const Out outs[] = {
        {nullptr, QByteArray("\xE4\r\n")},
        {TEncoding::UTF8(), QByteArray("\xEF\xBB\xBF\xC3\xA4\r\n")},
        {TEncoding::Unicode(), QByteArray("\xFF\xFE\xE4\0\r\0\n\0", 8)},
        {TEncoding::BigEndianUnicode(), QByteArray("\xFE\xFF\0\xE4\0\r\0\n", 8)},
    };
    TStringList list;
    list.Add(QStringLiteral("\u00E4"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    for (const Out &o : outs) {
        list.SaveToFile(path, o.encoding);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), o.bytes);
        TStringList back;
        // Loading without an encoding relies on the mark in the file. The ANSI file has none and
        // falls back to ANSI, so each of the four files gives the same line again.
        back.LoadFromFile(path);
        EXPECT_TRUE(back.Equals(list));
    }
}

TEST(StringList, FileErrorsNameTheFile)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.txt"));
    TStringList list;
    try {
        list.LoadFromFile(missing);
        FAIL();
    } catch (const EFOpenError &e) {
        // Only the start of the message is compared, which leaves the text after the file name
        // open.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(missing)));
    }
    const QString badFolder = dir.filePath(QStringLiteral("no/such/folder/x.txt"));
    // SaveToFile does not create missing folders; a path through one raises the same error type as
    // a missing file does on loading.
    EXPECT_THROW(list.SaveToFile(badFolder), EFOpenError);

    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    // Gives the save some bytes to write, so that the buffer opened for reading has something to
    // refuse.
    list.Add(QStringLiteral("x"));
    EXPECT_THROW(list.SaveToStream(readOnly), EWriteError);
}
