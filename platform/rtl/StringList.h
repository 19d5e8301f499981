#pragma once

// Lists of strings, each with an optional object tag, with the text forms
// the rest of the system reads and writes: lines (Text), name=value pairs
// (Names/Values) and delimited lists with quoting (CommaText,
// DelimitedText). Indexes are 0-based.

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QIODevice;

namespace tabulix {

class TEncoding;

enum TDuplicates { dupIgnore, dupAccept, dupError };

// The common interface and the text forms; storage lives in subclasses.
class TStrings {
public:
    TStrings();
    virtual ~TStrings();
    TStrings(const TStrings &) = delete;
    TStrings &operator=(const TStrings &) = delete;

    // Storage primitives.
    virtual qsizetype Count() const = 0;
    virtual QString Strings(qsizetype index) const = 0;
    virtual void SetStrings(qsizetype index, const QString &s);
    virtual void *Objects(qsizetype index) const;
    virtual void SetObjects(qsizetype index, void *object);
    virtual void InsertObject(qsizetype index, const QString &s, void *object) = 0;
    virtual void Delete(qsizetype index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(qsizetype index1, qsizetype index2);
    // 0 when equal, <0 or >0 as s1 sorts before or after s2.
    virtual int CompareStrings(const QString &s1, const QString &s2) const;

    QString operator[](qsizetype index) const { return Strings(index); }

    // Returns the index the string landed at.
    virtual qsizetype Add(const QString &s);
    virtual qsizetype AddObject(const QString &s, void *object);
    void Insert(qsizetype index, const QString &s) { InsertObject(index, s, nullptr); }
    void AddStrings(const TStrings &strings);
    void AddStrings(const QStringList &strings);
    // Copies the items (strings and objects) and the text-form settings.
    virtual void Assign(const TStrings &source);
    // Same count and the same strings, compared exactly.
    bool Equals(const TStrings &other) const;
    virtual void Move(qsizetype curIndex, qsizetype newIndex);

    virtual qsizetype IndexOf(const QString &s) const;
    qsizetype IndexOfName(const QString &name) const;
    qsizetype IndexOfObject(const void *object) const;

    // Every line followed by LineBreak.
    QString Text() const;
    // Splits at LineBreak; with the default CR LF at CR LF, CR or LF alike.
    // A final line break does not start another line.
    void SetText(const QString &text);
    QString LineBreak() const { return m_lineBreak; }
    void SetLineBreak(const QString &lineBreak) { m_lineBreak = lineBreak; }

    // Name=value pairs. Names(i) is empty for a line without separator.
    QString Names(qsizetype index) const;
    QString Values(const QString &name) const;
    // An empty value deletes the pair.
    void SetValue(const QString &name, const QString &value);
    QString ValueFromIndex(qsizetype index) const;
    QChar NameValueSeparator() const { return m_nameValueSeparator; }
    void SetNameValueSeparator(QChar c) { m_nameValueSeparator = c; }

    // DelimitedText with ',', '"' and non-strict splitting, whatever the
    // list's own settings.
    QString CommaText() const;
    void SetCommaText(const QString &text);
    QString DelimitedText() const;
    void SetDelimitedText(const QString &text);
    QChar Delimiter() const { return m_delimiter; }
    void SetDelimiter(QChar c) { m_delimiter = c; }
    QChar QuoteChar() const { return m_quoteChar; }
    void SetQuoteChar(QChar c) { m_quoteChar = c; }
    // Strict: items split at the delimiter only; otherwise also at blanks
    // and control characters outside quotes.
    bool StrictDelimiter() const { return m_strictDelimiter; }
    void SetStrictDelimiter(bool strict) { m_strictDelimiter = strict; }

    // Nested; change notifications are held back until the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    // A null encoding reads with the byte-order mark found (ANSI without
    // one); a given encoding is used as is, skipping its own mark. Reads
    // from the device's current position to its end.
    void LoadFromStream(QIODevice &device, const TEncoding *encoding = nullptr);
    void LoadFromFile(const QString &fileName, const TEncoding *encoding = nullptr);
    // Writes the encoding's byte-order mark, then Text (ANSI when null).
    // Files are replaced atomically.
    void SaveToStream(QIODevice &device, const TEncoding *encoding = nullptr) const;
    void SaveToFile(const QString &fileName, const TEncoding *encoding = nullptr) const;

    QStringList ToStringList() const;
    // Replaces the items with `strings` (no objects).
    void FromStringList(const QStringList &strings);

protected:
    // Called with true when the first BeginUpdate starts and false when the
    // last EndUpdate ends.
    virtual void SetUpdateState(bool updating);
    // Replaces the line at index for SetValue.
    virtual void ReplaceLine(qsizetype index, const QString &s);
    void checkIndex(qsizetype index, qsizetype limit) const;

private:
    QString m_lineBreak;
    QChar m_nameValueSeparator;
    QChar m_delimiter;
    QChar m_quoteChar;
    bool m_strictDelimiter = false;
    int m_updateCount = 0;
};

class TStringList;

// Compares the items at two indexes of the list.
using TStringListSortCompare = std::function<int(TStringList &list, qsizetype index1, qsizetype index2)>;
using TObjectDeleter = std::function<void(void *object)>;

class TStringList : public TStrings {
public:
    TStringList();
    ~TStringList() override;

