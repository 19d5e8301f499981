/*
 * Turns a tree of stream objects into bytes and back, and joins this to the text form for
 * conversion either way. BinaryWriter and BinaryReader walk the same recursive layout of objects,
 * properties and values, so a change to one needs its mirror in the other, or the bytes after it
 * are misread. Sequences carry no count: most end with a vaNull byte, which the reader looks for
 * by peeking before each element. The TStreamValue factories choose the type tag that the writer
 * then follows.
 */
#include "platform/classes/StreamForm.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"

#include <QBuffer>
#include <QIODevice>

#include <limits>

namespace tabulix {

namespace {

// There is no closing zero, so this is compared with memcmp over 4 bytes and not as a C string.
constexpr char kSignature[4] = {'T', 'P', 'F', '0'};
// Nesting deeper than this is a corrupt or hostile stream, not a template.
constexpr int kMaxBinaryFormDepth = 200;

[[noreturn]] void invalidStream()
{
    throw EReadError(QStringLiteral("Invalid stream format"));
}

bool isAscii(const QString &s)
{
    for (QChar c : s) {
        if (c.unicode() > 127)
            return false;
    }
    return true;
}

class BinaryWriter {
public:
    explicit BinaryWriter(QIODevice &device)
        : m_out(device)
    {
    }

    // The flags byte stands where the length byte of the class name would otherwise be. The reader
    // takes 0xF0 and above for flags, so a class name must stay under 240 UTF-8 bytes. Flags of 2
    // give 0xF2; flags of 0 write no prefix.
    void object(const TStreamObject &o)
    {
        if (o.flags) {
            m_out.WriteUInt8(quint8(0xF0 | (o.flags & 0x0F)));
            if (o.flags & ffChildPos)
                value(TStreamValue::Integer(o.childPos));
        }
        m_out.WriteShortString(o.className.toUtf8());
        m_out.WriteShortString(o.name.toUtf8());
        properties(o.properties);
        for (const TStreamObject &child : o.children)
            object(child);
        m_out.WriteUInt8(vaNull);
    }

    void properties(const std::vector<TStreamProperty> &props)
    {
        for (const TStreamProperty &p : props) {
            m_out.WriteShortString(p.name.toUtf8());
            value(p.value);
        }
        m_out.WriteUInt8(vaNull);
    }

    void value(const TStreamValue &v)
    {
        m_out.WriteUInt8(v.type);
        switch (v.type) {
        case vaNull:
        case vaFalse:
        case vaTrue:
        case vaNil:
            break;
        case vaList:
            // An element of type vaNull would be read back as the end of the list.
            for (const TStreamValue &e : v.list)
                value(e);
            m_out.WriteUInt8(vaNull);
            break;
        case vaInt8:
            // The casts drop high bits silently, so the type must fit the number, as
            // TStreamValue::Integer ensures.
            m_out.WriteInt8(qint8(v.integer));
            break;
        case vaInt16:
            m_out.WriteInt16(qint16(v.integer));
            break;
        case vaInt32:
            m_out.WriteInt32(qint32(v.integer));
            break;
        case vaInt64:
        case vaCurrency:
            m_out.WriteInt64(v.integer);
            break;
        case vaExtended:
            m_out.WriteBuffer(reinterpret_cast<const char *>(v.extended.data()), 10);
            break;
        case vaDouble:
        case vaDate:
            m_out.WriteDouble(v.real);
            break;
        case vaSingle:
            m_out.WriteSingle(v.single);
            break;
        case vaString:
            // 8-bit strings are written from bytes, wide strings and identifiers from text, so
            // code that edits a value must change the field its type uses.
            m_out.WriteShortString(v.bytes);
            break;
        case vaLString:
        case vaUTF8String:
            m_out.WriteLongString(v.bytes);
            break;
        case vaWString:
            m_out.WriteWideString(v.text);
            break;
        case vaIdent:
            m_out.WriteShortString(v.text.toUtf8());
            break;
        case vaBinary:
            m_out.WriteLongString(v.bytes);
            break;
        case vaSet:
            // An empty name ends the set, so words must not hold an empty string.
            for (const QString &w : v.words)
                m_out.WriteShortString(w.toUtf8());
            m_out.WriteUInt8(0);
            break;
        case vaCollection:
            // An item is an optional integer order, a vaList byte, then properties with their own
            // vaNull; one more vaNull ends the collection. Finding vaList first tells the reader
            // that the item has no order.
            for (const TStreamItem &item : v.items) {
                if (item.hasOrder)
                    value(item.order);
                m_out.WriteUInt8(vaList);
                properties(item.properties);
            }
            m_out.WriteUInt8(vaNull);
            break;
        }
    }

private:
    TBinaryWriter m_out;
};

class BinaryReader {
public:
    explicit BinaryReader(QIODevice &device)
        : m_device(device)
        , m_in(device)
    {
    }

