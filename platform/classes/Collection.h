#pragma once

// Collections: an ordered list of items of one item class that the
// collection owns, with update brackets, streamed as "< item ... end >".

#include "platform/classes/Persistent.h"

#include <QList>

#include <functional>

namespace tabulix {

class TCollection;

class TCollectionItem : public TPersistent {
    Q_OBJECT
public:
    // Joins `collection` (at its end) when one is given.
    explicit TCollectionItem(TCollection *collection = nullptr);
    ~TCollectionItem() override;

    TCollection *Collection() const { return m_collection; }
    // Moves the item to the end of another collection (or out of any).
    void SetCollection(TCollection *collection);
    int Index() const;
    void SetIndex(int index);
    int ID() const { return m_id; }
    virtual QString DisplayName() const;
    TPersistent *GetOwner() const override;

protected:
    // Tells the collection that this item (or, with allItems, every item) changed.
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection *m_collection = nullptr;
    int m_id = 0;
};

// How a collection makes its items.
struct TCollectionItemClass {
    const QMetaObject *meta = nullptr;
    std::function<TCollectionItem *(TCollection *)> create;
};

template <class T>
TCollectionItemClass CollectionItemClass()
{
    return {&T::staticMetaObject, [](TCollection *c) -> TCollectionItem * { return new T(c); }};
}

class TCollection : public TPersistent {
    Q_OBJECT
public:
    explicit TCollection(TCollectionItemClass itemClass, TPersistent *owner = nullptr);
    ~TCollection() override;

    const TCollectionItemClass &ItemClass() const { return m_itemClass; }
    TPersistent *GetOwner() const override { return m_owner; }

    int Count() const { return int(m_items.size()); }
    // Zero-based; raises the list-index error outside the bounds.
    TCollectionItem *Items(int index) const;
    TCollectionItem *Add();
    // A new item at `index` (0 to Count); the list-index error otherwise.
    TCollectionItem *Insert(int index);
    void Delete(int index);
    void Clear();
    TCollectionItem *FindItemID(int id) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    // From another collection: clears this one and copies every item.
    void Assign(const TPersistent *source) override;

protected:
    // Called after a change when no update bracket is open: `item` is the
    // changed item, or null when the whole collection changed.
    virtual void Update(TCollectionItem *item);
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem *item);
    void RemoveItem(TCollectionItem *item);

    TCollectionItemClass m_itemClass;
    TPersistent *m_owner;
    QList<TCollectionItem *> m_items;
    int m_updateCount = 0;
    int m_nextId = 0;
};

} // namespace tabulix
