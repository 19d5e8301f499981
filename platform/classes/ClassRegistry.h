#pragma once

// The registry of classes that streams create by name. Names compare
// ignoring letter case.

#include "platform/classes/Component.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <type_traits>

namespace tabulix {

struct TRegisteredClass {
    QString name;
    const QMetaObject *meta = nullptr;
    // Null for classes that are not components.
    std::function<TComponent *(TComponent *owner)> createComponent;
};

// Registers `meta` under its class name. Registering the same class again
// does nothing; another class under a name already taken raises
// EInvalidOperation.
void RegisterClass(const QMetaObject *meta, std::function<TComponent *(TComponent *)> createComponent);

template <class T>
void RegisterClass()
{
    static_assert(std::is_base_of_v<TPersistent, T>, "only persistent classes stream");
    if constexpr (std::is_base_of_v<TComponent, T>)
        RegisterClass(&T::staticMetaObject, [](TComponent *owner) -> TComponent * { return new T(owner); });
    else
        RegisterClass(&T::staticMetaObject, nullptr);
}

void UnRegisterClass(const QMetaObject *meta);

// The names of the registered classes in the order they were registered.
QStringList RegisteredClassNames();

// The class registered under `name`; null when there is none.
const TRegisteredClass *GetClass(const QString &name);
// Like GetClass, but raises EReadError "Class <name> not found".
const TRegisteredClass &FindClass(const QString &name);

// A new component of the registered class `className` owned by `owner`.
// Raises EReadError for an unknown class or one that is not a component.
TComponent *CreateComponent(const QString &className, TComponent *owner);

} // namespace tabulix
