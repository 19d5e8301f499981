#pragma once

// The property table of a class: its Q_PROPERTY declarations in order (base
// class first) completed with what Qt lacks and the streams need: kinds,
// defaults, stored rules, enumeration and set words, binary data.
//
// A class declares its streamed properties with Q_PROPERTY; Q_ENUM and
// Q_FLAG types stream as their key words. Everything else is declared in an
// override of TPersistent::DefineProperties:
//
//   void TShape::DefineProperties(TPropertyTable &t) const {
//       TComponent::DefineProperties(t);
//       t.SetDefault("Width", 64).SetKind("Price", pkCurrency)
//        .SetStoredRule("Frame", [](const TPersistent *) { return EngineMajor() < 4; })
//        .SetWords("Kind", {"skBox", "skCircle"})
//        .DefineBinaryProperty("Data", hasData, read, write);
//   }
//
// Without a declared default, integer (16 and 32 bits), Boolean,
// enumeration and set properties are always written; other kinds are
// written when not zero or empty, collections always, sub-objects through
// their own properties ("Font.Style").

#include "platform/classes/Persistent.h"

#include <QByteArray>
#include <QMetaProperty>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace tabulix {

enum TPropertyKind {
    pkUnsupported, // has a type the streams cannot carry; never written
    pkInt16,
    pkInt32,
    pkInt64,
    pkBoolean,
    pkEnumeration,
    pkSet,
    pkSingle,
    pkDouble,
    pkExtended,
    pkCurrency,
    pkDate,
    pkString,
    pkStringList,
    pkObject,     // a TPersistent sub-object
    pkCollection, // a TCollection
    pkBinary      // binary data with its own reader and writer
};

using TStoredRule = std::function<bool(const TPersistent *)>;
using THasDataFunc = std::function<bool(const TPersistent *)>;
using TBinaryReadFunc = std::function<void(TPersistent *, const QByteArray &)>;
using TBinaryWriteFunc = std::function<QByteArray(const TPersistent *)>;

struct TPropertyInfo {
    QString name;
    TPropertyKind kind = pkUnsupported;
    QMetaProperty meta; // invalid for binary data
    bool writable = false;
    bool qtStored = true;
    TStoredRule storedRule;
    bool hasDefault = false;
    qint64 defaultOrdinal = 0;
    double defaultFloat = 0;
    QString defaultString;
    // Integer range of the C++ type.
    qint64 minValue = 0;
    qint64 maxValue = 0;
    // Enumeration words and the value each stands for (sets: a bit mask).
    QStringList words;
    QList<qint64> wordValues;
    // Binary data.
    THasDataFunc hasData;
    TBinaryReadFunc readData;
    TBinaryWriteFunc writeData;

    bool IsOrdinal() const;
    bool IsFloat() const;
    // The word of an enumeration value; empty when it has none.
    QString WordOf(qint64 value) const;
    // The value of a word, ignoring letter case; false when unknown.
    bool ValueOf(const QString &word, qint64 &value) const;
};

class TPropertyTable {
public:
    // The table of the object's class, built on first use.
    static const TPropertyTable &Of(const TPersistent *object);

    const QMetaObject *Meta() const { return m_meta; }
    const std::vector<TPropertyInfo> &Properties() const { return m_properties; }
    // Ignoring letter case; null when the class has no such property.
    const TPropertyInfo *Find(QStringView name) const;

    // Declarations, for DefineProperties. Each raises EInvalidOperation for a
    // name that is not a Q_PROPERTY of the class or a value of the wrong kind.
    // Enumeration defaults may be given as word, set defaults as a word list.
    TPropertyTable &SetDefault(const char *name, const QVariant &value);
    // Refines the kind Qt's type gives: a double as pkExtended, pkCurrency
    // or pkDate; an integer as pkEnumeration or pkSet (with SetWords).
    TPropertyTable &SetKind(const char *name, TPropertyKind kind);
    TPropertyTable &SetStoredRule(const char *name, TStoredRule rule);
    TPropertyTable &SetStored(const char *name, bool stored);
    // The stored words of an enumeration that has no Q_ENUM (by ordinal) or
    // of a set over such an enumeration (word i is bit i).
    TPropertyTable &SetWords(const char *name, const QStringList &words);
    // Binary data written after the Q_PROPERTY values as "Name = {...}".
    TPropertyTable &DefineBinaryProperty(const char *name, THasDataFunc hasData, TBinaryReadFunc read,
                                         TBinaryWriteFunc write);

private:
    explicit TPropertyTable(const QMetaObject *meta);
    TPropertyInfo &Declared(const char *name);
    void Finish();

    const QMetaObject *m_meta;
    std::vector<TPropertyInfo> m_properties;
};

// Typed access by property description. The ordinal of an enumeration is
// its value, of a set its bit mask, of a Boolean 0 or 1.
qint64 GetOrdinalProp(const TPersistent *object, const TPropertyInfo &info);
void SetOrdinalProp(TPersistent *object, const TPropertyInfo &info, qint64 value);
double GetFloatProp(const TPersistent *object, const TPropertyInfo &info);
void SetFloatProp(TPersistent *object, const TPropertyInfo &info, double value);
QString GetStrProp(const TPersistent *object, const TPropertyInfo &info);
void SetStrProp(TPersistent *object, const TPropertyInfo &info, const QString &value);
QStringList GetStringListProp(const TPersistent *object, const TPropertyInfo &info);
void SetStringListProp(TPersistent *object, const TPropertyInfo &info, const QStringList &value);
// The sub-object or collection; null when the property holds none.
TPersistent *GetObjectProp(const TPersistent *object, const TPropertyInfo &info);

// Whether a writer stores the property: its stored rules and its default.
bool IsStoredProp(const TPersistent *object, const TPropertyInfo &info);

// Reading and writing by (dotted) name, ignoring letter case. Enumerations
// read as their word, sets as a list of words; both accept words or numbers.
// An unknown name raises EInvalidOperation "Property <name> does not exist".
QVariant GetPropValue(const TPersistent *object, const QString &name);
void SetPropValue(TPersistent *object, const QString &name, const QVariant &value);

} // namespace tabulix
