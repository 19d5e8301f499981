/*
 * Builds a description table for a TPersistent class from its Qt meta-object, then uses it to
 * read, write and compare property values. TPropertyTable::Of is the way in: it infers a kind for
 * the Q_PROPERTY entries, lets the object's DefineProperties refine them, closes the table with
 * Finish and keeps it in a mutex-guarded cache shared by the process. The typed Get and Set
 * functions take an entry of that table and go through QVariant to the object. IsStoredProp
 * combines flags, rules and defaults into the decision to write. GetPropValue and SetPropValue
 * resolve a dotted name first and then dispatch on the kind.
 */
#include "platform/classes/PropertyTable.h"

#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/rtl/Exceptions.h"

#include <QHash>
#include <QMetaEnum>
#include <QMutex>

#include <cstring>
#include <limits>
#include <memory>

namespace tabulix {

namespace {

// Subtracting 1 clears the lowest set bit and sets those below it, so the AND is zero for a power
// of two: 8 & 7 is 0, but 6 & 5 is 4. Zero and negative values are refused by the first test.
bool isSingleBit(qint64 v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

// The kind alone is too coarse for a range check, since quint8, quint16 and int share pkInt32.
// SetOrdinalProp tests against these limits; a type without its own case gets the full qint64
// range, so the test lets it through.
void setIntRange(TPropertyInfo &info, int typeId)
{
    switch (typeId) {
    case QMetaType::Char:
    case QMetaType::SChar:
        info.minValue = -128;
        info.maxValue = 127;
        break;
    case QMetaType::UChar:
        info.minValue = 0;
        info.maxValue = 255;
        break;
    case QMetaType::Short:
        info.minValue = -32768;
        info.maxValue = 32767;
        break;
    case QMetaType::UShort:
        info.minValue = 0;
        info.maxValue = 65535;
        break;
    case QMetaType::UInt:
        info.minValue = 0;
        info.maxValue = std::numeric_limits<quint32>::max();
        break;
    case QMetaType::Int:
        info.minValue = std::numeric_limits<qint32>::min();
        info.maxValue = std::numeric_limits<qint32>::max();
        break;
    default:
        info.minValue = std::numeric_limits<qint64>::min();
        info.maxValue = std::numeric_limits<qint64>::max();
        break;
    }
}

// Kind and words from the Qt type alone.
void inferKind(TPropertyInfo &info)
{
    const QMetaProperty &p = info.meta;
    const QMetaType type = p.metaType();
    setIntRange(info, type.id());
    // Enumerations known to Qt's meta-object are settled first, because their words can be taken
    // from the enumerator. words and wordValues grow together and must stay parallel: WordOf and
    // ValueOf use an index found in one to look into the other.
    if (p.isEnumType()) {
        const QMetaEnum e = p.enumerator();
        info.kind = e.isFlag() ? pkSet : pkEnumeration;
        for (int i = 0; i < e.keyCount(); ++i) {
            const qint64 value = e.value(i);
            if (info.kind == pkSet && !isSingleBit(value))
                continue; // combinations are not stored words
            info.words.append(QString::fromLatin1(e.key(i)));
            info.wordValues.append(value);
        }
        return;
    }
    switch (type.id()) {
    case QMetaType::Short:
        info.kind = pkInt16;
        return;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
        info.kind = pkInt32;
        return;
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        info.kind = pkInt64;
        return;
    case QMetaType::Bool:
        info.kind = pkBoolean;
        return;
    case QMetaType::Float:
        info.kind = pkSingle;
        return;
    case QMetaType::Double:
        info.kind = pkDouble;
        return;
    case QMetaType::QString:
        info.kind = pkString;
        return;
    case QMetaType::QStringList:
        info.kind = pkStringList;
        return;
    default:
        break;
    }
    // An enumeration type without key names in the meta-object ends here. If DefineProperties
    // gives it no words, Finish turns it into pkUnsupported.
    if (type.flags() & QMetaType::IsEnumeration) {
        info.kind = pkEnumeration; // words come from SetWords
        return;
    }
    // Collections are tested before other persistents so that they get their own kind. A pointer
    // to a component stays pkUnsupported: it is a reference to another object, not a sub-object
    // whose properties belong to this one.
    if ((type.flags() & QMetaType::PointerToQObject) && type.metaObject()) {
        const QMetaObject *m = type.metaObject();
        if (m->inherits(&TCollection::staticMetaObject))
            info.kind = pkCollection;
        else if (m->inherits(&TPersistent::staticMetaObject) && !m->inherits(&TComponent::staticMetaObject))
            info.kind = pkObject;
    }
}

// Takes the bytes of an enumeration or set straight from the variant's storage, so no conversion
// to an integer has to be registered for the type. The result is sign-extended: a one-byte value
// with the bits 0xFF comes back as -1. Sizes other than 1, 2 and 4 are copied as eight bytes, so
// the type must be that large.
qint64 rawInt(const QVariant &v)
{
    const void *d = v.constData();
    switch (v.metaType().sizeOf()) {
    case 1: {
        qint8 x;
        std::memcpy(&x, d, 1);
        return x;
    }
    case 2: {
        qint16 x;
        std::memcpy(&x, d, 2);
        return x;
    }
    case 4: {
        qint32 x;
        std::memcpy(&x, d, 4);
        return x;
    }
    default: {
        qint64 x;
        std::memcpy(&x, d, 8);
        return x;
    }
    }
}

// The reverse of rawInt: creates a default value of the exact property type and overwrites its
// storage, so the later write needs no conversion. The number is cut to the width of the type
// without a check; 300 in a one-byte type becomes 44.
QVariant fromRawInt(QMetaType type, qint64 value)
{
    QVariant v(type);
    void *d = v.data();
    switch (type.sizeOf()) {
    case 1: {
        const qint8 x = qint8(value);
        std::memcpy(d, &x, 1);
        break;
    }
    case 2: {
        const qint16 x = qint16(value);
        std::memcpy(d, &x, 2);
        break;
    }
    case 4: {
        const qint32 x = qint32(value);
        std::memcpy(d, &x, 4);
        break;
    }
    default:
        std::memcpy(d, &value, 8);
        break;
    }
    return v;
}

// Reports a mistake in a DefineProperties override as "Class.Property: reason". It is raised while
// the table is being built, so that table never reaches the cache.
[[noreturn]] void declarationError(const QMetaObject *meta, const char *name, const char *what)
{
    throw EInvalidOperation(QStringLiteral("%1.%2: %3")
                                .arg(TPersistent::ClassNameOf(meta), QString::fromLatin1(name),
                                     QString::fromLatin1(what)));
}

[[noreturn]] void invalidPropertyValue()
{
    throw EConvertError(QStringLiteral("Invalid property value"));
}

// The last step of the typed setters. A write that Qt refuses raises the same error as a property
// without a setter. Binary entries must not come here, as their meta is invalid.
void writeVariant(TPersistent *object, const TPropertyInfo &info, const QVariant &value)
{
    if (!info.writable || !info.meta.write(object, value))
        throw EInvalidOperation(QStringLiteral("Property %1 is read-only").arg(info.name));
}

// Tables are held by pointer so that the references Of hands out stay valid when the hash grows
// and moves its entries. For the same reason an entry must not be removed or replaced.
struct TableCache {
    QMutex mutex;
    QHash<const QMetaObject *, std::shared_ptr<TPropertyTable>> tables;
};

TableCache &cache()
{
    static TableCache c;
    return c;
}

} // namespace

bool TPropertyInfo::IsOrdinal() const
{
    return kind == pkInt16 || kind == pkInt32 || kind == pkInt64 || kind == pkBoolean
        || kind == pkEnumeration || kind == pkSet;
}

bool TPropertyInfo::IsFloat() const
{
    return kind == pkSingle || kind == pkDouble || kind == pkExtended || kind == pkCurrency
        || kind == pkDate;
}

// If several words share a value, the first one declared is returned.
QString TPropertyInfo::WordOf(qint64 value) const
{
    const qsizetype i = wordValues.indexOf(value);
    return i < 0 ? QString() : words.at(i);
}

// On failure `value` is left untouched, so callers must test the result before using it.
bool TPropertyInfo::ValueOf(const QString &word, qint64 &value) const
{
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words.at(i).compare(word, Qt::CaseInsensitive) == 0) {
            value = wordValues.at(i);
            return true;
        }
    }
    return false;
}

