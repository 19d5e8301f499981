#pragma once

// Named parameters of SQL statements (":name") and their values.

#include "platform/data/FieldType.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace tabulix {

class TParam {
public:
    explicit TParam(const QString &name) : m_name(name) {}

    const QString &Name() const { return m_name; }
    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType type) { m_dataType = type; }
    bool IsNull() const { return !m_value.isValid() || m_value.isNull(); }
    void Clear() { m_value = QVariant(); }
    const QVariant &Value() const { return m_value; }
    void SetValue(const QVariant &value) { m_value = value; }
    QString AsString() const { return IsNull() ? QString() : m_value.toString(); }
    void SetAsString(const QString &value) { m_value = value; }
    // The value converted to the parameter's data type, as it is bound.
    QVariant BoundValue() const;

private:
    QString m_name;
    TFieldType m_dataType = ftUnknown;
    QVariant m_value;
};

// One ":name" found in a statement: its name and where the marker starts
// (0-based) and how long it is, colon included.
struct TSQLParamRef {
    QString name;
    int start = 0;
    int length = 0;
};

// Finds the parameter markers of a statement.
using TSQLParamScanner = std::function<QList<TSQLParamRef>(const QString &sql)>;

// The built-in scanner: skips quoted texts and identifiers, comments,
// dollar-quoted bodies, "::" casts and ":=" assignments.
QList<TSQLParamRef> ScanSQLParams(const QString &sql);

class TParams {
public:
    int Count() const { return int(m_items.size()); }
    TParam *Items(int index) const;
    TParam *FindParam(const QString &name) const; // ignoring case
    TParam *ParamByName(const QString &name) const; // raises for an unknown name
    TParam *CreateParam(const QString &name, TFieldType type = ftUnknown);
    void RemoveParam(TParam *param);
    void Clear() { m_items.clear(); }
    // Adds a parameter for every new name found by the scanner; existing
    // parameters keep their values and stay even when no longer used.
    void ParseSQL(const QString &sql, const TSQLParamScanner &scanner = ScanSQLParams);

private:
    std::vector<std::unique_ptr<TParam>> m_items;
};

} // namespace tabulix
