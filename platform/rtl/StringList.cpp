/*
 * Implements lists of strings with an optional object pointer per item, in two layers. TStrings
 * builds searching, name=value access, delimited text and file input and output on a few virtual
 * storage operations, and TStringList supplies these with a vector and adds sorting, duplicate
 * rules and object ownership. Parsed text reaches storage through Add and the virtual AddObject,
 * so in a sorted list each line lands where it sorts. Compound edits hold an UpdateScope, which
 * keeps m_updateCount above zero so that handlers see one change instead of many. Find depends on
 * a sorted list staying in CompareStrings order, which is why inserting at a chosen index and
 * replacing text in place are refused there.
 */
#include "platform/rtl/StringList.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IgnoreErrors.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <exception>
#include <numeric>

namespace tabulix {

namespace {

// SetText compares the list's line break with this value to choose between accepting CR LF, CR and
// LF alike and splitting at one exact string.
const QString kDefaultLineBreak = QStringLiteral("\r\n");

QString sortedListError()
{
    return QStringLiteral("Operation not allowed on sorted list");
}

// Blanks and control characters separate items in the non-strict form.
bool isBlank(QChar c)
{
    return c.unicode() <= u' ';
}

// Doubles each quote inside the text and then wraps it: with '"' as the quote, a"b becomes "a""b",
// which SetDelimitedText reads back as a"b.
QString quoted(const QString &s, QChar quote)
{
    QString doubled = s;
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

// Restores the delimited-text settings when CommaText is done with them.
class DelimiterScope {
public:
    // The old settings are saved by the initializers, before the body overwrites them.
    explicit DelimiterScope(TStrings &s)
        : m_s(s)
        , m_delimiter(s.Delimiter())
        , m_quote(s.QuoteChar())
        , m_strict(s.StrictDelimiter())
    {
        s.SetDelimiter(u',');
        s.SetQuoteChar(u'"');
        s.SetStrictDelimiter(false);
    }
    ~DelimiterScope()
    {
        m_s.SetDelimiter(m_delimiter);
        m_s.SetQuoteChar(m_quote);
        m_s.SetStrictDelimiter(m_strict);
    }
    DelimiterScope(const DelimiterScope &) = delete;
    DelimiterScope &operator=(const DelimiterScope &) = delete;

private:
    TStrings &m_s;
    QChar m_delimiter;
    QChar m_quote;
    bool m_strict;
};

// EndUpdate runs change handlers, which may throw; while another exception
// is already unwinding theirs is dropped so the first one reaches the caller.
class UpdateScope {
public:
    // Remembers how many exceptions were in flight at the start, so the destructor can tell a new
    // failure inside the scope from one that was already unwinding when the scope was opened.
    explicit UpdateScope(TStrings &s)
        : m_s(s)
        , m_uncaught(std::uncaught_exceptions())
    {
        s.BeginUpdate();
    }
    // Destructors are noexcept by default; without noexcept(false) a handler that throws from
    // EndUpdate would end the program instead of reaching the caller.
    ~UpdateScope() noexcept(false)
    {
        if (std::uncaught_exceptions() == m_uncaught) {
            m_s.EndUpdate();
            return;
        }
        ignoreErrors<AnyError>("ending the update while another failure is already on its way out",
                               [&] { m_s.EndUpdate(); });
    }
    UpdateScope(const UpdateScope &) = delete;
    UpdateScope &operator=(const UpdateScope &) = delete;

private:
    TStrings &m_s;
    int m_uncaught;
};

} // namespace

// ---------------------------------------------------------------------------
// TStrings

TStrings::TStrings()
    : m_lineBreak(kDefaultLineBreak)
    , m_nameValueSeparator(u'=')
    , m_delimiter(u',')
    , m_quoteChar(u'"')
{
}

TStrings::~TStrings() = default;

// The limit is exclusive: callers pass Count() to address an existing item, and Count() + 1 where
// the position just after the last item is also allowed.
void TStrings::checkIndex(qsizetype index, qsizetype limit) const
{
    if (index < 0 || index >= limit)
        throw EStringListError(EListError::indexOutOfBounds(index).message());
}

// Fallback for subclasses that cannot replace text in place. The object is read before Delete
// removes the item and is handed to the new one.
void TStrings::SetStrings(qsizetype index, const QString &s)
{
    void *object = Objects(index);
    UpdateScope update(*this);
    Delete(index);
    InsertObject(index, s, object);
}

// The base class stores no objects, but a bad index still raises, as it does in a list that has
// them.
void *TStrings::Objects(qsizetype index) const
{
    checkIndex(index, Count());
    return nullptr;
}

void TStrings::SetObjects(qsizetype index, void *)
{
    checkIndex(index, Count());
}

// Both strings and both objects are read before the first write, since each write destroys one
// side of the swap.
void TStrings::Exchange(qsizetype index1, qsizetype index2)
{
    checkIndex(index1, Count());
    checkIndex(index2, Count());
    if (index1 == index2)
        return;
    UpdateScope update(*this);
    const QString s1 = Strings(index1), s2 = Strings(index2);
    void *o1 = Objects(index1);
    void *o2 = Objects(index2);
    SetStrings(index1, s2);
    SetObjects(index1, o2);
    SetStrings(index2, s1);
    SetObjects(index2, o1);
}

int TStrings::CompareStrings(const QString &s1, const QString &s2) const
{
    return QString::compare(s1, s2, Qt::CaseInsensitive);
}

qsizetype TStrings::Add(const QString &s)
{
    return AddObject(s, nullptr);
}

qsizetype TStrings::AddObject(const QString &s, void *object)
{
    const qsizetype index = Count();
    InsertObject(index, s, object);
    return index;
}

void TStrings::AddStrings(const TStrings &strings)
{
    UpdateScope update(*this);
    const qsizetype n = strings.Count(); // fixed first: adding a list to itself
    for (qsizetype i = 0; i < n; ++i)
        AddObject(strings.Strings(i), strings.Objects(i));
}

// Goes through Add for each string, so the order and duplicate rules of the list apply and the
// items get no object.
void TStrings::AddStrings(const QStringList &strings)
{
    UpdateScope update(*this);
    for (const QString &s : strings)
        Add(s);
}

// Assigning a list to itself must return early, because Clear would empty the source before it is
// copied. Object pointers are copied as they are, so both lists then refer to the same objects.
void TStrings::Assign(const TStrings &source)
{
    if (&source == this)
        return;
    UpdateScope update(*this);
    Clear();
    m_lineBreak = source.m_lineBreak;
    m_nameValueSeparator = source.m_nameValueSeparator;
    m_delimiter = source.m_delimiter;
    m_quoteChar = source.m_quoteChar;
    m_strictDelimiter = source.m_strictDelimiter;
    AddStrings(source);
}

bool TStrings::Equals(const TStrings &other) const
{
    const qsizetype n = Count();
    if (n != other.Count())
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        if (Strings(i) != other.Strings(i))
            return false;
    }
    return true;
}

// newIndex is the position the item has afterwards. For a, b, c, d, Move(0, 2) first leaves b, c,
// d and then inserts a at 2, giving b, c, a, d. The largest valid newIndex, Count() - 1, becomes
// an append once the item is out.
void TStrings::Move(qsizetype curIndex, qsizetype newIndex)
{
    if (curIndex == newIndex)
        return;
    checkIndex(curIndex, Count());
    checkIndex(newIndex, Count());
    UpdateScope update(*this);
    const QString s = Strings(curIndex);
    void *object = Objects(curIndex);
    SetObjects(curIndex, nullptr); // an owning list must not free it on Delete
    Delete(curIndex);
    InsertObject(newIndex, s, object);
}

// Equality is decided by the virtual CompareStrings, so a subclass's case rule applies here too.
qsizetype TStrings::IndexOf(const QString &s) const
{
    const qsizetype n = Count();
    for (qsizetype i = 0; i < n; ++i) {
        if (CompareStrings(Strings(i), s) == 0)
            return i;
    }
    return -1;
}

// The name ends at the first separator, so a=b=c has the name a. Lines without a separator are
// skipped, and the first match wins when a name occurs twice.
qsizetype TStrings::IndexOfName(const QString &name) const
{
    const qsizetype n = Count();
    for (qsizetype i = 0; i < n; ++i) {
        const QString s = Strings(i);
        const qsizetype p = s.indexOf(m_nameValueSeparator);
        if (p >= 0 && CompareStrings(s.left(p), name) == 0)
            return i;
    }
    return -1;
}

qsizetype TStrings::IndexOfObject(const void *object) const
{
    const qsizetype n = Count();
    for (qsizetype i = 0; i < n; ++i) {
        if (Objects(i) == object)
            return i;
    }
    return -1;
}

// The break after the last line keeps empty lines apart from no lines: an empty list gives an
// empty text, while a list of one empty string gives a single break, which SetText turns back into
// one empty line.
QString TStrings::Text() const
{
    QString out;
    const qsizetype n = Count();
    for (qsizetype i = 0; i < n; ++i) {
        out += Strings(i);
        out += m_lineBreak;
    }
    return out;
}

void TStrings::SetText(const QString &text)
{
    UpdateScope update(*this);
    Clear();
    const qsizetype n = text.size();
    qsizetype start = 0;
    // With the default break, "a", CR LF, LF, "b" gives three lines: CR LF ends "a", the lone LF
    // ends an empty line, and "b" is added after the loop.
    if (m_lineBreak == kDefaultLineBreak) {
        qsizetype i = 0;
        while (i < n) {
            const QChar c = text.at(i);
            if (c == u'\r' || c == u'\n') {
                Add(text.mid(start, i - start));
                // CR directly followed by LF counts as one break; stepping over only the CR would
                // add an empty line for the LF.
                i += (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ? 2 : 1;
                start = i;
            } else {
                ++i;
            }
        }
    } else if (!m_lineBreak.isEmpty()) {
        // An empty break is kept out of this loop because it would be found at start every time
        // and the search would not advance. The text then becomes a single line.
        for (qsizetype p; (p = text.indexOf(m_lineBreak, start)) >= 0; start = p + m_lineBreak.size())
            Add(text.mid(start, p - start));
    }
    // Adds what follows the last break. When the text ends with a break, start equals n and no
    // extra line appears.
    if (start < n)
        Add(text.mid(start));
}

QString TStrings::Names(qsizetype index) const
{
    const QString s = Strings(index);
    const qsizetype p = s.indexOf(m_nameValueSeparator);
    return p >= 0 ? s.left(p) : QString();
}

// Returns an empty string both for a missing name and for a pair with nothing after the separator;
// IndexOfName tells the two apart.
QString TStrings::Values(const QString &name) const
{
    const qsizetype i = IndexOfName(name);
    return i >= 0 ? ValueFromIndex(i) : QString();
}

// Only the first line with this name is changed or deleted. An empty value for a name that is not
// there does nothing.
void TStrings::SetValue(const QString &name, const QString &value)
{
    const qsizetype i = IndexOfName(name);
    const QString line = name + m_nameValueSeparator + value;
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
    } else if (i < 0) {
        Add(line);
    } else {
        // ReplaceLine is used instead of SetStrings because a sorted TStringList refuses
        // SetStrings and has to move the line.
        ReplaceLine(i, line);
    }
}

void TStrings::ReplaceLine(qsizetype index, const QString &s)
{
    SetStrings(index, s);
}

// A negative index, such as the -1 of a failed search, gives an empty string, while other indexes
// go to Strings and its own check.
QString TStrings::ValueFromIndex(qsizetype index) const
{
    if (index < 0)
        return {};
    const QString s = Strings(index);
    const qsizetype p = s.indexOf(m_nameValueSeparator);
    return p >= 0 ? s.mid(p + 1) : QString();
}

// Building the text needs the comma settings in the list itself, so they are swapped in for the
// call. The result is complete before the scope's destructor puts the old ones back.
QString TStrings::CommaText() const
{
    DelimiterScope scope(const_cast<TStrings &>(*this));
    return DelimitedText();
}

void TStrings::SetCommaText(const QString &text)
{
    DelimiterScope scope(*this);
    SetDelimitedText(text);
}

QString TStrings::DelimitedText() const
{
    const qsizetype n = Count();
    // A single empty string is written as two quotes, since an empty text would be read back as a
    // list without items.
    if (n == 1 && Strings(0).isEmpty())
        return QString(2, m_quoteChar);
    QString out;
    for (qsizetype i = 0; i < n; ++i) {
        const QString s = Strings(i);
        // Quotes are added only where the reader would otherwise split or misread the item. Blanks
        // matter only in the non-strict form: there a b is quoted, in strict form it is not.
        const bool needsQuotes = std::any_of(s.begin(), s.end(), [this](QChar c) {
            return c == m_quoteChar || c == m_delimiter || (!m_strictDelimiter && isBlank(c));
        });
        if (i > 0)
            out += m_delimiter;
        out += needsQuotes ? quoted(s, m_quoteChar) : s;
    }
    return out;
}

// With comma, '"' and non-strict splitting, the text a, "b c", gives three items: a, then b c,
// then an empty one for the final comma. An item may also end without a delimiter: "a"b gives a
// and b.
void TStrings::SetDelimitedText(const QString &text)
{
    UpdateScope update(*this);
    Clear();
    const qsizetype n = text.size();
    const bool strict = m_strictDelimiter;
    qsizetype p = 0;
    auto skipBlanks = [&] {
        if (!strict) {
            while (p < n && isBlank(text.at(p)))
                ++p;
        }
    };
    skipBlanks();
    while (p < n) {
        QString item;
        if (text.at(p) == m_quoteChar) {
            // A doubled quote stands for one; an unclosed quote runs to the end.
            ++p;
            while (p < n) {
                if (text.at(p) == m_quoteChar) {
                    // Two quotes in a row add one quote and the item goes on; a single one closes
                    // it. So "a""b" yields a"b.
                    if (p + 1 < n && text.at(p + 1) == m_quoteChar) {
                        item += m_quoteChar;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text.at(p++);
            }
        } else {
            const qsizetype start = p;
            // In strict form blanks belong to the item, so a b stays whole; otherwise the blank
            // ends it and b becomes the next item.
            while (p < n && text.at(p) != m_delimiter && (strict || !isBlank(text.at(p))))
                ++p;
            item = text.mid(start, p - start);
        }
        Add(item);
        skipBlanks();
        if (p < n && text.at(p) == m_delimiter) {
            // A delimiter that ends the text leaves an empty last item.
            if (p + 1 == n)
                Add(QString());
            ++p;
            skipBlanks();
        }
    }
}

void TStrings::BeginUpdate()
{
    // SetUpdateState runs before the count rises, because TStringList::Changing calls its handler
    // only while the count is zero.
    if (m_updateCount == 0)
        SetUpdateState(true);
    ++m_updateCount;
}

void TStrings::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored, so the count cannot fall below zero.
    if (m_updateCount <= 0)
        return;
    // The count drops first, so that Changed, reached through SetUpdateState, sees zero and calls
    // its handler.
    if (--m_updateCount == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool)
{
}

void TStrings::LoadFromStream(QIODevice &device, const TEncoding *encoding)
{
    const QByteArray bytes = device.readAll();
    QString text;
    if (encoding) {
        const QByteArray preamble = encoding->GetPreamble();
        // The mark is removed only when the data really starts with it; left in, it would be
        // decoded as part of the first line.
        const bool marked = !preamble.isEmpty() && bytes.startsWith(preamble);
        text = encoding->GetString(marked ? bytes.mid(preamble.size()) : bytes);
    } else {
        text = TEncoding::DecodeText(bytes);
    }
    SetText(text);
}

void TStrings::LoadFromFile(const QString &fileName, const TEncoding *encoding)
{
    QFile file(fileName);
    // A failed open raises before SetText is reached, so the list keeps its lines.
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    LoadFromStream(file, encoding);
}

void TStrings::SaveToStream(QIODevice &device, const TEncoding *encoding) const
{
    if (!encoding)
        encoding = TEncoding::ANSI();
    // All bytes are built before the single write, so an encoding failure that throws leaves the
    // device untouched. A short write counts as a failure.
    const QByteArray bytes = encoding->GetPreamble() + encoding->GetBytes(Text());
    if (device.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Stream write error"));
}

void TStrings::SaveToFile(const QString &fileName, const TEncoding *encoding) const
{
    writeFileAtomically(fileName, [&](QIODevice &file) { SaveToStream(file, encoding); });
}

QStringList TStrings::ToStringList() const
{
    QStringList out;
    const qsizetype n = Count();
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.append(Strings(i));
    return out;
}

void TStrings::FromStringList(const QStringList &strings)
{
    UpdateScope update(*this);
    Clear();
    AddStrings(strings);
}

// ---------------------------------------------------------------------------
// TStringList

TStringList::TStringList() = default;

TStringList::~TStringList()
{
    // The handlers are dropped first, so that nothing a deleter does to the list can call them
    // during destruction.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (m_deleter) {
        for (Item &item : m_items) {
            if (item.object)
                m_deleter(item.object);
        }
    }
}

qsizetype TStringList::Count() const
{
    return qsizetype(m_items.size());
}

QString TStringList::Strings(qsizetype index) const
{
    checkIndex(index, Count());
    return m_items[size_t(index)].string;
}

void TStringList::checkNotSorted() const
{
    if (m_sorted)
        throw EStringListError(sortedListError());
}

// Keeps the object in its slot, unlike the base version, which deletes and inserts.
void TStringList::SetStrings(qsizetype index, const QString &s)
{
    checkNotSorted();
    checkIndex(index, Count());
    Changing();
    m_items[size_t(index)].string = s;
    Changed();
}

void *TStringList::Objects(qsizetype index) const
{
    checkIndex(index, Count());
    return m_items[size_t(index)].object;
}

// Allowed on a sorted list, since the order depends on the strings alone.
void TStringList::SetObjects(qsizetype index, void *object)
{
    checkIndex(index, Count());
    Changing();
    m_items[size_t(index)].object = object;
    Changed();
}

void TStringList::InsertObject(qsizetype index, const QString &s, void *object)
{
    checkNotSorted();
    checkIndex(index, Count() + 1);
    insertItem(index, s, object);
}

// Makes no checks itself: InsertObject has already ruled out a sorted list and a bad index, and
// AddObject passes a position that Find computed or the end.
void TStringList::insertItem(qsizetype index, const QString &s, void *object)
{
    Changing();
    m_items.insert(m_items.begin() + index, Item{s, object});
    Changed();
}

void TStringList::Delete(qsizetype index)
{
    checkIndex(index, Count());
    Changing();
    // The object is taken out before the erase and freed after it, so a deleter that looks at the
    // list no longer finds the item.
    void *object = m_items[size_t(index)].object;
    m_items.erase(m_items.begin() + index);
    if (m_deleter && object)
        m_deleter(object);
    Changed();
}

void TStringList::Clear()
{
    if (m_items.empty())
        return;
    Changing();
    std::vector<Item> old;
    // The items are moved aside before any object is freed, so the deleters run against a list
    // that is already empty.
    old.swap(m_items);
    if (m_deleter) {
        for (Item &item : old) {
            if (item.object)
                m_deleter(item.object);
        }
    }
    Changed();
}

void TStringList::Exchange(qsizetype index1, qsizetype index2)
{
    checkIndex(index1, Count());
    checkIndex(index2, Count());
    Changing();
    std::swap(m_items[size_t(index1)], m_items[size_t(index2)]);
    Changed();
}

// This is the order that Find, Sort and IndexOf share. Anything that changes its result has to
// sort a sorted list again, as SetCaseSensitive does.
int TStringList::CompareStrings(const QString &s1, const QString &s2) const
{
    return QString::compare(s1, s2, m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// Unsorted lists append and do not consult the duplicate setting. In a sorted list Find sets index
// even when it finds nothing: adding b to a, c gives 1. With dupIgnore the existing index is
// returned and the passed object is not stored.
qsizetype TStringList::AddObject(const QString &s, void *object)
{
    qsizetype index = Count();
    if (m_sorted && Find(s, &index)) {
        switch (m_duplicates) {
        case dupIgnore:
            return index;
        case dupError:
            throw EStringListError(QStringLiteral("String list does not allow duplicates"));
        case dupAccept:
            break;
        }
    }
    insertItem(index, s, object);
    return index;
}

qsizetype TStringList::IndexOf(const QString &s) const
{
    if (!m_sorted)
        return TStrings::IndexOf(s);
    qsizetype index = -1;
    return Find(s, &index) ? index : -1;
}

void TStringList::Assign(const TStrings &source)
{
    if (&source == this)
        return;
    UpdateScope update(*this);
    {
        // Settings first, so the items are placed by the rules they came with.
        Clear();
        // The fields are set directly, without SetSorted or SetCaseSensitive and the sorting they
        // do, which is right only because the list was just emptied.
        if (const auto *list = dynamic_cast<const TStringList *>(&source)) {
            m_caseSensitive = list->m_caseSensitive;
            m_duplicates = list->m_duplicates;
            m_sorted = list->m_sorted;
        }
        // The base version copies the text settings and then the items through AddObject, which
        // now follows the copied sort rules. Its nested update scope sends no extra notification.
        TStrings::Assign(source);
    }
}

void TStringList::Move(qsizetype curIndex, qsizetype newIndex)
{
    checkNotSorted(); // before anything is taken out
    TStrings::Move(curIndex, newIndex);
}

void TStringList::ReplaceLine(qsizetype index, const QString &s)
{
    if (!m_sorted) {
        SetStrings(index, s);
        return;
    }
    // A sorted list cannot change a line in place: the line moves to where
    // its new text sorts, keeping its object.
    checkIndex(index, Count());
    UpdateScope update(*this);
    {
        void *object = m_items[size_t(index)].object;
        // The slot is emptied first, because Delete passes a non-null object to the deleter and
        // this one is still needed.
        m_items[size_t(index)].object = nullptr;
        Delete(index);
        const qsizetype at = AddObject(s, object);
        // AddObject returns the index of an equal line already present when duplicates are
        // ignored, so a different object there means ours was not stored. It is then freed, as no
        // item holds it.
        if (m_items[size_t(at)].object != object && m_deleter && object)
            m_deleter(object); // an ignored duplicate: the list owned it
    }
}

bool TStringList::Find(const QString &s, qsizetype *index) const
{
    // Leftmost position not before s.
    qsizetype lo = 0, hi = Count();
    // Items before lo sort before s, and items from hi on do not. For c in a, c, c, e the range
    // shrinks from 0..4 to 0..2, 0..1 and 1..1, so index is 1, the first c. For d it ends at 3,
    // where d would go, and the result is false. The list must already be in CompareStrings order.
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (CompareStrings(m_items[size_t(mid)].string, s) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (index)
        *index = lo;
    return lo < Count() && CompareStrings(m_items[size_t(lo)].string, s) == 0;
}

void TStringList::Sort()
{
    sortItems([](TStringList &list, qsizetype a, qsizetype b) {
        return list.CompareStrings(list.m_items[size_t(a)].string, list.m_items[size_t(b)].string);
    });
}

void TStringList::CustomSort(const TStringListSortCompare &compare)
{
    // A sorted list keeps its own order, which Find relies on.
    if (!m_sorted)
        sortItems(compare);
}

// Sorts a table of indexes and leaves the items in place until the order is known, because the
// compare function reads the list by index. For c, a, b the table becomes 1, 2, 0. If a comparison
// throws, the list is unchanged and no handler has run.
void TStringList::sortItems(const TStringListSortCompare &compare)
{
    if (m_items.size() < 2)
        return;
    std::vector<qsizetype> order(m_items.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return compare(*this, a, b) < 0; });
    Changing();
    std::vector<Item> sorted;
    sorted.reserve(m_items.size());
    for (const qsizetype i : order)
        sorted.push_back(std::move(m_items[size_t(i)]));
    m_items.swap(sorted);
    Changed();
}

// Sorting comes before the flag, so a failed sort does not leave the list marked as sorted. Equal
// strings already present stay, whatever the duplicate setting, and switching off keeps the
// current order.
void TStringList::SetSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    if (sorted)
        Sort();
    m_sorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive)
{
    if (caseSensitive == m_caseSensitive)
        return;
    // Set before sorting, because CompareStrings reads this flag.
    m_caseSensitive = caseSensitive;
    if (m_sorted)
        Sort(); // the order depends on case
}

// Both calls arrive with the update count at zero, so the outermost BeginUpdate and EndUpdate each
// pass one notification on, even if nothing was changed between them.
void TStringList::SetUpdateState(bool updating)
{
    if (updating)
        Changing();
    else
        Changed();
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(*this);
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(*this);
}

} // namespace tabulix