TPropertyTable::TPropertyTable(const QMetaObject *meta)
    : m_meta(meta)
{
    // QObject's own objectName is not part of any stream.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        TPropertyInfo info;
        info.meta = meta->property(i);
        info.name = QString::fromLatin1(info.meta.name());
        info.writable = info.meta.isWritable();
        // This is the STORED flag of the Q_PROPERTY; SetStored may overwrite it later. inferKind
        // reads info.meta, so the meta property has to be set before that call.
        info.qtStored = info.meta.isStored();
        inferKind(info);
        m_properties.push_back(std::move(info));
    }
}

// The lock is held while DefineProperties runs, and the mutex is not recursive. An override must
// therefore not call Of, GetPropValue or SetPropValue, even for another class, or the thread would
// block on itself. If the override throws, nothing is cached and the next call builds the table
// again.
const TPropertyTable &TPropertyTable::Of(const TPersistent *object)
{
    const QMetaObject *meta = object->metaObject();
    TableCache &c = cache();
    QMutexLocker lock(&c.mutex);
    if (auto found = c.tables.value(meta))
        return *found;
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<TPropertyTable> table(new TPropertyTable(meta));
    object->DefineProperties(*table);
    table->Finish();
    c.tables.insert(meta, table);
    return *table;
}

// Has to run after DefineProperties, since SetWords may supply words until then. Without words an
// enumeration or set value could not be written as text, so the property is taken out of
// streaming.
void TPropertyTable::Finish()
{
    for (TPropertyInfo &info : m_properties) {
        if ((info.kind == pkEnumeration || info.kind == pkSet) && info.words.isEmpty())
            info.kind = pkUnsupported;
    }
}

