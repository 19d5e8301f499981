/*
 * Turns a component tree into a tree of TStreamObject and back; the binary and text forms share
 * that tree and differ only in the last or first step. Writing walks the property table of each
 * object and flattens nested objects into dotted names, then does the same for the owned
 * components. Reading creates each component under its parent, applies its properties by path,
 * then goes on to its children. Loaded is called on the components only once the whole tree has
 * been read. Errors in names, properties and child headers are offered to the caller's handler,
 * which may choose to go on.
 */
#include "platform/classes/ComponentStream.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Collection.h"
#include "platform/classes/PropertyTable.h"
#include "platform/rtl/Exceptions.h"

#include <QIODevice>

#include <charconv>
#include <cmath>
#include <memory>

namespace tabulix {

namespace {

// ---- writing ---------------------------------------------------------------

void writeProperties(const TPersistent *object, const QString &prefix, std::vector<TStreamProperty> &out);

// Converts one property to its stream form by its kind. Object properties do not come here,
// because writeProperties takes them apart first.
TStreamValue valueOf(const TPersistent *object, const TPropertyInfo &info)
{
    TStreamValue v;
    switch (info.kind) {
    case pkInt16:
    case pkInt32:
    case pkInt64:
        return TStreamValue::Integer(GetOrdinalProp(object, info));
    case pkBoolean:
        return TStreamValue::Boolean(GetOrdinalProp(object, info) != 0);
    case pkEnumeration: {
        const qint64 value = GetOrdinalProp(object, info);
        const QString word = info.WordOf(value);
        // A value without a word is refused here, as the stream holds enumerations by word only.
        if (word.isEmpty())
            throw EWriteError(QStringLiteral("Property %1 holds %2, which is not one of its values")
                                  .arg(info.name)
                                  .arg(value));
        return TStreamValue::Ident(word);
    }
    case pkSet: {
        const qint64 mask = GetOrdinalProp(object, info);
        v.type = vaSet;
        for (qsizetype i = 0; i < info.words.size(); ++i) {
            // A word is written when all of its bits are set, so words may cover more than one
            // bit. With word values 1, 2 and 4, a mask of 5 gives the first and third words.
            if ((mask & info.wordValues.at(i)) == info.wordValues.at(i))
                v.words.append(info.words.at(i));
        }
        return v;
    }
    case pkSingle: {
        // Every float kind is stored extended, which every reader takes. A
        // single goes by its shortest decimal form so that its text stays short.
        const float f = float(GetFloatProp(object, info));
        char buf[64];
        // The single nearest 0.1 is about 0.100000001490116 as a double. Its shortest text is
        // "0.1", and reading that back as a double stores plain 0.1; narrowing it to single again
        // gives the same value.
        const auto r = std::to_chars(buf, buf + sizeof buf, f);
        double d = f;
        std::from_chars(buf, r.ptr, d);
        return TStreamValue::Extended(d);
    }
    case pkDouble:
    case pkExtended:
    case pkCurrency:
    case pkDate:
        return TStreamValue::Extended(GetFloatProp(object, info));
    case pkString:
        return TStreamValue::String(GetStrProp(object, info));
    case pkStringList:
        v.type = vaList;
        for (const QString &s : GetStringListProp(object, info))
            v.list.push_back(TStreamValue::String(s));
        return v;
    case pkBinary:
        v.type = vaBinary;
        v.bytes = info.writeData ? info.writeData(object) : QByteArray();
        return v;
    case pkCollection: {
        v.type = vaCollection;
        const auto *collection = static_cast<const TCollection *>(GetObjectProp(object, info));
        for (int i = 0; i < collection->Count(); ++i) {
            TStreamItem item;
            // The empty prefix makes the names relative to the item, as the reader looks them up
            // on the item itself.
            writeProperties(collection->Items(i), QString(), item.properties);
            v.items.push_back(std::move(item));
        }
        return v;
    }
    default:
        throw EWriteError(QStringLiteral("Property %1 cannot be written").arg(info.name));
    }
}

// Appends the stored properties of an object to `out` in table order. A nested object adds no
// entry of its own: its properties follow under a longer prefix, so Size inside Font becomes
// "Font.Size".
void writeProperties(const TPersistent *object, const QString &prefix, std::vector<TStreamProperty> &out)
{
    for (const TPropertyInfo &info : TPropertyTable::Of(object).Properties()) {
        // An object property that is not stored is skipped here with everything below it.
        if (!IsStoredProp(object, info))
            continue;
        const QString name = prefix + info.name;
        if (info.kind == pkObject) {
            writeProperties(GetObjectProp(object, info), name + QLatin1Char('.'), out);
            continue;
        }
        TStreamProperty p;
        // A string list named Lines is written as "Lines.Strings"; apply accepts it with or
        // without the suffix.
        p.name = info.kind == pkStringList ? name + QLatin1String(".Strings") : name;
        p.value = valueOf(object, info);
        out.push_back(std::move(p));
    }
}

TStreamObject objectOf(const TComponent *component)
{
    TStreamObject o;
    o.className = component->ClassName();
    o.name = component->Name();
    writeProperties(component, QString(), o.properties);
    // Children go out in list order, and reading appends them in the same order, so positions
    // survive a round trip.
    for (int i = 0; i < component->ComponentCount(); ++i)
        o.children.push_back(objectOf(component->Components(i)));
    return o;
}

// ---- reading ---------------------------------------------------------------

[[noreturn]] void invalidValue()
{
    // The text names no property; readProperty puts the object and property in front of it.
    throw EReadError(QStringLiteral("Invalid property value"));
}

double floatOf(const TStreamValue &v)
{
    switch (v.type) {
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
        // A float property also takes whole numbers, so a stored 3 reads as 3.0.
        return double(v.integer);
    case vaExtended: {
        // The stored form holds values a double property cannot.
        const double d = ExtendedToDouble(v.extended);
        // Bytes 8 and 9 hold the sign and the 15-bit exponent, and an exponent of all ones marks
        // infinity or NaN. A stored infinity therefore passes, while a finite 1e400, which turns
        // infinite as a double, is refused.
        const bool storedFinite = ((unsigned(v.extended[9]) & 0x7F) << 8 | unsigned(v.extended[8])) != 0x7FFF;
        if (!std::isfinite(d) && storedFinite)
            invalidValue();
        return d;
    }
    case vaDouble:
    case vaDate:
        return v.real;
    case vaSingle:
        return v.single;
    case vaCurrency:
        // Currency is stored as a count of ten-thousandths: 12345 reads as 1.2345.
        return double(v.integer) / 10000.0;
    default:
        invalidValue();
    }
}

// Reads one object tree and is used for a single readRoot call. It remembers each component it
// enters, so that the state flags can be cleared, and Loaded called, for the whole tree at the
// end.
class ObjectReader {
public:
    explicit ObjectReader(const TReadOptions &options)
        : m_options(options)
    {
    }

