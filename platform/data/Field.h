#pragma once

// Field definitions and the fields of a dataset. A field reads and writes the
// value of its column in the dataset's current record (or edit buffer).

#include "platform/data/FieldType.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class QIODevice;

namespace tabulix {

class TDataSet;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0; // characters of a string, bytes of a byte field, scale of a decimal
    int Precision = 0; // total digits of a decimal
    bool Required = false;
    bool ReadOnly = false;
    int FieldNo = 0; // 1-based position
    // The column belongs to its table's primary key or is numbered by the
    // server (identity, auto-increment): an identifier, not a quantity.
    bool InKey = false;
};

class TFieldDefs {
public:
    int Count() const { return int(m_items.size()); }
    const TFieldDef &operator[](int index) const;
    TFieldDef &operator[](int index);
    TFieldDef &Add(const QString &name, TFieldType type, int size = 0, bool required = false);
    void Clear() { m_items.clear(); }
    // Case-insensitive, as every field name look-up.
    int IndexOf(const QString &name) const;
    const TFieldDef *Find(const QString &name) const;

private:
    QList<TFieldDef> m_items;
};

class TField {
public:
    TField(TDataSet *dataSet, const TFieldDef &def, int index);

    TDataSet *DataSet() const { return m_dataSet; }
    const QString &FieldName() const { return m_def.Name; }
    TFieldType DataType() const { return m_def.DataType; }
    int Size() const { return m_def.Size; }
    int Precision() const { return m_def.Precision; }
    bool Required() const { return m_def.Required; }
    bool InKey() const { return m_def.InKey; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    int Index() const { return m_index; } // 0-based position in the dataset
    int FieldNo() const { return m_index + 1; }
    TAlignment Alignment() const;
    bool IsBlob() const;

    bool IsNull() const;
    QVariant AsVariant() const;
    // The stored value without a copy; valid until the dataset moves or
    // changes.
    const QVariant &ValueRef() const;
    QVariant Value() const { return AsVariant(); }
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    // A decimal field's value is kept as its exact text; AsFloat gives the
    // nearest double, AsString the text with the decimal separator.
    double AsFloat() const;
    // The value as a plain decimal ("-12.3400", '.' as the point, no
    // grouping) with every digit it has: a decimal's own text, the shortest
    // text of a real or an integer; empty for null or a value of no number.
    QString AsDecimalText() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    // The text a grid shows: decimals with their scale, blobs as "(BLOB)".
    QString DisplayText() const;

    void Clear();
    void SetValue(const QVariant &value);
    void SetAsString(const QString &value);
    void SetAsInteger(int value);
    void SetAsLargeInt(qint64 value);
    void SetAsFloat(double value);
    void SetAsBoolean(bool value);
    void SetAsDateTime(TDateTime value);
    void SetAsBytes(const QByteArray &value);

    // A read stream over the field's bytes; the caller owns it.
    std::unique_ptr<QIODevice> CreateBlobReadStream() const;

private:
    TDataSet *m_dataSet;
    TFieldDef m_def;
    int m_index;
    bool m_readOnly;
};

// Converts a value to the form a dataset stores for the field type: integers
// as qlonglong, floats as double, decimals as their plain text
// (IsPlainDecimalText) or, given as a double, as that double, dates as QDate, times as QTime,
// timestamps as QDateTime, binaries as QByteArray, text as QString; null as an
// invalid QVariant. Raises EConvertError for a value that does not fit.
QVariant NormalizeFieldValue(TFieldType type, const QVariant &value);
// The QMetaType id NormalizeFieldValue stores values of the type as.
int StoredMetaTypeId(TFieldType type);
// The part of IsNormalizedFieldValue for timestamps and fixed-width text,
// whose stored form depends on the value as well as its type.
bool IsNormalizedSpecialValue(const QVariant &value);
// True when NormalizeFieldValue would hand the value back unchanged: lets
// the row reader skip the conversion for values already in their form.
// `storedId` is StoredMetaTypeId(type), worked out once per field.
inline bool IsNormalizedFieldValue(TFieldType type, int storedId, const QVariant &value)
{
    // Runs for every value of every row read, so it looks at the variant's
    // type and null flag directly instead of through the calls that
    // metaType() and isNull() are.
    const QVariant::Private &d = value.data_ptr();
    const int id = d.typeId();
    if (id == QMetaType::UnknownType)
        return true;
    // A decimal is kept as the server's text, or as the double a driver
    // handed over, which is its value.
    if ((type == ftBCD || type == ftFMTBcd) && id == QMetaType::QString && !d.is_null)
        return IsPlainDecimalText(*static_cast<const QString *>(value.constData()));
    if (id != storedId || d.is_null)
        return false;
    if (id == QMetaType::QDateTime || type == ftFixedChar || type == ftFixedWideChar)
        return IsNormalizedSpecialValue(value);
    return true;
}

// Compares two stored values of one field type: nulls first, text by code
// points, or without regard to case when asked, decimals by their values.
int CompareFieldValues(const QVariant &a, const QVariant &b, bool caseInsensitive = false, TFieldType type = ftUnknown);

} // namespace tabulix