const TPropertyInfo *TPropertyTable::Find(QStringView name) const
{
    for (const TPropertyInfo &info : m_properties) {
        if (QStringView(info.name).compare(name, Qt::CaseInsensitive) == 0)
            return &info;
    }
    return nullptr;
}

// Matches the exact letter case, unlike Find. Entries added by DefineBinaryProperty are found too,
// so stored rules can be set on them. The reference is good until the next DefineBinaryProperty,
// which may move the vector's elements.
TPropertyInfo &TPropertyTable::Declared(const char *name)
{
    for (TPropertyInfo &info : m_properties) {
        if (info.name == QLatin1String(name))
            return info;
    }
    declarationError(m_meta, name, "no such property");
}

TPropertyTable &TPropertyTable::SetKind(const char *name, TPropertyKind kind)
{
    TPropertyInfo &info = Declared(name);
    // The check is made against the present kind, not the C++ type. Once a double has become
    // pkCurrency, a later call can only repeat pkCurrency. Float and Boolean properties cannot be
    // refined at all.
    const bool fromDouble = info.kind == pkDouble
        && (kind == pkExtended || kind == pkCurrency || kind == pkDate || kind == pkDouble);
    const bool fromInt = (info.kind == pkInt32 || info.kind == pkInt16 || info.kind == pkEnumeration
                          || info.kind == pkSet || info.kind == pkInt64)
        && (kind == pkEnumeration || kind == pkSet || kind == pkInt16 || kind == pkInt32);
    if (!fromDouble && !fromInt && kind != info.kind)
        declarationError(m_meta, name, "kind does not fit the property's type");
    info.kind = kind;
    return *this;
}

// For an integer property SetKind must come first, because the kind decides how the words are
// numbered. Two words get the values 0 and 1 in an enumeration, but the masks 1 and 2 in a set.
// Any earlier words are replaced.
TPropertyTable &TPropertyTable::SetWords(const char *name, const QStringList &words)
{
    TPropertyInfo &info = Declared(name);
    if (info.kind != pkEnumeration && info.kind != pkSet)
        declarationError(m_meta, name, "words belong to enumerations and sets");
    info.words = words;
    info.wordValues.clear();
    for (qsizetype i = 0; i < words.size(); ++i)
        info.wordValues.append(info.kind == pkSet ? (qint64(1) << i) : qint64(i));
    return *this;
}

