#pragma once

// The two forms of a component stream and the object tree both convert
// through. The binary form starts with "TPF0" and holds tagged values; the
// text form is "object Name: TClass ... end". A tree read from either form
// writes back to the same bytes or text when our own writer made it.

#include "platform/rtl/BinaryStream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

namespace tabulix {

// Value tags of the binary form; the numbers are part of the format.
enum TValueType : quint8 {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21
};

// Object header flags.
enum TFilerFlag { ffInherited = 0x1, ffChildPos = 0x2, ffInline = 0x4 };

struct TStreamProperty;
struct TStreamItem;

struct TStreamValue {
    TValueType type = vaNull;
    qint64 integer = 0;       // integer tags; vaCurrency: the value times 10000
    TExtended80 extended{};   // vaExtended, as stored
    double real = 0;          // vaDouble, vaDate
    float single = 0;         // vaSingle
    QString text;             // strings (decoded) and identifiers
    QByteArray bytes;         // vaBinary; the stored bytes of vaString, vaLString, vaUTF8String
    QStringList words;        // vaSet
    std::vector<TStreamValue> list;  // vaList
    std::vector<TStreamItem> items;  // vaCollection

    static TStreamValue Integer(qint64 value); // the smallest integer tag
    static TStreamValue String(const QString &value);
    static TStreamValue Extended(double value);
    static TStreamValue Boolean(bool value);
    static TStreamValue Ident(const QString &value);
    bool IsInteger() const;
    bool IsString() const;
};

struct TStreamProperty {
    QString name; // dotted for sub-object properties
    TStreamValue value;
    int line = 0; // line in the text form it came from; 0 from the binary form
};

struct TStreamItem {
    bool hasOrder = false;
    TStreamValue order; // "item [n]"
    std::vector<TStreamProperty> properties;
};

struct TStreamObject {
    int flags = 0;
    qint64 childPos = 0;
    QString className;
    QString name;
    std::vector<TStreamProperty> properties;
    std::vector<TStreamObject> children;
    int line = 0;
};

// Binary form: the "TPF0" signature and one object. Reading starts at the
// device's position and stops after the object's end marker.
void WriteBinaryObject(QIODevice &device, const TStreamObject &object);
TStreamObject ReadBinaryObject(QIODevice &device);

// Text form. Lines end with CR LF; reading accepts any line end. Syntax
// errors raise EParserError "... on line N", N counted from the first line
// of `text`.
QString WriteTextObject(const TStreamObject &object);
TStreamObject ParseTextObject(const QString &text);

QString ObjectBinaryToText(const QByteArray &binary);
QByteArray ObjectTextToBinary(const QString &text);

} // namespace tabulix