    qsizetype Count() const override;
    QString Strings(qsizetype index) const override;
    void SetStrings(qsizetype index, const QString &s) override;
    void *Objects(qsizetype index) const override;
    void SetObjects(qsizetype index, void *object) override;
    void InsertObject(qsizetype index, const QString &s, void *object) override;
    void Delete(qsizetype index) override;
    void Clear() override;
    void Exchange(qsizetype index1, qsizetype index2) override;
    int CompareStrings(const QString &s1, const QString &s2) const override;

    qsizetype AddObject(const QString &s, void *object) override;
    qsizetype IndexOf(const QString &s) const override;
    // From another TStringList also Sorted, Duplicates and CaseSensitive.
    void Assign(const TStrings &source) override;
    // Raises on a sorted list.
    void Move(qsizetype curIndex, qsizetype newIndex) override;

    // Binary search of a sorted list: true when found; *index is the
    // position of the string (the first of equals with dupAccept) or where
    // it would be inserted.
    bool Find(const QString &s, qsizetype *index) const;
    void Sort();
    // Stable; the compare function sees the list in its order before the
    // sort. Does nothing on a sorted list.
    void CustomSort(const TStringListSortCompare &compare);

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates duplicates) { m_duplicates = duplicates; }
    // Off by default: case is ignored.
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool caseSensitive);

    // With a deleter the list owns its objects: it passes every non-null
    // object to the deleter when the item is deleted, cleared or the list
    // is destroyed. Replacing an object with SetObjects does not free the
    // old one.
    void SetObjectDeleter(TObjectDeleter deleter) { m_deleter = std::move(deleter); }
    bool OwnsObjects() const { return bool(m_deleter); }

    // Change notifications; OnChanging before and OnChange after every
    // change outside BeginUpdate/EndUpdate.
    std::function<void(TStringList &)> OnChange;
    std::function<void(TStringList &)> OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    void ReplaceLine(qsizetype index, const QString &s) override;
    void Changing();
    void Changed();

private:
    struct Item {
        QString string;
        void *object = nullptr;
    };
    void insertItem(qsizetype index, const QString &s, void *object);
    void checkNotSorted() const;
    void sortItems(const TStringListSortCompare &compare);

    std::vector<Item> m_items;
    TDuplicates m_duplicates = dupIgnore;
    bool m_sorted = false;
    bool m_caseSensitive = false;
    TObjectDeleter m_deleter;
};

} // namespace tabulix
