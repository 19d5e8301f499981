/*
 * Keeps one process-wide table that maps class names to their meta-object and factory, so that a
 * component can be made from its class name. Registration, removal and lookup each hold the
 * table's mutex while they touch it. CreateComponent goes through FindClass and GetClass, and
 * calls the factory after the lock has been released.
 */
#include "platform/classes/ClassRegistry.h"

#include "platform/rtl/Exceptions.h"

#include <QHash>
#include <QMutex>

#include <memory>

namespace tabulix {

namespace {

struct ClassTable {
    QMutex mutex;
    QHash<QString, std::shared_ptr<TRegisteredClass>> byName; // key: lower-case name
    // Kept beside the hash because a hash has no order; the two must change together under the
    // mutex.
    QStringList order;                                        // names as registered
};

ClassTable &classTable()
{
    static ClassTable r;
    return r;
}

} // namespace

void RegisterClass(const QMetaObject *meta, std::function<TComponent *(TComponent *)> createComponent)
{
    const QString name = TPersistent::ClassNameOf(meta);
    ClassTable &r = classTable();
    QMutexLocker lock(&r.mutex);
    const QString key = name.toLower();
    auto it = r.byName.constFind(key);
    if (it != r.byName.constEnd()) {
        // When the same class comes again, the factory given first stays in place.
        if ((*it)->meta == meta)
            return;
        throw EInvalidOperation(QStringLiteral("A class named %1 already exists").arg(name));
    }
    auto entry = std::make_shared<TRegisteredClass>();
    entry->name = name;
    entry->meta = meta;
    entry->createComponent = std::move(createComponent);
    r.byName.insert(key, std::move(entry));
    r.order.append(name);
}

QStringList RegisteredClassNames()
{
    ClassTable &r = classTable();
    QMutexLocker lock(&r.mutex);
    return r.order;
}

void UnRegisterClass(const QMetaObject *meta)
{
    ClassTable &r = classTable();
    QMutexLocker lock(&r.mutex);
    const QString key = TPersistent::ClassNameOf(meta).toLower();
    auto it = r.byName.find(key);
    // The meta-object is compared too, so a class whose name is held by another class removes
    // nothing.
    if (it != r.byName.end() && (*it)->meta == meta) {
        // The name is read through the iterator, so this has to come before the erase.
        r.order.removeAll((*it)->name);
        r.byName.erase(it);
    }
}

const TRegisteredClass *GetClass(const QString &name)
{
    ClassTable &r = classTable();
    QMutexLocker lock(&r.mutex);
    // Entries are never freed while registered; a class is unregistered
    // only by code that no longer streams it.
    return r.byName.value(name.toLower()).get();
}

const TRegisteredClass &FindClass(const QString &name)
{
    const TRegisteredClass *c = GetClass(name);
    if (!c)
        throw EReadError(QStringLiteral("Class %1 not found").arg(name));
    return *c;
}

TComponent *CreateComponent(const QString &className, TComponent *owner)
{
    const TRegisteredClass &c = FindClass(className);
    if (!c.createComponent)
        throw EReadError(QStringLiteral("Class %1 is not a component class").arg(c.name));
    return c.createComponent(owner);
}

} // namespace tabulix
