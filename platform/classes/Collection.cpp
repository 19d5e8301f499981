/*
 * Keeps items and their collection linked both ways: the list holds the item and the item points
 * back. Only InsertItem and RemoveItem change that link, and constructors, destructors and
 * SetCollection go through them, so deleting an item also takes it off the list. Changes are
 * reported through Update unless an update bracket is open; the outermost EndUpdate then sends one
 * notification for the whole batch.
 */
#include "platform/classes/Collection.h"

#include "platform/rtl/Exceptions.h"

namespace tabulix {

TCollectionItem::TCollectionItem(TCollection *collection)
{
    if (collection)
        collection->InsertItem(this);
}

TCollectionItem::~TCollectionItem()
{
    if (m_collection)
        m_collection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection *collection)
{
    if (collection == m_collection)
        return;
    if (m_collection)
        m_collection->RemoveItem(this);
    if (collection)
        collection->InsertItem(this);
}

int TCollectionItem::Index() const
{
    return m_collection ? int(m_collection->m_items.indexOf(this)) : -1;
}

void TCollectionItem::SetIndex(int index)
{
    if (!m_collection)
        return;
    const int current = Index();
    if (index < 0 || index >= m_collection->Count())
        throw EListError::indexOutOfBounds(index);
    if (index != current) {
        m_collection->m_items.move(current, index);
        Changed(true);
    }
}

QString TCollectionItem::DisplayName() const
{
    return ClassName();
}

TPersistent *TCollectionItem::GetOwner() const
{
    return m_collection;
}

void TCollectionItem::Changed(bool allItems)
{
    if (m_collection && m_collection->m_updateCount == 0)
        m_collection->Update(allItems ? nullptr : this);
}

TCollection::TCollection(TCollectionItemClass itemClass, TPersistent *owner)
    : m_itemClass(std::move(itemClass))
    , m_owner(owner)
{
}

TCollection::~TCollection()
{
    m_updateCount = 1; // no notifications while going
    // Each item's destructor takes it out of m_items, which is what ends this loop.
    while (!m_items.isEmpty())
        delete m_items.last();
}

TCollectionItem *TCollection::Items(int index) const
{
    if (index < 0 || index >= m_items.size())
        throw EListError::indexOutOfBounds(index);
    return m_items.at(index);
}

TCollectionItem *TCollection::Add()
{
    return m_itemClass.create(this);
}

TCollectionItem *TCollection::Insert(int index)
{
    // Count itself is allowed because Add makes the list longer before SetIndex checks the bound.
    // With items a, b, c, Insert(1) appends n at 3 and moves it, giving a, n, b, c.
    if (index < 0 || index > m_items.size())
        throw EListError::indexOutOfBounds(index);
    BeginUpdate();
    TCollectionItem *item = nullptr;
    try {
        item = Add();
        item->SetIndex(index);
    } catch (...) {
        // The bracket must close on failure too, or the collection would send no more
        // notifications.
        EndUpdate();
        throw;
    }
    EndUpdate();
    return item;
}

void TCollection::Delete(int index)
{
    delete Items(index);
}

void TCollection::Clear()
{
    if (m_items.isEmpty())
        return;
    BeginUpdate();
    while (!m_items.isEmpty())
        delete m_items.last();
    EndUpdate();
}

TCollectionItem *TCollection::FindItemID(int id) const
{
    for (TCollectionItem *item : m_items) {
        if (item->m_id == id)
            return item;
    }
    return nullptr;
}

void TCollection::BeginUpdate()
{
    ++m_updateCount;
}

void TCollection::EndUpdate()
{
    // An EndUpdate without an open bracket does nothing, so the count cannot fall below zero.
    if (m_updateCount > 0 && --m_updateCount == 0)
        Changed();
}

void TCollection::Assign(const TPersistent *source)
{
    const auto *other = qobject_cast<const TCollection *>(source);
    if (!other) {
        // A source that is null or not a collection is left to the base class.
        TPersistent::Assign(source);
        return;
    }
    BeginUpdate();
    try {
        Clear();
        for (const TCollectionItem *item : other->m_items)
            Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::Update(TCollectionItem *) {}

void TCollection::Changed()
{
    if (m_updateCount == 0)
        Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem *item)
{
    m_items.append(item);
    item->m_collection = this;
    // IDs start at 0 and are not reused after a removal; an item that changes collection gets a
    // new one.
    item->m_id = m_nextId++;
    Changed();
}

void TCollection::RemoveItem(TCollectionItem *item)
{
    // From the back: collections are emptied from their last item.
    const qsizetype index = m_items.lastIndexOf(item);
    if (index >= 0)
        m_items.removeAt(index);
    // Cleared before Changed, so an Update override finds the item already out.
    item->m_collection = nullptr;
    Changed();
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_Collection.cpp"