    TComponent *readRoot(const TStreamObject &o, TComponent *instance)
    {
        // Owns only a root made here. If reading throws, it frees that root along with the
        // children already created, while an instance passed in stays with the caller.
        std::unique_ptr<TComponent> created;
        try {
            checkFlags(o);
            if (!instance) {
                created.reset(CreateComponent(o.className, m_options.owner));
                instance = created.get();
            }
            readInto(o, instance);
        } catch (...) {
            // The flags must not outlast a failed read, as a passed-in instance lives on. Loaded
            // is not called in this case.
            for (TComponent *c : m_loaded)
                c->SetComponentState(csLoading | csReading, false);
            throw;
        }
        // Done for the whole tree before the first Loaded, so that no Loaded meets a component
        // still marked as being read.
        for (TComponent *c : m_loaded)
            c->SetComponentState(csReading, false);
        // Parents come before their children, in the order readInto entered them.
        for (TComponent *c : m_loaded)
            c->Loaded();
        // Released only now, so an exception from a Loaded call still frees a root made here.
        created.release();
        return instance;
    }

private:
    // Objects that take their values from an ancestor's form cannot be read
    // on their own; from the text form the message names the header's line.
    static void checkFlags(const TStreamObject &o)
    {
        if (!(o.flags & (ffInherited | ffInline)))
            return;
        const QString message = (o.flags & ffInherited) ? QStringLiteral("Inherited objects are not supported")
                                                        : QStringLiteral("Inline objects are not supported");
        if (o.line > 0)
            throw EParserError(message, o.line);
        throw EReadError(message);
    }

