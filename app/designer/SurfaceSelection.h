#pragma once

// The surface's selected objects in the order they were selected, with a
// look-up by object: asking whether an object is selected does not walk the
// selection, so that a page of thousands of objects paints and follows a
// click in time that does not grow with the selection. An object freed while
// selected reads as null until Purge drops it.
//
// Each change counts: a view that read something over the selection at one
// count can tell whether the selection since only grew at its end, and then
// read the added objects alone.

#include <QHash>
#include <QList>
#include <QPointer>

namespace tabulix {

class TWZPrintable;

class TSurfaceSelection {
public:
    using List = QList<QPointer<TWZPrintable>>;

    bool isEmpty() const { return m_list.isEmpty(); }
    qsizetype size() const { return m_list.size(); }
    const QPointer<TWZPrintable> &at(qsizetype i) const { return m_list.at(i); }
    List::const_iterator begin() const { return m_list.cbegin(); }
    List::const_iterator end() const { return m_list.cend(); }

    bool contains(const TWZPrintable *object) const
    {
        // A freed object's entry is null: another object made at its
        // address is not taken for it.
        const auto it = m_index.constFind(object);
        return object && it != m_index.cend() && it->data() == object;
    }
    // Adds the object at the end; one already selected moves there.
    void append(TWZPrintable *object)
    {
        if (!object)
            return;
        remove(object);
        m_list.append(object);
        m_index.insert(object, object);
        ++m_count;
    }
    void remove(const TWZPrintable *object)
    {
        if (!m_index.contains(object))
            return;
        m_index.remove(object);
        m_list.removeIf([object](const QPointer<TWZPrintable> &p) { return p.data() == object; });
        m_reset = ++m_count;
    }
    void clear()
    {
        if (m_list.isEmpty())
            return;
        m_list.clear();
        m_index.clear();
        m_reset = ++m_count;
    }
    // Drops the freed objects; true when there were any.
    bool purge()
    {
        if (!m_list.removeIf([](const QPointer<TWZPrintable> &p) { return p.isNull(); }))
            return false;
        m_index.removeIf([](Index::iterator entry) { return entry.value().isNull(); });
        m_reset = ++m_count;
        return true;
    }

    // The count of changes so far.
    quint64 changes() const { return m_count; }
    // Since the given count, objects were only added at the end: what was
    // selected then is the start of the selection now.
    bool onlyGrewSince(quint64 changes) const { return changes >= m_reset && changes <= m_count; }

private:
    using Index = QHash<const TWZPrintable *, QPointer<TWZPrintable>>;
    List m_list;
    Index m_index;
    quint64 m_count = 0;
    quint64 m_reset = 0;
};

} // namespace tabulix
