#pragma once

// Components: named persistent objects that own an ordered list of other
// components and free them when they go.

#include "platform/classes/Persistent.h"

#include <QList>

namespace tabulix {

enum TComponentStateFlag { csLoading = 0x1, csReading = 0x2, csWriting = 0x4, csDestroying = 0x8 };

class TComponent : public TPersistent {
    Q_OBJECT
    // The name travels in the object header of a stream, not as a property.
    Q_PROPERTY(QString Name READ Name WRITE SetName STORED false)
public:
    explicit TComponent(TComponent *owner = nullptr);
    // Frees the owned components (last first) and leaves the owner's list.
    ~TComponent() override;

    TComponent *Owner() const { return m_owner; }
    TPersistent *GetOwner() const override { return m_owner; }

    QString Name() const { return m_name; }
    // An empty name or an identifier (letters, digits, "_"; not starting
    // with a digit) that no other component of the same owner bears,
    // ignoring letter case.
    void SetName(const QString &name);

    int ComponentCount() const { return int(m_components.size()); }
    // Zero-based; raises the list-index error outside the bounds.
    TComponent *Components(int index) const;
    // Position in the owner's list; -1 without an owner.
    int ComponentIndex() const;
    void SetComponentIndex(int index);
    // The owned component of that name, ignoring letter case; null when none.
    TComponent *FindComponent(const QString &name) const;

    // Moves `component` into this owner's list (from its previous owner).
    void InsertComponent(TComponent *component);
    // Takes `component` out of the list; the caller then owns it.
    void RemoveComponent(TComponent *component);
    void DestroyComponents();

    int ComponentState() const { return m_state; }
    bool IsLoading() const { return m_state & csLoading; }
    // Set and cleared by the stream reader.
    void SetComponentState(int flag, bool on);

    // Called by the stream reader after the whole stream has been read.
    virtual void Loaded();

protected:
    // Raises when `newName` is taken by another component of this owner.
    virtual void ValidateRename(const TComponent *component, const QString &newName) const;

private:
    TComponent *m_owner = nullptr;
    QString m_name;
    QList<TComponent *> m_components;
    int m_state = 0;
};

bool IsValidIdent(const QString &text);

} // namespace tabulix