    // True when the caller's handler chose to go on.
    bool handled(const QString &message) const { return m_options.onError && m_options.onError(message); }

    // Fills one component in a fixed order: state flags, name, properties, then children, each
    // child by the same steps. The flags come first so that property setters can already see
    // IsLoading.
    void readInto(const TStreamObject &o, TComponent *component)
    {
        component->SetComponentState(csLoading | csReading, true);
        m_loaded.push_back(component);
        if (o.name != component->Name()) {
            try {
                component->SetName(o.name);
            } catch (const Exception &e) {
                // If the handler goes on, the component keeps its former name and its properties
                // are still read.
                if (!handled(e.message()))
                    throw;
            }
        }
        // Messages name the object as the stream does, even when setting that name has failed.
        const QString label = o.name.isEmpty() ? o.className : o.name;
        for (const TStreamProperty &p : o.properties)
            readProperty(component, p, label);
        for (const TStreamObject &child : o.children) {
            TComponent *created = nullptr;
            try {
                checkFlags(child);
                // The parent owns the child from the start, so a later failure frees it together
                // with the parent.
                created = CreateComponent(child.className, component);
            } catch (const Exception &e) {
                if (!handled(e.message()))
                    throw;
                // Leaves out the child with all of its own children; its siblings are still read.
                continue;
            }
            // Outside the try block, so that an error already refused inside the child is not
            // offered to the handler again here.
            readInto(child, created);
        }
    }

    // Applies one property and gives any failure its full wording, such as "Error reading
    // Grid1.Columns.Width: Invalid property value". If the handler accepts the message, only this
    // property is given up and the caller's loop goes on.
    void readProperty(TPersistent *object, const TStreamProperty &p, const QString &label)
    {
        try {
            apply(object, p.name, p.value, label + QLatin1Char('.') + p.name);
        } catch (const Exception &e) {
            // Errors of nested collection items arrive already worded.
            const QString message = e.message().startsWith(QLatin1String("Error reading "))
                ? e.message()
                : QStringLiteral("Error reading %1.%2: %3").arg(label, p.name, e.message());
            // For an item inside a collection, a refused error is thrown on through the
            // collection's property, where the handler is asked once more with the same text.
            if (!handled(message))
                throw EReadError(message);
        }
    }

    // Follows a dotted path from the object to the property it names. For "Font.Size", the first
    // pass finds Font and moves the target to that object, and the second finds Size as the last
    // part and assigns it. An unknown name, or a null object along the way, raises an error that
    // quotes the whole path.
    void apply(TPersistent *object, const QString &path, const TStreamValue &v, const QString &label)
    {
        const QStringList parts = path.split(QLatin1Char('.'));
        TPersistent *target = object;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const TPropertyInfo *info = target ? TPropertyTable::Of(target).Find(parts.at(i)) : nullptr;
            if (!info)
                throw EReadError(QStringLiteral("Property %1 does not exist").arg(path));
            const bool last = i + 1 == parts.size();
            // The list is assigned at its own name, before the "Strings" part would be looked up
            // as a property. "Lines" and "Lines.strings" both end here, while "Lines.Strings.X" is
            // refused below.
            if (info->kind == pkStringList
                && (last || (i + 2 == parts.size() && parts.at(i + 1).compare(QLatin1String("Strings"), Qt::CaseInsensitive) == 0))) {
                assign(target, *info, v, label);
                return;
            }
            if (last) {
                assign(target, *info, v, label);
                return;
            }
            // Only objects and collections have properties of their own to step into.
            if (info->kind != pkObject && info->kind != pkCollection)
                throw EReadError(QStringLiteral("Property %1 does not exist").arg(path));
            target = GetObjectProp(target, *info);
        }
    }