    // Running out of data is an error here, so a loop waiting for vaNull cannot run on in a
    // cut-off stream.
    quint8 peek()
    {
        char c = 0;
        if (m_device.peek(&c, 1) != 1)
            invalidStream();
        return quint8(c);
    }

    QString shortString() { return QString::fromUtf8(m_in.ReadShortString()); }

    TStreamObject object(int depth)
    {
        // Bounds the recursion: the root is depth 0 and depth 200 is still accepted. Values start
        // from their object's depth, so an object at depth 150 leaves 50 more levels for nested
        // lists.
        if (depth > kMaxBinaryFormDepth)
            invalidStream();
        TStreamObject o;
        const quint8 first = peek();
        if ((first & 0xF0) == 0xF0) {
            m_in.ReadUInt8();
            o.flags = first & 0x0F;
            if (o.flags & ffChildPos) {
                const TStreamValue pos = value(depth);
                if (!pos.IsInteger())
                    invalidStream();
                o.childPos = pos.integer;
            }
        }
        o.className = shortString();
        o.name = shortString();
        o.properties = properties(depth);
        while (peek() != vaNull)
            o.children.push_back(object(depth + 1));
        // The loop only peeked at the end marker. Left unread, it would also end the parent's list
        // of children.
        m_in.ReadUInt8();
        return o;
    }

    std::vector<TStreamProperty> properties(int depth)
    {
        std::vector<TStreamProperty> props;
        while (peek() != vaNull) {
            TStreamProperty p;
            p.name = shortString();
            p.value = value(depth);
            props.push_back(std::move(p));
        }
        m_in.ReadUInt8();
        return props;
    }

    TStreamValue value(int depth)
    {
        if (depth > kMaxBinaryFormDepth)
            invalidStream();
        TStreamValue v;
        const quint8 tag = m_in.ReadUInt8();
        // Refuses unknown tags before the cast. A new type with a value above vaDouble needs this
        // limit raised as well as a case in both switches.
        if (tag > vaDouble)
            invalidStream();
        v.type = TValueType(tag);
        switch (v.type) {
        case vaNull:
        case vaFalse:
        case vaTrue:
        case vaNil:
            break;
        case vaList:
            while (peek() != vaNull)
                v.list.push_back(value(depth + 1));
            m_in.ReadUInt8();
            break;
        case vaInt8:
            v.integer = m_in.ReadInt8();
            break;
        case vaInt16:
            v.integer = m_in.ReadInt16();
            break;
        case vaInt32:
            v.integer = m_in.ReadInt32();
            break;
        case vaInt64:
        case vaCurrency:
            v.integer = m_in.ReadInt64();
            break;
        case vaExtended:
            m_in.ReadBuffer(reinterpret_cast<char *>(v.extended.data()), 10);
            break;
        case vaDouble:
        case vaDate:
            v.real = m_in.ReadDouble();
            break;
        case vaSingle:
            v.single = m_in.ReadSingle();
            break;
        case vaString:
            // The raw bytes are kept beside the decoded text, so writing the value again gives the
            // same bytes whatever the decoding did.
            v.bytes = m_in.ReadShortString();
            v.text = decode8bit(v.bytes);
            break;
        case vaLString:
            v.bytes = m_in.ReadLongString();
            v.text = decode8bit(v.bytes);
            break;
        case vaUTF8String:
            v.bytes = m_in.ReadLongString();
            v.text = QString::fromUtf8(v.bytes);
            break;
        case vaWString:
            v.text = m_in.ReadWideString();
            break;
        case vaIdent:
            v.text = shortString();
            break;
        case vaBinary:
            v.bytes = m_in.ReadLongString();
            break;
        case vaSet:
            for (;;) {
                QString w = shortString();
                if (w.isEmpty())
                    break;
                v.words.append(w);
            }
            break;
        case vaCollection:
            while (peek() != vaNull) {
                TStreamItem item;
                if (peek() != vaList) {
                    item.order = value(depth + 1);
                    if (!item.order.IsInteger())
                        invalidStream();
                    item.hasOrder = true;
                }
                if (m_in.ReadUInt8() != vaList)
                    invalidStream();
                item.properties = properties(depth + 1);
                v.items.push_back(std::move(item));
            }
            m_in.ReadUInt8();
            break;
        }
        return v;
    }

private:
    // Bytes up to 127 are read as Latin-1; a single higher byte, such as 0xE9, sends the whole
    // string through the ANSI encoding.
    static QString decode8bit(const QByteArray &bytes)
    {
        for (char c : bytes) {
            if (uchar(c) > 127)
                return TEncoding::ANSI()->GetString(bytes);
        }
        return QString::fromLatin1(bytes);
    }

