/*
 * Maintains the ownership tree of components: each one lists what it owns and points to its owner,
 * and InsertComponent, RemoveComponent and DestroyComponents keep both sides in step. Names are
 * checked against the siblings on renaming and on joining an owner, through the owner's
 * ValidateRename. A component frees what it owns before it leaves its own owner's list.
 */
#include "platform/classes/Component.h"

#include "platform/rtl/Exceptions.h"

namespace tabulix {

bool IsValidIdent(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        // Only ASCII passes, and a digit may not come first: "Item1" is valid, "1Item" and
        // "Item.1" are not.
        if (!(letter || (digit && i > 0)))
            return false;
    }
    return true;
}

TComponent::TComponent(TComponent *owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    m_state |= csDestroying;
    DestroyComponents();
    if (m_owner)
        m_owner->RemoveComponent(this);
}

void TComponent::SetName(const QString &name)
{
    if (name == m_name)
        return;
    if (!name.isEmpty() && !IsValidIdent(name))
        throw EInvalidOperation(QStringLiteral("'%1' is not a valid component name").arg(name));
    if (m_owner)
        m_owner->ValidateRename(this, name);
    m_name = name;
}

void TComponent::ValidateRename(const TComponent *component, const QString &newName) const
{
    if (newName.isEmpty())
        return;
    const TComponent *other = FindComponent(newName);
    // Finding the component itself is no clash, which lets a name change in letter case alone.
    if (other && other != component)
        throw EInvalidOperation(QStringLiteral("A component named %1 already exists").arg(newName));
}

TComponent *TComponent::Components(int index) const
{
    if (index < 0 || index >= m_components.size())
        throw EListError::indexOutOfBounds(index);
    return m_components.at(index);
}

int TComponent::ComponentIndex() const
{
    return m_owner ? int(m_owner->m_components.indexOf(this)) : -1;
}

void TComponent::SetComponentIndex(int index)
{
    if (!m_owner)
        return;
    QList<TComponent *> &list = m_owner->m_components;
    const qsizetype count = list.size();
    if (index < 0)
        index = 0;
    // Positions out of range are clamped, not refused: among 4 components, 9 becomes 3 and -2
    // becomes 0.
    if (index >= count)
        index = int(count) - 1;
    const qsizetype current = list.indexOf(this);
    if (current != index)
        list.move(current, index);
}

TComponent *TComponent::FindComponent(const QString &name) const
{
    // Several components may be unnamed, so an empty name matches none of them.
    if (name.isEmpty())
        return nullptr;
    for (TComponent *c : m_components) {
        if (c->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

void TComponent::InsertComponent(TComponent *component)
{
    if (!component || component->m_owner == this)
        return;
    // Checked before the old owner lets go, so a name clash leaves the component where it was.
    ValidateRename(component, component->m_name);
    if (component->m_owner)
        component->m_owner->RemoveComponent(component);
    m_components.append(component);
    component->m_owner = this;
}

void TComponent::RemoveComponent(TComponent *component)
{
    if (!component || component->m_owner != this)
        return;
    m_components.removeOne(component);
    component->m_owner = nullptr;
}

void TComponent::DestroyComponents()
{
    while (!m_components.isEmpty()) {
        TComponent *last = m_components.takeLast();
        // With the owner cleared, the child's destructor does not call back into RemoveComponent.
        last->m_owner = nullptr;
        delete last;
    }
}

void TComponent::SetComponentState(int flag, bool on)
{
    if (on)
        m_state |= flag;
    else
        m_state &= ~flag;
}

void TComponent::Loaded()
{
    // The reader leaves this flag to Loaded, so an override must call this method or clear the
    // flag itself.
    m_state &= ~csLoading;
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_Component.cpp"