    // Stores a value after checking that its stream type suits the property's kind; a mismatch
    // raises an error, with no conversion except among the number types that floatOf takes.
    void assign(TPersistent *object, const TPropertyInfo &info, const TStreamValue &v, const QString &label)
    {
        switch (info.kind) {
        case pkInt16:
        case pkInt32:
        case pkInt64:
            if (!v.IsInteger())
                invalidValue();
            SetOrdinalProp(object, info, v.integer);
            return;
        case pkBoolean:
            if (v.type != vaTrue && v.type != vaFalse)
                invalidValue();
            SetOrdinalProp(object, info, v.type == vaTrue ? 1 : 0);
            return;
        case pkEnumeration: {
            qint64 value = 0;
            if (v.type != vaIdent || !info.ValueOf(v.text, value))
                invalidValue();
            SetOrdinalProp(object, info, value);
            return;
        }
        case pkSet: {
            if (v.type != vaSet)
                invalidValue();
            qint64 mask = 0;
            for (const QString &w : v.words) {
                qint64 bit = 0;
                // One unknown word refuses the whole set, and the property keeps its value because
                // the setter has not been called yet.
                if (!info.ValueOf(w, bit))
                    invalidValue();
                mask |= bit;
            }
            SetOrdinalProp(object, info, mask);
            return;
        }
        case pkSingle:
        case pkDouble:
        case pkExtended:
        case pkCurrency:
        case pkDate:
            SetFloatProp(object, info, floatOf(v));
            return;
        case pkString:
            if (!v.IsString())
                invalidValue();
            SetStrProp(object, info, v.text);
            return;
        case pkStringList: {
            if (v.type != vaList)
                invalidValue();
            QStringList list;
            for (const TStreamValue &e : v.list) {
                if (!e.IsString())
                    invalidValue();
                list.append(e.text);
            }
            // Set only after every element has proved to be a string, so a bad element leaves the
            // old list in place.
            SetStringListProp(object, info, list);
            return;
        }
        case pkBinary:
            if (v.type != vaBinary || !info.readData)
                invalidValue();
            info.readData(object, v.bytes);
            return;
        case pkCollection: {
            if (v.type != vaCollection)
                invalidValue();
            auto *collection = static_cast<TCollection *>(GetObjectProp(object, info));
            if (!collection)
                invalidValue();
            // The bracket joins the clearing, the adding and the item changes into one
            // notification.
            collection->BeginUpdate();
            try {
                // The stream replaces the items already there and does not merge with them.
                collection->Clear();
                for (const TStreamItem &item : v.items) {
                    TCollectionItem *target = collection->Add();
                    // Going through readProperty lets the handler skip one bad property and keep
                    // the rest of the item.
                    for (const TStreamProperty &p : item.properties)
                        readProperty(target, p, label);
                }
            } catch (...) {
                // Keeps the bracket count balanced when an item's error is passed on.
                collection->EndUpdate();
                throw;
            }
            collection->EndUpdate();
            return;
        }
        default:
            invalidValue();
        }
    }

    // A reference only, so the options must outlive the reader.
    const TReadOptions &m_options;
    // Components entered so far, parents first; they are not owned through this list.
    std::vector<TComponent *> m_loaded;
};

} // namespace

TStreamObject ComponentToStreamObject(const TComponent *component)
{
    return objectOf(component);
}

// The reader lives only for this call. Without an instance, the root is created from the class
// name in the stream, under the owner given in the options.
TComponent *StreamObjectToComponent(const TStreamObject &object, TComponent *instance, const TReadOptions &options)
{
    return ObjectReader(options).readRoot(object, instance);
}

void WriteComponent(QIODevice &device, const TComponent *component)
{
    // The whole tree is built before the device is touched, so a property that cannot be written
    // leaves no partial output.
    WriteBinaryObject(device, ComponentToStreamObject(component));
}

TComponent *ReadComponent(QIODevice &device, TComponent *instance, const TReadOptions &options)
{
    // The stream is parsed in full before any component is created or changed, so a parse error
    // leaves the instance as it was.
    return StreamObjectToComponent(ReadBinaryObject(device), instance, options);
}

QString WriteComponentText(const TComponent *component)
{
    return WriteTextObject(ComponentToStreamObject(component));
}

TComponent *ReadComponentText(const QString &text, TComponent *instance, const TReadOptions &options)
{
    // As with the binary form, parsing finishes before the instance is touched.
    return StreamObjectToComponent(ParseTextObject(text), instance, options);
}

} // namespace tabulix
