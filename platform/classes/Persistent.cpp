#include "platform/classes/Persistent.h"

#include "platform/rtl/Exceptions.h"

#include <QHash>

namespace tabulix {

TPersistent::TPersistent(QObject *parent)
    : QObject(parent)
{
}

TPersistent::~TPersistent() = default;

void TPersistent::Assign(const TPersistent *source)
{
    if (source)
        source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent *dest) const
{
    dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent *source) const
{
    const QString sourceName = source ? source->ClassName() : QStringLiteral("nil");
    throw EConvertAssignError(
        QStringLiteral("Cannot assign a %1 to a %2").arg(sourceName, ClassName()));
}

QString TPersistent::ClassName() const
{
    return ClassNameOf(metaObject());
}

QString TPersistent::ClassNameOf(const QMetaObject *meta)
{
    // Asked for every object read back from a page: each class's name is
    // made once in each thread that asks.
    thread_local QHash<const QMetaObject *, QString> names;
    auto known = names.constFind(meta);
    if (known == names.cend()) {
        const QString full = QString::fromLatin1(meta->className());
        const qsizetype pos = full.lastIndexOf(QLatin1String("::"));
        known = names.insert(meta, pos < 0 ? full : full.mid(pos + 2));
    }
    return *known;
}

void TPersistent::DefineProperties(TPropertyTable &) const {}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_Persistent.cpp"