TPropertyTable &TPropertyTable::SetDefault(const char *name, const QVariant &value)
{
    TPropertyInfo &info = Declared(name);
    info.hasDefault = true;
    // A default given as a word is looked up at once, so SetWords has to precede SetDefault for
    // such a property.
    if (info.kind == pkEnumeration && value.typeId() == QMetaType::QString) {
        if (!info.ValueOf(value.toString(), info.defaultOrdinal))
            declarationError(m_meta, name, "default is not one of the words");
    } else if (info.kind == pkSet && value.typeId() == QMetaType::QStringList) {
        // The bits of the listed words are joined: the first and third word of a set numbered by
        // SetWords give 1 | 4 = 5. An empty list is a valid default of 0.
        info.defaultOrdinal = 0;
        for (const QString &w : value.toStringList()) {
            qint64 bit = 0;
            if (!info.ValueOf(w, bit))
                declarationError(m_meta, name, "default is not one of the words");
            info.defaultOrdinal |= bit;
        }
    } else if (info.IsOrdinal()) {
        // Enumeration and set defaults given as numbers arrive here as well and are not checked
        // against the words.
        bool ok = false;
        info.defaultOrdinal = value.toLongLong(&ok);
        if (!ok)
            declarationError(m_meta, name, "default is not a number");
    } else if (info.IsFloat()) {
        bool ok = false;
        info.defaultFloat = value.toDouble(&ok);
        if (!ok)
            declarationError(m_meta, name, "default is not a number");
    } else if (info.kind == pkString) {
        info.defaultString = value.toString();
    } else {
        declarationError(m_meta, name, "this kind takes no default");
    }
    return *this;
}

// Replaces the rule set before, so a derived class that declares one drops the rule of its base
// class instead of adding to it.
TPropertyTable &TPropertyTable::SetStoredRule(const char *name, TStoredRule rule)
{
    Declared(name).storedRule = std::move(rule);
    return *this;
}

TPropertyTable &TPropertyTable::SetStored(const char *name, bool stored)
{
    Declared(name).qtStored = stored;
    return *this;
}