    // One peeks and the other reads at the same position, so m_in must not read ahead.
    QIODevice &m_device;
    TBinaryReader m_in;
};

} // namespace

// Picks the narrowest type that holds the number: 127 gives vaInt8, 128 vaInt16, 40000 vaInt32 and
// 3000000000 vaInt64.
TStreamValue TStreamValue::Integer(qint64 value)
{
    TStreamValue v;
    v.integer = value;
    if (value >= -128 && value <= 127)
        v.type = vaInt8;
    else if (value >= -32768 && value <= 32767)
        v.type = vaInt16;
    else if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
        v.type = vaInt32;
    else
        v.type = vaInt64;
    return v;
}

// ASCII text of up to 255 characters fits the one-byte length of vaString; 256 needs vaLString.
// One character above 127 makes the whole value vaWString, with bytes left empty.
TStreamValue TStreamValue::String(const QString &value)
{
    TStreamValue v;
    v.text = value;
    if (!isAscii(value)) {
        v.type = vaWString;
    } else {
        v.bytes = value.toLatin1();
        v.type = v.bytes.size() <= 255 ? vaString : vaLString;
    }
    return v;
}

TStreamValue TStreamValue::Extended(double value)
{
    TStreamValue v;
    v.type = vaExtended;
    // Only the ten-byte form is filled in; real is not set.
    v.extended = DoubleToExtended(value);
    return v;
}

TStreamValue TStreamValue::Boolean(bool value)
{
    TStreamValue v;
    v.type = value ? vaTrue : vaFalse;
    return v;
}

TStreamValue TStreamValue::Ident(const QString &value)
{
    TStreamValue v;
    v.type = vaIdent;
    v.text = value;
    return v;
}

// vaCurrency is left out although it also uses the integer field, so the reader refuses it as a
// child position or an item's order.
bool TStreamValue::IsInteger() const
{
    return type == vaInt8 || type == vaInt16 || type == vaInt32 || type == vaInt64;
}

bool TStreamValue::IsString() const
{
    return type == vaString || type == vaLString || type == vaWString || type == vaUTF8String;
}

void WriteBinaryObject(QIODevice &device, const TStreamObject &object)
{
    TBinaryWriter(device).WriteBuffer(kSignature, 4);
    BinaryWriter(device).object(object);
}

TStreamObject ReadBinaryObject(QIODevice &device)
{
    char signature[4];
    // Fewer than four bytes count as invalid too. Reading starts at the device's current position
    // and ends after one object, so bytes behind it stay unread.
    if (device.read(signature, 4) != 4 || memcmp(signature, kSignature, 4) != 0)
        invalidStream();
    return BinaryReader(device).object(0);
}

QString ObjectBinaryToText(const QByteArray &binary)
{
    QBuffer buffer;
    // The data has to be set before open, because QBuffer ignores setData once it is open.
    buffer.setData(binary);
    buffer.open(QIODevice::ReadOnly);
    return WriteTextObject(ReadBinaryObject(buffer));
}

QByteArray ObjectTextToBinary(const QString &text)
{
    const TStreamObject object = ParseTextObject(text);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteBinaryObject(buffer, object);
    return buffer.data();
}

} // namespace tabulix