TPropertyTable &TPropertyTable::DefineBinaryProperty(const char *name, THasDataFunc hasData,
                                                     TBinaryReadFunc read, TBinaryWriteFunc write)
{
    // Compared without letter case because Find looks names up that way; a second entry differing
    // only in case could never be found.
    for (const TPropertyInfo &other : m_properties) {
        if (other.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            declarationError(m_meta, name, "name already taken");
    }
    TPropertyInfo info;
    info.name = QString::fromLatin1(name);
    info.kind = pkBinary;
    info.writable = true;
    info.hasData = std::move(hasData);
    info.readData = std::move(read);
    info.writeData = std::move(write);
    m_properties.push_back(std::move(info));
    return *this;
}

qint64 GetOrdinalProp(const TPersistent *object, const TPropertyInfo &info)
{
    const QVariant v = info.meta.read(object);
    // Enumerations and sets are read as raw bytes, which also covers integer properties that
    // SetKind turned into one of these kinds.
    if (info.kind == pkEnumeration || info.kind == pkSet)
        return rawInt(v);
    return v.toLongLong();
}

void SetOrdinalProp(TPersistent *object, const TPropertyInfo &info, qint64 value)
{
    if (info.kind == pkEnumeration || info.kind == pkSet) {
        writeVariant(object, info, fromRawInt(info.meta.metaType(), value));
        return;
    }
    // Checked before the conversion, so 300 for a quint8 property raises an error instead of being
    // stored as another number. Enumerations and sets have left above and get no such check.
    if (value < info.minValue || value > info.maxValue)
        throw EConvertError(QStringLiteral("Value %1 is out of range for property %2").arg(value).arg(info.name));
    QVariant v(value);
    if (!v.convert(info.meta.metaType()))
        invalidPropertyValue();
    writeVariant(object, info, v);
}

double GetFloatProp(const TPersistent *object, const TPropertyInfo &info)
{
    return info.meta.read(object).toDouble();
}

void SetFloatProp(TPersistent *object, const TPropertyInfo &info, double value)
{
    QVariant v(value);
    if (!v.convert(info.meta.metaType()))
        invalidPropertyValue();
    writeVariant(object, info, v);
}

QString GetStrProp(const TPersistent *object, const TPropertyInfo &info)
{
    return info.meta.read(object).toString();
}

void SetStrProp(TPersistent *object, const TPropertyInfo &info, const QString &value)
{
    writeVariant(object, info, QVariant(value));
}

QStringList GetStringListProp(const TPersistent *object, const TPropertyInfo &info)
{
    return info.meta.read(object).toStringList();
}

void SetStringListProp(TPersistent *object, const TPropertyInfo &info, const QStringList &value)
{
    writeVariant(object, info, QVariant(value));
}

// The variant holds a pointer of the property's own class. Its bytes are read as a QObject
// pointer, which relies on QObject being the first base, as moc requires. Call it only for
// pkObject and pkCollection entries.
TPersistent *GetObjectProp(const TPersistent *object, const TPropertyInfo &info)
{
    const QVariant v = info.meta.read(object);
    QObject *o = nullptr;
    std::memcpy(&o, v.constData(), sizeof(o));
    return qobject_cast<TPersistent *>(o);
}

// The tests run from cheap to costly and each can only refuse: the flag, then the rule, then the
// value itself. The value is not read if an earlier test has said no.
bool IsStoredProp(const TPersistent *object, const TPropertyInfo &info)
{
    if (!info.qtStored || info.kind == pkUnsupported)
        return false;
    if (info.storedRule && !info.storedRule(object))
        return false;
    switch (info.kind) {
    case pkBinary:
        return info.hasData && info.hasData(object);
    case pkObject:
    case pkCollection:
        return GetObjectProp(object, info) != nullptr;
    default:
        break;
    }
    // Stands after the object kinds on purpose: a sub-object or collection is usually exposed
    // without a setter and filled in place, while a plain value without a setter could not be read
    // back.
    if (!info.writable)
        return false;
    switch (info.kind) {
    case pkInt16:
    case pkInt32:
    case pkBoolean:
    case pkEnumeration:
    case pkSet:
        // With a default of 64, a value of 64 is left out and 65 is written. With no default even
        // 0 is written, unlike the 64-bit case below.
        return !info.hasDefault || GetOrdinalProp(object, info) != info.defaultOrdinal;
    case pkInt64:
        return GetOrdinalProp(object, info) != (info.hasDefault ? info.defaultOrdinal : 0);
    case pkSingle:
    case pkDouble:
    case pkExtended:
    case pkCurrency:
    case pkDate:
        // An exact comparison, with 0 standing in when no default was declared. NaN differs from
        // everything and is therefore written.
        return GetFloatProp(object, info) != info.defaultFloat;
    case pkString:
        return GetStrProp(object, info) != info.defaultString;
    case pkStringList:
        return !GetStringListProp(object, info).isEmpty();
    default:
        return false;
    }
}

namespace {

// Walks a dotted name to the object and property it names.
std::pair<TPersistent *, const TPropertyInfo *> resolvePath(const TPersistent *object, const QString &name)
{
    // The const is cast away so that one walk can serve both the getter and the setter; the walk
    // itself changes nothing.
    TPersistent *current = const_cast<TPersistent *>(object);
    const QStringList parts = name.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // For "Font.Style" the first round finds Font and moves to its object, the second finds
        // Style in that object's own table. If the sub-object is null, the next round fails with
        // the same error as an unknown name. A collection is searched by its own properties, not
        // by its items.
        const TPropertyInfo *info = current ? TPropertyTable::Of(current).Find(parts.at(i)) : nullptr;
        if (!info)
            throw EInvalidOperation(QStringLiteral("Property %1 does not exist").arg(name));
        if (i + 1 == parts.size())
            return {current, info};
        if (info->kind != pkObject && info->kind != pkCollection)
            throw EInvalidOperation(QStringLiteral("Property %1 does not exist").arg(name));
        current = GetObjectProp(current, *info);
    }
    throw EInvalidOperation(QStringLiteral("Property %1 does not exist").arg(name));
}

} // namespace

QVariant GetPropValue(const TPersistent *object, const QString &name)
{
    const auto [target, info] = resolvePath(object, name);
    switch (info->kind) {
    case pkEnumeration:
        return info->WordOf(GetOrdinalProp(target, *info));
    case pkSet: {
        // With words for 1, 2 and 4, a mask of 5 gives the first and third word. Bits that have no
        // word do not show up in the list. An enumeration value without a word likewise reads as
        // an empty string.
        const qint64 mask = GetOrdinalProp(target, *info);
        QStringList words;
        for (qsizetype i = 0; i < info->words.size(); ++i) {
            if (mask & info->wordValues.at(i))
                words.append(info->words.at(i));
        }
        return words;
    }
    case pkBinary:
        return info->writeData ? QVariant(info->writeData(target)) : QVariant();
    default:
        return info->meta.read(target);
    }
}

void SetPropValue(TPersistent *object, const QString &name, const QVariant &value)
{
    const auto [target, info] = resolvePath(object, name);
    switch (info->kind) {
    case pkEnumeration:
        // Text must be one of the words, so a number given as a string such as "1" is refused
        // unless a word is spelled so.
        if (value.typeId() == QMetaType::QString) {
            qint64 v = 0;
            if (!info->ValueOf(value.toString(), v))
                invalidPropertyValue();
            SetOrdinalProp(target, *info, v);
        } else {
            SetOrdinalProp(target, *info, value.toLongLong());
        }
        return;
    case pkSet:
        if (value.typeId() == QMetaType::QStringList) {
            qint64 mask = 0;
            // Words may carry surrounding blanks here, as left by splitting a comma-separated
            // list. One unknown word raises the error before anything is written.
            for (const QString &w : value.toStringList()) {
                qint64 bit = 0;
                if (!info->ValueOf(w.trimmed(), bit))
                    invalidPropertyValue();
                mask |= bit;
            }
            SetOrdinalProp(target, *info, mask);
        } else {
            SetOrdinalProp(target, *info, value.toLongLong());
        }
        return;
    case pkInt16:
    case pkInt32:
    case pkInt64:
    case pkBoolean: {
        bool ok = false;
        // Numeric text such as "12" is accepted. The range is not tested here but in
        // SetOrdinalProp.
        const qint64 v = value.toLongLong(&ok);
        if (!ok && value.typeId() != QMetaType::Bool)
            invalidPropertyValue();
        SetOrdinalProp(target, *info, value.typeId() == QMetaType::Bool ? qint64(value.toBool()) : v);
        return;
    }
    case pkSingle:
    case pkDouble:
    case pkExtended:
    case pkCurrency:
    case pkDate: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            invalidPropertyValue();
        SetFloatProp(target, *info, v);
        return;
    }
    case pkString:
        SetStrProp(target, *info, value.toString());
        return;
    case pkStringList:
        SetStringListProp(target, *info, value.toStringList());
        return;
    case pkBinary:
        if (!info->readData)
            invalidPropertyValue();
        info->readData(target, value.toByteArray());
        return;
    case pkObject:
    case pkCollection:
        // The contents are copied into the object already there; the property's pointer is never
        // replaced. A null source or an empty property ends in the error below. A source that is
        // not a TPersistent reaches Assign as null, which the base class answers with its
        // assignment error.
        if (auto *source = qvariant_cast<QObject *>(value)) {
            if (TPersistent *dest = GetObjectProp(target, *info)) {
                dest->Assign(qobject_cast<TPersistent *>(source));
                return;
            }
        }
        invalidPropertyValue();
    default:
        // Kinds the streams cannot carry can still be set by name; the value goes to Qt unchanged.
        writeVariant(target, *info, value);
        return;
    }
}

} // namespace tabulix
