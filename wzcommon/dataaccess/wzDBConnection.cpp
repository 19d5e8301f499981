/*
 * Describes database connections as sets of named attributes and keeps lists of saved connections
 * and SQL texts. An attribute set starts from the template Initialize builds for an engine and
 * driver; later values go through TConnectionAttr::SetValue, which protects passwords and moves
 * those found in connection strings to the password attribute. A connection entry joins one
 * attribute set with its SQL lists and the open connection objects. Saving a connection list adds
 * a temporary pass key attribute for each stored password, and loading must open that key against
 * the values as written before the template is applied again.
 */
#include "wzcommon/dataaccess/wzDBConnection.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/ComponentStream.h"
#include "platform/classes/PropertyTable.h"
#include "platform/os/SecretStore.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/wzADOUtils.h"
#include "wzcommon/dataaccess/wzCrypt.h"
#include "wzcommon/dataaccess/wzDBClass.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzDialectCaps.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace tabulix {

namespace {

// Holds the hooks through which Initialize finds client libraries. As a local static it is built
// at the first call, so it does not depend on the order in which global objects are constructed.
TClientLibraryLookup &clientLibraryLookup()
{
    static TClientLibraryLookup lookup;
    return lookup;
}

QString keyName(TConnectionParameter p)
{
    return ConnectionParameterToName(p);
}

// Connection strings are kept without their password keys; the password
// lives only in the protected password attribute. A database value is one
// when its tag or the set's location kind says so.
bool holdsConnectionString(TConnectionParameter parameter, const QString &value, const TConnectionAttrs *attrs)
{
    if (parameter == cprConnectionString)
        return true;
    if (parameter != cprDatabase)
        return false;
    // ExtractDbKindPrefix takes the tag off its argument, so it gets a copy and the caller's value
    // stays whole.
    QString text = value;
    TDbKind kind = dntUnknown;
    ExtractDbKindPrefix(text, kind);
    // A tag in the value outranks the kind attribute of the set, which is asked just when there is
    // no tag. An attribute outside a set has no kind to ask, so its untagged database value counts
    // as a plain one.
    if (kind == dntUnknown && attrs)
        kind = DbKindFromName(attrs->GetParamValue(cprDbKind));
    return kind == dntConString;
}

// Turns ampersands, angle brackets and double quotes into entities, so that a value holding them
// cannot break the elements AsXML puts around it.
QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Makes the wrapper classes known to the component reader and writer. The static initializer runs
// once however often this is called, so each save and load method can call it first without
// checking.
void registerStreamClasses()
{
    static const bool done = [] {
        RegisterClass<TwzListWrapper>();
        RegisterClass<TDBConnectionListWrapper>();
        return true;
    }();
    (void)done;
}

// The words DefineProperties sets for the Parameter property. They are part of the streamed form:
// a changed word would no longer match what earlier streams hold.
QStringList connectionParameterWords()
{
    return {
        QStringLiteral("cprUnknown"),        QStringLiteral("cprDatabase"),         QStringLiteral("cprServer"),
        QStringLiteral("cprPort"),           QStringLiteral("cprApplication"),      QStringLiteral("cprCharSet"),
        QStringLiteral("cprUserName"),       QStringLiteral("cprPassword"),         QStringLiteral("cprOSAuthent"),
        QStringLiteral("cprCompress"),       QStringLiteral("cprPassKey"),          QStringLiteral("cprVendorLib"),
        QStringLiteral("cprVendorHomePath"), QStringLiteral("cprProtocol"),         QStringLiteral("cprAuthMode"),
        QStringLiteral("cprSystemDB"),       QStringLiteral("cprReadOnly"),         QStringLiteral("cprOpenMode"),
        QStringLiteral("cprStringFormat"),   QStringLiteral("cprSharedCache"),      QStringLiteral("cprLockingMode"),
        QStringLiteral("cprSynchronous"),    QStringLiteral("cprForeignKeys"),      QStringLiteral("cprGUIDFormat"),
        QStringLiteral("cprDateTimeFormat"), QStringLiteral("cprExtensions"),       QStringLiteral("cprSQLiteAdvanced"),
        QStringLiteral("cprMetaDefCatalog"), QStringLiteral("cprBusyTimeout"),      QStringLiteral("cprEncrypt"),
        QStringLiteral("cprNewPassword"),    QStringLiteral("cprDriverID"),         QStringLiteral("cprName"),
        QStringLiteral("cprNameAlt"),        QStringLiteral("cprDbType"),           QStringLiteral("cprDbEngine"),
        QStringLiteral("cprDbKind"),         QStringLiteral("cprConnectionString"), QStringLiteral("cprTableNames"),
        QStringLiteral("cprSchemaFiles"),    QStringLiteral("cprSQLFiles"),         QStringLiteral("cprReportFiles"),
        QStringLiteral("cprSpecificFormat"), QStringLiteral("cprScriptSeparator"),  QStringLiteral("cprTemporary"),
        QStringLiteral("cprUnknownFormat"),  QStringLiteral("cprDataSource")};
}

// Cuts white space at the end only, leaving leading blanks alone. TSQLList::Add compares texts
// this way, so a statement followed by a line break counts as the same statement.
QString StripTrailingBlanks(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

// Exchanges the contents of two items through a temporary one; the item objects keep their places.
// A pointer to an item therefore stays valid but shows the other item's values afterwards.
void SwapCollectionItems(TCollection &collection, int index1, int index2)
{
    const int last = collection.Count() - 1;
    // Indexes past the end mean the last item and negative ones become -1, which ends the call
    // without a change. With 5 items, 9 becomes 4. In an empty collection both become -1.
    index1 = std::clamp(index1, -1, last);
    index2 = std::clamp(index2, -1, last);
    if (index1 == index2 || index1 < 0 || index2 < 0)
        return;
    // The temporary item belongs to no collection, so the list does not grow during the exchange.
    std::unique_ptr<TCollectionItem> temp(collection.ItemClass().create(nullptr));
    temp->Assign(collection.Items(index1));
    collection.Items(index1)->Assign(collection.Items(index2));
    collection.Items(index2)->Assign(temp.get());
}

// Moves an item by inserting a copy at the new place and deleting the original. The moved entry is
// a new object, so pointers to the old one must not be kept.
void MoveCollectionItem(TCollection &collection, int index1, int index2)
{
    const int last = collection.Count() - 1;
    index1 = std::clamp(index1, -1, last);
    index2 = std::clamp(index2, -1, last);
    if (index1 == index2 || index1 < 0 || index2 < 0)
        return;
    collection.BeginUpdate();
    if (index1 < index2) {
        // Moving towards the end: the copy goes behind the target, and deleting the original then
        // shifts it back by one. Moving 1 to 3 inserts at 4 and deletes 1, which leaves the copy
        // at 3.
        collection.Insert(index2 + 1)->Assign(collection.Items(index1));
        collection.Delete(index1);
    } else {
        // Moving towards the start: the insertion pushes the original up by one, so it is read and
        // deleted at index1 + 1. Moving 3 to 1 inserts at 1, copies from 4 and deletes 4.
        collection.Insert(index2)->Assign(collection.Items(index1 + 1));
        collection.Delete(index1 + 1);
    }
    collection.EndUpdate();
}

// Opens the file for reading and hands it to the callback. The device is a local object, so it is
// closed when the callback returns or throws and must not be kept by it. A file that cannot be
// opened raises EFOpenError and the callback is not run.
void ReadFromFile(const QString &fileName, const std::function<void(QIODevice &)> &io)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    io(file);
}

// Installs new lookup hooks and returns the earlier ones, so that a caller can put them back.
// Templates already built keep the library paths they were given.
TClientLibraryLookup SetClientLibraryLookup(TClientLibraryLookup lookup)
{
    TClientLibraryLookup previous = std::move(clientLibraryLookup());
    clientLibraryLookup() = std::move(lookup);
    return previous;
}

// --- TConnectionAttr ------------------------------------------------------------

TConnectionAttr::TConnectionAttr(TCollection *collection) : TCollectionItem(collection)
{
}

// Gives the owning set, or null when the attribute stands alone or sits in another kind of
// collection. Callers have to test the result.
TConnectionAttrs *TConnectionAttr::Attrs() const
{
    return qobject_cast<TConnectionAttrs *>(Collection());
}

void TConnectionAttr::DefineProperties(TPropertyTable &table) const
{
    TCollectionItem::DefineProperties(table);
    // An empty or password attribute writes neither its parameter nor its value, though the item
    // itself is still streamed. The password travels in the pass key that
    // PreparePasswordForSerializing adds, and PreparePasswordAfterDeSerializing puts it back.
    const auto stored = [](const TPersistent *o) {
        const auto *a = static_cast<const TConnectionAttr *>(o);
        return !a->m_value.isEmpty() && a->m_parameter != cprPassword;
    };
    table.SetWords("Parameter", connectionParameterWords())
        .SetStoredRule("Parameter", stored)
        .SetStoredRule("Value", stored);
}

// Copies the fields directly instead of through the setters. A password thus keeps its protected
// form, and no password is searched for in a connection string again.
void TConnectionAttr::Assign(const TPersistent *source)
{
    if (const auto *s = qobject_cast<const TConnectionAttr *>(source)) {
        TCollection *owner = Collection();
        if (owner)
            owner->BeginUpdate();
        m_parameter = s->m_parameter;
        m_parameterClientName = s->m_parameterClientName;
        m_required = s->m_required;
        m_hidden = s->m_hidden;
        m_value = s->m_value;
        m_defaultValue = s->m_defaultValue;
        m_possibleValues = s->m_possibleValues;
        m_isCustom = s->m_isCustom;
        m_readOnly = s->m_readOnly;
        m_valueTemplate = s->m_valueTemplate;
        // A source without a client name gets one from the translator of the set this attribute
        // belongs to, which may differ from the set of the source.
        TConnectionAttrs *attrs = Attrs();
        if (m_parameterClientName.isEmpty() && attrs && attrs->OnTranslateConnectionAttrName)
            attrs->OnTranslateConnectionAttrName(m_parameter, m_parameterClientName);
        if (owner)
            owner->EndUpdate();
        return;
    }
    TCollectionItem::Assign(source);
}

// Changes the key and refreshes the client name, but leaves the value as it is. Set the parameter
// before the value, because SetValue decides by the parameter whether the text must be protected.
void TConnectionAttr::SetParameter(TConnectionParameter value)
{
    if (value == m_parameter)
        return;
    m_parameter = value;
    TConnectionAttrs *attrs = Attrs();
    if (attrs && attrs->OnTranslateConnectionAttrName) {
        QString name;
        attrs->OnTranslateConnectionAttrName(value, name);
        m_parameterClientName = name;
    }
}

// Returns the plain value. A password is kept protected and is decoded here on each call; it reads
// as empty while the set holds or refuses it, so callers cannot tell that case from a missing
// password. StoredValue is the way to see whether one is there.
QString TConnectionAttr::Value() const
{
    if (m_parameter != cprPassword || m_value.isEmpty())
        return m_value;
    if (const TConnectionAttrs *attrs = Attrs(); attrs && attrs->m_passwordState != spsUsable)
        return QString();
    try {
        return UnprotectString(m_value);
    } catch (...) {
        return QString(); // another user's or a damaged form: no password
    }
}

// Stores a value in the form its parameter calls for and updates the attributes that depend on it:
// a password is protected, a password inside a connection string moves to its own attribute, and a
// tagged database value sets the kind. It calls itself through the other attributes, and the
// equality test at the top ends that recursion.
void TConnectionAttr::SetValue(const QString &value)
{
    if (value == m_value)
        return;
    QString stored = value;
    QString movedPassword;
    if (m_parameter == cprPassword) {
        // Empty stays empty instead of becoming the protected form of an empty text, so that tests
        // for a missing password can look at the stored value.
        stored = value.isEmpty() ? QString() : ProtectString(value);
        // A password entered here replaces whatever was held or refused, so the set's state
        // returns to usable.
        if (TConnectionAttrs *attrs = Attrs())
            attrs->m_passwordState = spsUsable;
    } else if (holdsConnectionString(m_parameter, value, Attrs())) {
        QString text = value;
        TDbKind kind = dntUnknown;
        ExtractDbKindPrefix(text, kind);
        // The string's own password only: a data-link file it names is read
        // when the connection opens, not whenever a template is loaded (the
        // report list loads every template of a folder).
        movedPassword = ExtractPassword(text);
        // Puts the removed tag back before the cleaned string. For a value of 28 characters whose
        // tag has 8, text has 20 left, and left(28 - 20) returns just the tag.
        stored = value.left(value.size() - text.size()) + RemoveConnectionStringPasswords(text);
    }
    // Stored before the related attributes are touched: the calls below can come back to this
    // attribute and must find its new value, and the database check must see the new kind.
    m_value = stored;
    TConnectionAttrs *attrs = Attrs();
    if (!attrs)
        return;
    attrs->m_modified = true;
    if (m_parameter == cprDatabase) {
        QString text = value;
        TDbKind kind = dntUnknown;
        ExtractDbKindPrefix(text, kind);
        // A shorter text means that a tag was taken off. The kind attribute then follows the tag,
        // but it is not created when the set has none.
        if (text.size() != value.size()) {
            if (TConnectionAttr *kindAttr = attrs->AttrByParam(cprDbKind))
                kindAttr->SetValue(DbKindToName(kind));
        }
    }
    // A database value given before its kind is cleaned once the kind is known.
    if (m_parameter == cprDbKind && DbKindFromName(value) == dntConString) {
        if (TConnectionAttr *database = attrs->AttrByParam(cprDatabase)) {
            const QString text = database->m_value;
            // Cleared first, since SetValue returns at once for an unchanged value and the
            // password would then stay in the string.
            database->m_value.clear();
            database->SetValue(text);
        }
    }
    // Done last, and only for a password that was found, so a string without one leaves an earlier
    // password attribute alone.
    if (!movedPassword.isEmpty())
        attrs->SetParamValue(cprPassword, movedPassword);
}

// Gives name=value with the plain value, for a password too. TConnectionAttrs::AsString leaves the
// password attribute out, while ExportToList passes it on.
QString TConnectionAttr::AsString() const
{
    return keyName(m_parameter) + QLatin1Char('=') + Value();
}

// Splits at the first equals sign, so a value may contain more of them: Name=a=b gives a=b. Text
// without one is taken as a name with an empty value. The parameter is set first because it
// governs how the value is stored.
void TConnectionAttr::SetAsString(const QString &value)
{
    const qsizetype eq = value.indexOf(QLatin1Char('='));
    SetParameter(ConnectionParameterFromName(eq < 0 ? value : value.left(eq)));
    SetValue(eq < 0 ? QString() : value.mid(eq + 1));
}

// Writes the attribute as a run of elements without an enclosing one. The value element of a
// password is written empty.
QString TConnectionAttr::AsXML() const
{
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    const QString value = m_parameter == cprPassword ? QString() : Value();
    return QStringLiteral("<name>") + xmlEscaped(keyName(m_parameter)) + QStringLiteral("</name><required>")
           + flag(m_required) + QStringLiteral("</required><hidden>") + flag(m_hidden)
           + QStringLiteral("</hidden><iscustom>") + flag(m_isCustom) + QStringLiteral("</iscustom><readonly>")
           + flag(m_readOnly) + QStringLiteral("</readonly><value>") + xmlEscaped(value)
           + QStringLiteral("</value><defaultvalue>") + xmlEscaped(m_defaultValue)
           + QStringLiteral("</defaultvalue><possiblevalues>") + xmlEscaped(m_possibleValues)
           + QStringLiteral("</possiblevalues>");
}

void TConnectionAttr::GetPossibleValues(TStringList &list) const
{
    list.Clear();
    // Splitting an empty text would give one empty entry, so an attribute without choices returns
    // an empty list here.
    if (m_possibleValues.isEmpty())
        return;
    for (const QString &v : m_possibleValues.split(QLatin1Char(';')))
        list.Add(v);
}

// --- TConnectionAttrs -----------------------------------------------------------

TConnectionAttrs::TConnectionAttrs(TCollectionItemClass itemClass, TPersistent *owner)
    : TCollection(std::move(itemClass), owner)
{
}

// Copies the whole set, including where it came from and the state of its password. The items
// bring the password over in its protected form, so its state and its sealed form have to come
// along for it to be read and written in the same way.
void TConnectionAttrs::Assign(const TPersistent *source)
{
    if (source == this)
        return;
    if (const auto *s = qobject_cast<const TConnectionAttrs *>(source)) {
        BeginUpdate();
        Clear();
        OnTranslateConnectionAttrName = s->OnTranslateConnectionAttrName;
        m_origin = s->m_origin;
        m_passwordState = s->m_passwordState;
        m_sealed = s->m_sealed;
        for (int i = 0; i < s->Count(); ++i)
            Add()->Assign(s->GetItem(i));
        EndUpdate();
        return;
    }
    TCollection::Assign(source);
}

// Builds the set from name=value lines and skips lines without a name. Values are stored as given,
// without the conversions of SetValue.
void TConnectionAttrs::Assign(const TStrings &source)
{
    BeginUpdate();
    Clear();
    for (qsizetype i = 0; i < source.Count(); ++i) {
        const QString name = source.Names(i);
        if (name.isEmpty())
            continue;
        TConnectionAttr *a = Add();
        a->SetParameter(ConnectionParameterFromName(name));
        a->m_value = source.ValueFromIndex(i);
    }
    EndUpdate();
}

// Adds the attributes this set does not have and leaves existing ones untouched, even when they
// are empty.
void TConnectionAttrs::MergeFrom(const TConnectionAttrs &source)
{
    for (int i = 0; i < source.Count(); ++i) {
        const TConnectionAttr *a = source.GetItem(i);
        // A password that is not usable there does not become usable here.
        if (a->Parameter() == cprPassword && source.m_passwordState != spsUsable)
            continue;
        if (!AttrByParam(a->Parameter()))
            Add()->Assign(a);
    }
}

// Creates a filled attribute. The parameter has to precede the value, since SetValue looks at it.
// A client name given here replaces the one the translator supplied, and an empty argument clears
// it.
TConnectionAttr *TConnectionAttrs::Add(TConnectionParameter AParameter, const QString &AParameterClientName,
                                       bool ARequired, bool AHidden, const QString &AValue,
                                       const QString &ADefaultValue, const QString &APossibleValues, bool AIsCustom,
                                       bool AReadOnly, const QString &AValueTemplate)
{
    TConnectionAttr *a = Add();
    a->SetParameter(AParameter);
    a->m_parameterClientName = AParameterClientName;
    a->m_required = ARequired;
    a->m_hidden = AHidden;
    a->SetValue(AValue);
    a->m_defaultValue = ADefaultValue;
    a->m_possibleValues = APossibleValues;
    a->m_isCustom = AIsCustom;
    a->m_readOnly = AReadOnly;
    a->m_valueTemplate = AValueTemplate;
    return a;
}

// Finds the first attribute whose key has this name, ignoring case, and returns -1 if there is
// none.
int TConnectionAttrs::IndexOfParameterName(const QString &parameterName) const
{
    for (int i = 0; i < Count(); ++i) {
        if (keyName(GetItem(i)->Parameter()).compare(parameterName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TConnectionAttr *TConnectionAttrs::AttrByName(const QString &parameterName) const
{
    const int i = IndexOfParameterName(parameterName);
    return i < 0 ? nullptr : GetItem(i);
}

// Looks for the displayed name first and falls back to the key name, so text written with either
// kind of name is understood.
TConnectionAttr *TConnectionAttrs::AttrByClientName(const QString &parameterClientName) const
{
    for (int i = 0; i < Count(); ++i) {
        if (GetItem(i)->ParameterClientName().compare(parameterClientName, Qt::CaseInsensitive) == 0)
            return GetItem(i);
    }
    return AttrByName(parameterClientName);
}

TConnectionAttr *TConnectionAttrs::AttrByParam(TConnectionParameter parameter) const
{
    // Keys without a name would otherwise find the unknown attributes.
    const QString name = keyName(parameter);
    if (name.isEmpty() && parameter != cprUnknown)
        return nullptr;
    return AttrByName(name);
}

void TConnectionAttrs::DeleteParam(TConnectionParameter parameter)
{
    if (TConnectionAttr *a = AttrByParam(parameter))
        Delete(a->Index());
}

// Returns the plain value, or an empty text for a missing attribute. A database value loses its
// kind tag here; read the attribute itself when the tag matters, as FindByAttrs does.
QString TConnectionAttrs::GetParamValue(TConnectionParameter parameter) const
{
    const TConnectionAttr *a = AttrByParam(parameter);
    if (!a)
        return QString();
    QString value = a->Value();
    if (parameter == cprDatabase) {
        TDbKind kind = dntUnknown;
        ExtractDbKindPrefix(value, kind);
    }
    return value;
}

// Changes the first attribute of this key or adds one. An empty value does not remove the
// attribute; DeleteParam does that.
void TConnectionAttrs::SetParamValue(TConnectionParameter parameter, const QString &value)
{
    if (TConnectionAttr *a = AttrByParam(parameter)) {
        a->SetValue(value);
        return;
    }
    TConnectionAttr *a = Add();
    a->SetParameter(parameter);
    a->SetValue(value);
}

// Reads one value from the carriage-return separated text AsString produces, without building a
// set. The first matching line wins, and a line that starts with the equals sign is ignored.
QString TConnectionAttrs::GetParamValueFromList(TConnectionParameter param, const QString &paramsAsString)
{
    const QString key = keyName(param);
    for (const QString &line : paramsAsString.split(QLatin1Char('\r'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

namespace {

// Maps the older row of boolean arguments to the option set, so that both forms of GetAsList and
// GetProperties share one implementation.
TAttrListOptions attrListOptions(bool clientNames, bool includeBlank, bool includePassword, bool includeDriverID,
                                 bool includeReadOnly, bool includeApp, bool includeTechnical)
{
    TAttrListOptions options;
    options.setFlag(aloClientNames, clientNames);
    options.setFlag(aloIncludeBlank, includeBlank);
    options.setFlag(aloIncludePassword, includePassword);
    options.setFlag(aloIncludeDriverID, includeDriverID);
    options.setFlag(aloIncludeReadOnly, includeReadOnly);
    options.setFlag(aloIncludeApp, includeApp);
    options.setFlag(aloIncludeTechnical, includeTechnical);
    return options;
}

} // namespace

// Appends to the list without clearing it. The lines come from splitting the text of GetAsList, so
// a value with a line break of its own would arrive as several entries.
void TConnectionAttrs::GetProperties(TStringList &list, TAttrListOptions options) const
{
    const QString text = GetAsList(QStringLiteral("="), options);
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        list.Add(line);
}

void TConnectionAttrs::GetProperties(TStringList &list, bool clientNames, bool includeBlank, bool includePassword,
                                     bool includeDriverID, bool includeReadOnly, bool includeApp,
                                     bool includeTechnical) const
{
    GetProperties(list, attrListOptions(clientNames, includeBlank, includePassword, includeDriverID, includeReadOnly,
                                        includeApp, includeTechnical));
}

QString TConnectionAttrs::GetAsList(const QString &nameValueSeparator, TAttrListOptions options) const
{
    // The attributes left out unless asked for.
    const struct {
        TConnectionParameter parameter;
        TAttrListOption keptBy;
    } leftOut[] = {{cprPassword, aloIncludePassword},
                   {cprDriverID, aloIncludeDriverID},
                   {cprReadOnly, aloIncludeReadOnly},
                   {cprApplication, aloIncludeApp},
                   {cprScriptSeparator, aloIncludeTechnical}};
    QString out;
    for (int i = 0; i < Count(); ++i) {
        const TConnectionAttr *a = GetItem(i);
        const QString value = a->Value();
        const TConnectionParameter p = a->Parameter();
        // An empty value is dropped before the key is looked at. A held password reads as empty,
        // so it appears as a blank line when blanks and passwords are both asked for and not at
        // all otherwise.
        if (value.isEmpty() && !options.testFlag(aloIncludeBlank))
            continue;
        if (std::any_of(std::begin(leftOut), std::end(leftOut),
                        [&](const auto &l) { return l.parameter == p && !options.testFlag(l.keptBy); }))
            continue;
        // An attribute without a client name is listed under its key name, so a line does not lose
        // its name when translations are incomplete.
        const QString name = options.testFlag(aloClientNames) && !a->ParameterClientName().isEmpty()
                                 ? a->ParameterClientName()
                                 : keyName(p);
        out += name + nameValueSeparator + value + QStringLiteral("\r\n");
    }
    return out;
}

QString TConnectionAttrs::GetAsList(const QString &nameValueSeparator, bool clientNames, bool includeBlank,
                                    bool includePassword, bool includeDriverID, bool includeReadOnly, bool includeApp,
                                    bool includeTechnical) const
{
    return GetAsList(nameValueSeparator, attrListOptions(clientNames, includeBlank, includePassword, includeDriverID,
                                                         includeReadOnly, includeApp, includeTechnical));
}

// Fills the list with name=value lines, dropping attributes of unknown key. Empty values are
// exported too, and FillValuesFromList will then set them as empty.
void TConnectionAttrs::ExportToList(TStringList &list, bool visibleOnly) const
{
    list.Clear();
    for (int i = 0; i < Count(); ++i) {
        const TConnectionAttr *a = GetItem(i);
        if (a->Parameter() == cprUnknown || (visibleOnly && a->Hidden()))
            continue;
        list.Add(a->AsString());
    }
}

// Takes values over from name=value lines. Without the all flag just the keys in connectionKeys
// are accepted; without forceCreate an attribute the set does not have is passed over instead of
// added.
void TConnectionAttrs::FillValuesFromList(const TStringList &list, bool all, bool forceCreate)
{
    static const QList<TConnectionParameter> connectionKeys = {cprServer,    cprPort,     cprApplication, cprCharSet,
                                                               cprOSAuthent, cprCompress, cprProtocol,    cprAuthMode,
                                                               cprReadOnly,  cprOpenMode};
    for (qsizetype i = 0; i < list.Count(); ++i) {
        // A line without a separator has no value to give and is skipped, so it does not blank an
        // existing attribute.
        if (list.Strings(i).indexOf(list.NameValueSeparator()) < 0)
            continue;
        const QString name = list.Names(i);
        const TConnectionParameter p = ConnectionParameterFromName(name);
        if (!all && !connectionKeys.contains(p))
            continue;
        const QString value = list.Values(name);
        if (forceCreate)
            SetParamValue(p, value);
        else if (TConnectionAttr *a = AttrByName(name))
            a->SetValue(value);
    }
}

// Lists the attributes whose plain values differ, as pairs of this set's value and the other's.
// The five flags admit keys that would otherwise be left out; the remaining keys are compared in
// each call.
void TConnectionAttrs::GetDifferences(const TConnectionAttrs &other, bool includeName, bool includePassword,
                                      bool includeDriverID, bool includeReadOnly, bool includeApp,
                                      TConnectionAttrDiffs &diffs) const
{
    const auto admitted = [&](TConnectionParameter p) {
        switch (p) {
        case cprName: return includeName;
        case cprPassword: return includePassword;
        case cprDriverID: return includeDriverID;
        case cprReadOnly: return includeReadOnly;
        case cprApplication: return includeApp;
        default: return true;
        }
    };
    diffs.clear();
    for (int i = 0; i < Count(); ++i) {
        const TConnectionAttr *a = GetItem(i);
        const QString v1 = a->Value();
        // An attribute missing there reads as empty, so an empty attribute here does not count as
        // a difference.
        const QString v2 = other.GetParamValue(a->Parameter());
        if (v1 != v2 && admitted(a->Parameter()))
            diffs.append({a->Parameter(), v1, v2});
    }
    for (int i = 0; i < other.Count(); ++i) {
        const TConnectionAttr *a = other.GetItem(i);
        // The first pass has dealt with the keys both sets have. This pass adds what the other set
        // has alone, and an empty value there is no difference.
        if (AttrByParam(a->Parameter()))
            continue;
        const QString v = a->Value();
        if (!v.isEmpty() && admitted(a->Parameter()))
            diffs.append({a->Parameter(), QString(), v});
    }
}

// Reports the first attribute that breaks a rule. Each required attribute must have a value, and
// that value must be one of its choices if it has any, compared without case. The kind of database
// is tested last.
TConnectionAttrsCheckResultInd TConnectionAttrs::Check() const
{
    TConnectionAttrsCheckResultInd r;
    r.AttrIndex = -1;
    for (int i = 0; i < Count(); ++i) {
        const TConnectionAttr *a = GetItem(i);
        if (!a->Required())
            continue;
        const QString value = a->Value();
        if (value.isEmpty()) {
            // An alias can be described without a database type, so a missing one does not fail
            // the check.
            if (a->Parameter() == cprDbType && DBKind() == dntAlias)
                continue;
            return {i, keyName(a->Parameter()), a->Parameter(), chrMissingValue};
        }
        if (!a->PossibleValues().isEmpty()) {
            bool found = false;
            for (const QString &v : a->PossibleValues().split(QLatin1Char(';')))
                found = found || v.compare(value, Qt::CaseInsensitive) == 0;
            if (!found)
                return {i, keyName(a->Parameter()), a->Parameter(), chrInvalidValue};
        }
    }
    // A file system entry needs no kind of its own, and with a known driver DBKind derives one for
    // the other two engines.
    const TDBDrv drv = AttrByParam(cprDbType) ? DBDrvFromCode(GetParamValue(cprDbType)) : ddUnknown;
    const TDbEngine engine = DBInterface();
    if (engine == grwFileSystem || ((engine == grwFireDAC || engine == grwIB) && drv != ddUnknown))
        return r;
    // The index is -1 when the set has no attribute of this name, which is also the index of a
    // passed check. Callers should therefore go by the result code and not by the index.
    if (GetParamValue(cprDbKind).trimmed().isEmpty() && DBKind() != dntAlias)
        return {IndexOfParameterName(QStringLiteral("DatabaseKind")), QStringLiteral("DatabaseKind"), cprDbKind,
                chrMissingValue};
    return r;
}

// Replaces the set with the template for an engine, driver and kind: the keys that apply, which
// are required or hidden, their choices and starting values. Existing values are lost, so
// LoadFromStream fills a fresh template and copies it back.
void TConnectionAttrs::Initialize(TDbEngine ADbEngine, TDBDrv ADrv, TDbKind ADnt)
{
    BeginUpdate();
    Clear();
    // A connection through a named ODBC data source is recognised by an alias without a known
    // driver. It gets a data source key in place of a database type and the driver's own keys.
    const bool odbc = ADbEngine == grwFireDAC && ADrv == ddUnknown && ADnt == dntAlias;
    // attribute with possible values / default / value
    const auto add = [this](TConnectionParameter p, bool req, bool hidden, const QString &possible = QString(),
                            const QString &def = QString(), const QString &value = QString()) {
        Add(p, QString(), req, hidden, value, def, possible, false, false);
    };
    // Gives the attribute its default as its starting value too. A choice of False;True with the
    // default False thus starts as False and passes Check without any input.
    const auto choice = [&](TConnectionParameter p, bool req, const QString &possible, const QString &def) {
        add(p, req, false, possible, def, def);
    };
    const auto driverId = [&](const char *id) { add(cprDriverID, true, true, {}, {}, QString::fromLatin1(id)); };
    const QString appName = QStringLiteral("%AppName% %AppVersion%");
    const QString noYes = QStringLiteral("No;Yes");
    const QString falseTrue = QStringLiteral("False;True");
    const QString stringFormat = QStringLiteral("Choose;Unicode;ANSI");

    Add(cprName, QString(), true, false, QString(), QString(), QString(), true, false);
    Add(cprDbEngine, QString(), true, true, DbEngineToName(ADbEngine), QString(), QString(), true, true);
    if (ADbEngine != grwFileSystem && !odbc)
        Add(cprDbType, QString(), true, false, DBDrvToCode(ADrv), QString(), QString(), true, true);

    switch (ADbEngine) {
    case grwFireDAC: {
        if (odbc) {
            driverId("ODBC");
            add(cprDataSource, true, false);
        }
        // Hooks that are not set are skipped, which leaves the library name or path empty for the
        // user to fill in.
        const TClientLibraryLookup &lookup = clientLibraryLookup();
        const QString libName = lookup.defaultVendorLibName ? lookup.defaultVendorLibName(ADrv) : QString();
        if (ADrv == ddORA) {
            const QStringList homes = lookup.oracleHomes ? lookup.oracleHomes() : QStringList();
            // The first home found becomes the value and all of them, joined with semicolons,
            // become the choices. value(0) gives an empty text when no home was found.
            Add(cprVendorHomePath, QString(), false, false, homes.value(0), QString(), homes.join(QLatin1Char(';')),
                true, false, libName);
        } else if (ADrv != ddUnknown && ADrv != ddACCESS) {
            const QString path = lookup.defaultVendorLibPath ? lookup.defaultVendorLibPath(ADrv) : QString();
            Add(cprVendorLib, QString(), false, false, path, QString(), QString(), true, false, libName);
        }
        if (odbc)
            break;
        switch (ADrv) {
        case ddACCESS:
            driverId("MSAcc");
            add(cprDatabase, true, false);
            add(cprSystemDB, false, false);
            choice(cprReadOnly, false, falseTrue, QStringLiteral("False"));
            choice(cprStringFormat, false, stringFormat, QStringLiteral("Choose"));
            break;
        // Qt's client logs in with a user name and password only: operating
        // system authentication is not offered for these servers.
        case ddIB:
            driverId("IB");
            add(cprServer, false, false);
            add(cprPort, false, false);
            add(cprDatabase, true, false);
            add(cprCharSet, false, false, {}, {}, QStringLiteral("UTF8"));
            break;
        case ddFB:
            driverId("FB");
            add(cprServer, false, false);
            add(cprPort, false, false, {}, QStringLiteral("3050"), QStringLiteral("3050"));
            add(cprDatabase, true, false);
            // Only a local file or a server over TCP/IP can be reached here.
            choice(cprProtocol, false, QStringLiteral("Local;TCPIP"), QStringLiteral("TCPIP"));
            add(cprCharSet, true, false, {}, {}, QStringLiteral("UTF8"));
            break;
        case ddPGSQL:
        case ddRedshift:
            driverId("PG");
            add(cprServer, true, false);
            add(cprPort, true, false, {}, QStringLiteral("5432"), QStringLiteral("5432"));
            add(cprDatabase, false, false);
            add(cprUnknownFormat, true, true, QStringLiteral("BYTEA;Error"), QStringLiteral("BYTEA"),
                QStringLiteral("BYTEA"));
            add(cprApplication, false, false, appName, {}, appName);
            add(cprCharSet, false, false, {}, {}, QStringLiteral("UTF8"));
            break;
        case ddORA:
            driverId("Ora");
            add(cprDatabase, true, false);
            choice(cprOSAuthent, true, noYes, QStringLiteral("No"));
            choice(cprAuthMode, true, QStringLiteral("Normal;SysDBA;SysOper;SysASM;SysBackup;SysDG;SysKM"),
                   QStringLiteral("Normal"));
            add(cprApplication, false, false, appName, {}, appName);
            add(cprCharSet, false, false);
            break;
        case ddMSSQL:
            driverId("MSSQL");
            add(cprServer, true, false);
            add(cprDatabase, false, false);
            choice(cprOSAuthent, true, noYes, QStringLiteral("No"));
            add(cprApplication, false, false, appName, {}, appName);
            break;
        case ddMYSQL:
            driverId("MySQL");
            add(cprServer, true, false);
            add(cprPort, true, false, {}, QStringLiteral("3306"), QStringLiteral("3306"));
            add(cprDatabase, false, false);
            choice(cprCompress, false, falseTrue, QStringLiteral("False"));
            add(cprCharSet, false, false, {}, {}, QStringLiteral("UTF8"));
            break;
        case ddINFORMIX:
            driverId("Infx");
            add(cprServer, true, false);
            add(cprDatabase, true, false);
            add(cprCharSet, false, false, {}, QStringLiteral("en_US.CP1252"));
            choice(cprStringFormat, false, stringFormat, QStringLiteral("Choose"));
            break;
        case ddDB2:
            driverId("DB2");
            add(cprServer, true, false);
            add(cprPort, true, false);
            add(cprDatabase, true, false);
            add(cprProtocol, true, false, {}, QStringLiteral("TCPIP"), QStringLiteral("TCPIP"));
            break;
        case ddSQLite:
            // What reaches SQLite: the open mode and the foreign-key checks.
            // Shared cache, exclusive locking and an unsynchronised file would
            // make the program's own connections to one file refuse each
            // other or risk the file on a crash; columns are read by their
            // declared types; extension libraries and free pragmas are not
            // loaded from a description.
            driverId("SQLite");
            add(cprDatabase, true, false);
            choice(cprOpenMode, false, QStringLiteral("ReadWrite;ReadOnly"), QStringLiteral("ReadWrite"));
            choice(cprForeignKeys, false, QStringLiteral("On;Off"), QStringLiteral("On"));
            break;
        case ddSQLAnywhere:
            driverId("ASA");
            add(cprServer, true, false);
            add(cprDatabase, false, false);
            choice(cprOSAuthent, true, noYes, QStringLiteral("No"));
            choice(cprCompress, false, falseTrue, QStringLiteral("False"));
            break;
        case ddAdvantageDB:
            driverId("ADS");
            add(cprServer, true, false);
            add(cprPort, true, false);
            add(cprDatabase, true, false);
            choice(cprProtocol, false, QStringLiteral("IPX;TCPIP;TLS;UDP"), QStringLiteral("TCPIP"));
            break;
        default: break;
        }
        break;
    }
    case grwIB:
        add(cprServer, true, false);
        add(cprDatabase, true, false);
        add(cprCharSet, false, false, {}, {}, QStringLiteral("UTF8"));
        break;
    case grwFileSystem: add(cprDatabase, true, false); break;
    case grwADO:
    case grwBDE:
    case grwUnknown:
        add(cprDatabase, true, false);
        add(cprDbKind, false, false);
        break;
    }

    // Servers with a login get a user name and a password. The two file databases below can have a
    // password but no user name, so they get that key alone.
    if (DrvNeedsLogin(ADrv)) {
        add(cprUserName, false, false);
        add(cprPassword, false, false);
    } else if (ADrv == ddACCESS || ADrv == ddSQLite) {
        add(cprPassword, false, false);
    }

    // The separator that fits the driver becomes the value, while the default stays a semicolon.
    // For Firebird the value is ^ and the default is the semicolon.
    QString separator = QStringLiteral(";");
    if (ADrv == ddIB || ADrv == ddFB)
        separator = QStringLiteral("^");
    else if (ADrv == ddORA)
        separator = QStringLiteral("<sqlplus>");
    else if (ADrv == ddMSSQL)
        separator = QStringLiteral("<mssqlgo>");
    Add(cprScriptSeparator, QString(), false, false, separator, QStringLiteral(";"), QString(), true, false);
    EndUpdate();
}

// Renames the attributes through the current translator, for use after it was set or changed. An
// empty answer leaves the earlier name in place.
void TConnectionAttrs::TranslateConnectionAttrNames()
{
    if (!OnTranslateConnectionAttrName)
        return;
    for (int i = 0; i < Count(); ++i) {
        TConnectionAttr *a = GetItem(i);
        QString name;
        OnTranslateConnectionAttrName(a->Parameter(), name);
        if (!name.isEmpty())
            a->m_parameterClientName = name;
    }
}

// Puts the password into a pass key attribute, because DefineProperties does not let the password
// attribute itself be written. UnPreparePasswordForSerializing must follow each call, also after a
// failed write.
void TConnectionAttrs::PreparePasswordForSerializing()
{
    // Looks at the stored form, since Value() is empty for a password that is held or cannot be
    // read, and that password would then be missing from the file.
    const TConnectionAttr *password = AttrByName(QStringLiteral("Password"));
    if (!password || password->StoredValue().isEmpty())
        return;
    QString stored = password->StoredValue();
    // Written sealed with the connection it is for. A password on hold keeps
    // its older form: sealing it now would tie it to a server nobody chose.
    // One this user cannot read (another user's) is written as it came.
    if (m_passwordState == spsUsable) {
        const QByteArray binding = ConnectionPasswordBinding(*this);
        // Neither the password nor the connection it is bound to has changed since it was last
        // sealed or opened, so the earlier sealed form is written again. A new server, database or
        // user gives another binding and leads to a new seal.
        if (m_sealed.From == stored && m_sealed.Binding == binding) {
            stored = m_sealed.Form;
        } else {
            try {
                m_sealed = {SealSecret(UnprotectString(stored), binding), stored, binding};
                stored = m_sealed.Form;
            } catch (const Exception &) {
                // Ignored: a form of another key is kept as it is.
            }
        }
    }
    DeleteParam(cprPassKey);
    TConnectionAttr *key = Add();
    key->SetParameter(cprPassKey);
    // Set directly, because SetValue would mark the set as modified by the mere act of saving.
    key->m_value = stored;
    key->m_isCustom = true;
    key->m_hidden = true;
}

void TConnectionAttrs::UnPreparePasswordForSerializing()
{
    DeleteParam(cprPassKey);
}

// Turns the pass key of a stream back into the password attribute and sets the password state.
// Call it while the other attributes still hold the values read, since the seal is checked against
// them. Without a pass key the password attribute and its state stay as they are.
void TConnectionAttrs::PreparePasswordAfterDeSerializing()
{
    const TConnectionAttr *key = AttrByParam(cprPassKey);
    if (key && !key->StoredValue().isEmpty()) {
        QString stored = key->StoredValue();
        TSavedPasswordState state = spsUsable;
        if (IsSealedSecret(stored)) {
            QString plain;
            // Starts with the result that keeps the password, so an exception while opening leaves
            // the sealed form in place.
            TSealOpening opening = TSealOpening::OtherKey;
            try {
                opening = OpenSealedSecret(stored, ConnectionPasswordBinding(*this), plain);
            } catch (const Exception &) {
                // Ignored: the key file is refused; the password stays sealed and an opening that needs it
                // says why it cannot be read (SavedPasswordUse).
            }
            switch (opening) {
            case TSealOpening::Opened:
                // Keeps the sealed form beside the new protected one. If nothing changes before
                // the next save, PreparePasswordForSerializing finds both equal and writes the
                // same seal again.
                m_sealed = {stored, ProtectString(plain), ConnectionPasswordBinding(*this)};
                stored = m_sealed.From;
                // Overwrites the readable copy as soon as the protected form exists.
                plain.fill(u'\0');
                break;
            case TSealOpening::OtherData:
                // Sealed here for another server, database or user.
                stored.clear();
                state = spsRefused;
                break;
            case TSealOpening::OtherKey:
            case TSealOpening::KeyMissing: break; // reads empty, written back as it came
            }
        } else {
            // An unsealed form is not bound to any connection. It is kept on hold, where Value()
            // returns nothing, until ReleasePasswordHold is called or a new password is set.
            state = spsOnHold;
        }
        m_passwordState = state;
        // Removed before the search, so that no second password attribute arises next to the one
        // filled below.
        DeleteParam(cprPassword);
        // The password was written as an empty item and read back as an
        // item of no parameter: it takes that place again, so that a saved
        // and reloaded template does not grow by one item with every save.
        TConnectionAttr *password = nullptr;
        for (int i = Count() - 1; i >= 0 && !password; --i) {
            TConnectionAttr *a = GetItem(i);
            if (a->Parameter() == cprUnknown && a->StoredValue().isEmpty())
                password = a;
        }
        if (!password)
            password = Add();
        password->SetParameter(cprPassword);
        // Stored directly: SetValue would protect the already protected form once more and would
        // set the state to usable, undoing a hold or a refusal.
        password->m_value = stored;
    }
    DeleteParam(cprPassKey);
}

// Lets a caller see a password on hold without releasing it. In the other states it returns an
// empty text, also when the password is usable; Value() serves that case.
QString TConnectionAttrs::HeldPassword() const
{
    const TConnectionAttr *password = AttrByParam(cprPassword);
    if (m_passwordState != spsOnHold || !password || password->m_value.isEmpty())
        return QString();
    try {
        return UnprotectString(password->m_value);
    } catch (const Exception &) {
        return QString(); // another user's form
    }
}

// Copies the password in its stored form with its state and seal, so nothing has to be decoded and
// a held password stays held. An empty password there does not erase the one here, but the state
// is taken over in either case.
void TConnectionAttrs::TakePasswordFrom(const TConnectionAttrs &other)
{
    const TConnectionAttr *theirs = other.AttrByParam(cprPassword);
    if (theirs && !theirs->m_value.isEmpty()) {
        TConnectionAttr *mine = AttrByParam(cprPassword);
        if (!mine)
            mine = Add();
        mine->Assign(theirs);
    }
    m_passwordState = other.m_passwordState;
    m_sealed = other.m_sealed;
}

// Makes a password on hold readable. A refused one stays refused, as its stored form was dropped
// when it was read.
void TConnectionAttrs::ReleasePasswordHold()
{
    if (m_passwordState == spsOnHold)
        m_passwordState = spsUsable;
}

// Joins the attributes with a carriage return after each and leaves the password out. SetAsString
// and GetParamValueFromList read this form.
QString TConnectionAttrs::AsString() const
{
    QString out;
    for (int i = 0; i < Count(); ++i) {
        if (GetItem(i)->Parameter() != cprPassword)
            out += GetItem(i)->AsString() + QLatin1Char('\r');
    }
    return out;
}

// Replaces the set with the attributes of the text. Each line goes through SetParamValue, so
// tagged databases and connection strings are handled as if they had been entered.
void TConnectionAttrs::SetAsString(const QString &value)
{
    BeginUpdate();
    Clear();
    const QStringList lines = value.split(QLatin1Char('\r'));
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? line : line.left(eq);
        // The first line of a repeated name gives the value.
        QString found;
        // Looking the name up again from the top makes a repeated name yield the same value each
        // time: with Port=1 followed by Port=2 both passes set 1.
        for (const QString &other : lines) {
            const qsizetype e = other.indexOf(QLatin1Char('='));
            if (e >= 0 && other.left(e).compare(name, Qt::CaseInsensitive) == 0) {
                found = other.mid(e + 1);
                break;
            }
        }
        SetParamValue(ConnectionParameterFromName(name), found);
    }
    EndUpdate();
}

QString TConnectionAttrs::AsXML() const
{
    QString out;
    for (int i = 0; i < Count(); ++i)
        out += GetItem(i)->AsXML() + QStringLiteral("\r\n");
    return out;
}

// Builds the string needed to connect, since the stored one has its password removed. The result
// holds the readable password and is not written back to the set.
QString TConnectionAttrs::ConnectionStringWithPassword() const
{
    const QString password = Password();
    const QString stored = ConnectionString();
    if (password.isEmpty())
        return stored;
    QString result;
    SetConnectionStringCredentials(stored, QString(), password, result, true, false);
    return result;
}

// Writes the XML text with the byte order mark of the encoding in front, in UTF-8 when none is
// given. A short write raises EWriteError.
void TConnectionAttrs::SaveToStream(QIODevice &stream, const TEncoding *encoding) const
{
    if (!encoding)
        encoding = TEncoding::UTF8();
    const QByteArray bytes = encoding->GetPreamble() + encoding->GetBytes(AsXML());
    if (stream.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Stream write error"));
}

// Goes through writeFileAtomically, so an exception during SaveToStream does not leave a
// half-written file under the final name.
void TConnectionAttrs::SaveToFile(const QString &fileName, const TEncoding *encoding) const
{
    writeFileAtomically(fileName, [&](QIODevice &d) { SaveToStream(d, encoding); });
}

void TConnectionAttrs::LoadFromStream(QIODevice &stream, const TEncoding *encoding)
{
    TStringList text;
    text.LoadFromStream(stream, encoding);
}

void TConnectionAttrs::LoadFromFile(const QString &fileName, const TEncoding *encoding)
{
    ReadFromFile(fileName, [&](QIODevice &d) { LoadFromStream(d, encoding); });
}

TDbEngine TConnectionAttrs::DBInterface() const
{
    return DbEngineFromName(GetParamValue(cprDbEngine));
}

TDBDrv TConnectionAttrs::DBDriver() const
{
    return DBDrvFromCode(GetParamValue(cprDbType));
}

// Decides how the database is addressed. A stored kind wins; otherwise the engine and driver
// decide, so SQLite through FireDAC is a file and PostgreSQL an alias. For the remaining engines
// the database name is looked up on disk, and the answer can change as files appear or vanish.
TDbKind TConnectionAttrs::DBKind() const
{
    const TDbKind named = DbKindFromName(GetParamValue(cprDbKind));
    if (named != dntUnknown)
        return named;
    const TDbEngine engine = DBInterface();
    if (engine == grwFireDAC) {
        const TDBDrv d = DBDriver();
        return d == ddACCESS || d == ddIB || d == ddFB || d == ddSQLite ? dntFile : dntAlias;
    }
    if (engine == grwIB)
        return dntFile;
    const QString db = DBName();
    if (db.isEmpty())
        return dntUnknown;
    const QFileInfo info(db);
    if (info.isDir())
        return dntFolder;
    if (info.isFile())
        return dntFile;
    return dntUnknown;
}

// Searches the text that names the character set for utf or unicode, so UTF8 and UTF-8 both count.
// ADO has that text in its connection string, the two other engines in their own attribute. Any
// other engine gives false.
bool TConnectionAttrs::IsUnicodeBased() const
{
    QString text;
    switch (DBInterface()) {
    case grwADO: text = ConnectionString().toLower(); break;
    case grwFireDAC:
    case grwIB: text = GetParamValue(cprCharSet).toLower(); break;
    default: break;
    }
    return text.contains(QLatin1String("utf")) || text.contains(QLatin1String("unicode"));
}

// --- SQL history ----------------------------------------------------------------

TSQL::TSQL(TCollection *collection) : TCollectionItem(collection)
{
}

void TSQL::DefineProperties(TPropertyTable &table) const
{
    TCollectionItem::DefineProperties(table);
    table.SetKind("StartDateTime", pkDate);
}

void TSQL::Assign(const TPersistent *source)
{
    if (const auto *s = qobject_cast<const TSQL *>(source)) {
        TCollection *owner = Collection();
        if (owner)
            owner->BeginUpdate();
        m_text = s->m_text;
        m_startDateTime = s->m_startDateTime;
        m_execTime = s->m_execTime;
        m_rowsAffected = s->m_rowsAffected;
        m_rowsRetrieved = s->m_rowsRetrieved;
        if (owner)
            owner->EndUpdate();
        return;
    }
    TCollectionItem::Assign(source);
}

// A TDateTime counts days, with the time as the fraction. For 45000.75 the date part is 45000 and
// StartTime returns 0.75, which is 18:00.
TDateTime TSQL::StartDate() const
{
    return std::trunc(m_startDateTime);
}

TDateTime TSQL::StartTime() const
{
    return m_startDateTime - std::trunc(m_startDateTime);
}

// A history starts with one empty item. That last item is the slot in which the next statement is
// stored, and Add relies on finding it there.
TSQLList::TSQLList(TCollectionItemClass itemClass, TPersistent *owner) : TCollection(std::move(itemClass), owner)
{
    Add(QString(), 8);
}

// Records a statement as the newest one and returns a new empty slot behind it. The text goes into
// the slot that was empty before, so the list reads from oldest to newest with the blank item
// last.
TSQL *TSQLList::Add(const QString &text, int max)
{
    // The limit is kept between 8 and 60, so a max of 0 still keeps 8 items. The slot is added
    // after the cut, so the list can hold max + 1 items.
    max = std::clamp(max, 8, 60);
    const QString wanted = StripTrailingBlanks(text);
    // An earlier copy of the statement is removed, so that running it again moves it to the newest
    // place. The loop stops before the last item, which is the empty slot.
    for (int i = 0; i + 1 < Count(); ++i) {
        if (StripTrailingBlanks(GetItem(i)->Text()) == wanted) {
            Delete(i);
            break;
        }
    }
    while (Count() > max)
        Delete(0);
    TSQL *slot = Add();
    // The former slot is now the last item but one and receives the text. In the constructor's
    // call the new item is the only one, and there is nothing to fill.
    if (Count() > 1)
        GetItem(Count() - 2)->SetText(text);
    slot->SetText(QString());
    return slot;
}

// Copies the items one by one with the plain collection Add, which neither removes duplicates nor
// cuts the list. The empty slot comes over as the source's last item.
void TSQLList::copyItemsFrom(const TCollection &source)
{
    BeginUpdate();
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        TCollection::Add()->Assign(source.Items(i));
    EndUpdate();
}

void TSQLList::Assign(const TPersistent *source)
{
    // The older class keeps its tag in the wrapper around the list, so the tag is taken from there
    // and stays unchanged if the list has no such owner.
    if (const auto *legacy = qobject_cast<const TwzSQLList *>(source)) {
        m_itemIndex = -1;
        copyItemsFrom(*legacy);
        m_fileName = legacy->FileName();
        m_fileDate = legacy->FileDate();
        if (const auto *wrapper = qobject_cast<const TwzSQLListWrapper *>(legacy->GetOwner()))
            m_tag = wrapper->Tag;
        return;
    }
    if (const auto *s = qobject_cast<const TSQLList *>(source)) {
        if (s == this)
            return;
        m_itemIndex = -1;
        copyItemsFrom(*s);
        m_modified = s->m_modified;
        m_fileName = s->m_fileName;
        m_checkFileDate = !m_fileName.isEmpty();
        m_fileDate = s->m_fileDate;
        m_tag = s->m_tag;
        return;
    }
    TCollection::Assign(source);
}

// Remembers the file together with its time stamp. A name without an existing file gets the date
// 0, and an empty name also ends the checking of the file date.
void TSQLList::SetFileName(const QString &value)
{
    if (value == m_fileName)
        return;
    m_fileName = value;
    m_fileDate = !value.isEmpty() && QFileInfo(value).isFile() ? GetFileLastWriteTime(value) : 0;
    m_checkFileDate = !value.isEmpty();
}

void TSQLList::SaveToStream(QIODevice &stream) const
{
    registerStreamClasses();
    TwzListWrapper wrapper;
    // The wrapper takes a list that is not const, although the list is only to be written here.
    wrapper.SetSQLList(const_cast<TSQLList *>(this));
    WriteComponent(stream, &wrapper);
}

void TSQLList::SaveToFile(const QString &fileName) const
{
    writeFileAtomically(fileName, [&](QIODevice &d) { SaveToStream(d); });
}

// Reads into a temporary wrapper and copies from it afterwards, so a failed read leaves the
// present items in place. The loading flag is cleared on both ways out.
void TSQLList::LoadFromStream(QIODevice &stream)
{
    registerStreamClasses();
    TwzListWrapper wrapper;
    m_loading = true;
    try {
        ReadComponent(stream, &wrapper);
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
    // The tag belongs to the place this list has in the program and not to the stream, so it is
    // carried across the assignment.
    const int tag = m_tag;
    Assign(wrapper.SQLList());
    m_tag = tag;
}

void TSQLList::LoadFromFile(const QString &fileName)
{
    ReadFromFile(fileName, [&](QIODevice &d) { LoadFromStream(d); });
}

TSQLListWrapper::TSQLListWrapper(TCollection *collection)
    : TCollectionItem(collection), m_list(new TSQLList(CollectionItemClass<TSQL>(), this))
{
    // Makes the list a child of this object, which deletes it; no destructor has to do so.
    m_list->setParent(this);
}

void TSQLListWrapper::Assign(const TPersistent *source)
{
    if (const auto *s = qobject_cast<const TSQLListWrapper *>(source)) {
        m_list->Assign(s->m_list);
        return;
    }
    TCollectionItem::Assign(source);
}

TSQLLists::TSQLLists(TCollectionItemClass itemClass, TPersistent *owner) : TCollection(std::move(itemClass), owner)
{
}

// Appends a copy of the list, and the given tag replaces the one copied from the source.
TSQLListWrapper *TSQLLists::Add(const TSQLList &list, int tag)
{
    TSQLListWrapper *w = Add();
    w->SQLList()->Assign(&list);
    w->SQLList()->SetTag(tag);
    return w;
}

void TSQLLists::Assign(const TPersistent *source)
{
    if (source == this)
        return;
    if (const auto *s = qobject_cast<const TSQLLists *>(source)) {
        BeginUpdate();
        Clear();
        for (int i = 0; i < s->Count(); ++i)
            Add(*s->GetItem(i)->SQLList(), s->GetItem(i)->SQLList()->Tag());
        EndUpdate();
        return;
    }
    if (const auto *legacy = qobject_cast<const TwzSQLLists *>(source)) {
        BeginUpdate();
        Clear();
        for (int i = 0; i < legacy->Count(); ++i) {
            const auto *lw = static_cast<const TwzSQLListWrapper *>(legacy->Items(i));
            TSQLList *list = Add()->SQLList();
            list->Assign(lw->SQLList());
            // Set after the assignment, so that the wrapper's file name and tag replace those the
            // inner list brought along.
            list->SetFileName(lw->FileName());
            list->SetTag(lw->Tag);
        }
        EndUpdate();
        return;
    }
    TCollection::Assign(source);
}

TwzListWrapper::TwzListWrapper(TComponent *owner)
    : TComponent(owner), m_list(new TSQLList(CollectionItemClass<TSQL>(), this))
{
    m_list->setParent(this);
}

// --- saved connections ----------------------------------------------------------

TDBConnectionInfo::TDBConnectionInfo(TCollection *collection)
    : TCollectionItem(collection), m_sqlLists(new TSQLLists(CollectionItemClass<TSQLListWrapper>(), this)),
      m_connectionAttrs(new TConnectionAttrs(CollectionItemClass<TConnectionAttr>(), this)),
      m_connectionObjects(std::make_unique<TDbConnectionObjects>())
{
    m_sqlLists->setParent(this);
    m_connectionAttrs->setParent(this);
    SetToDefaults();
}

TDBConnectionInfo::~TDBConnectionInfo() = default;

void TDBConnectionInfo::DefineProperties(TPropertyTable &table) const
{
    TCollectionItem::DefineProperties(table);
    table.SetDefault("LastAccessed", 0.0).SetDefault("Created", 0.0);
}

// Empties the entry and detaches it from its connection and transaction. The attribute set is left
// without any keys, so a template or an assignment has to follow before the entry describes a
// connection.
void TDBConnectionInfo::SetToDefaults()
{
    m_lastAccessed = 0;
    m_created = 0;
    m_connectionObjects->SetConnection(nullptr);
    m_connectionObjects->SetTrans(nullptr);
    m_connectionObjects->DBClientVersion = 0;
    m_connectionObjects->DBServerVersion = 0;
    m_childConnections.clear();
    m_connectionAttrs->Clear();
    m_sqlLists->Clear();
}

// Copies the description and the SQL lists, but shares the connection and transaction: both
// entries then refer to the same objects. Child connections are not taken over, as SetToDefaults
// has cleared them.
void TDBConnectionInfo::Assign(const TPersistent *source)
{
    if (const auto *s = qobject_cast<const TDBConnectionInfo *>(source)) {
        if (s == this)
            return;
        TCollection *owner = Collection();
        if (owner)
            owner->BeginUpdate();
        SetToDefaults();
        m_connectionAttrs->Assign(s->m_connectionAttrs);
        m_sqlLists->Assign(s->m_sqlLists);
        m_connectionObjects->SetConnection(s->m_connectionObjects->Connection());
        m_connectionObjects->SetTrans(s->m_connectionObjects->Trans());
        TempPassword = s->TempPassword;
        m_transactionSupport = s->m_transactionSupport;
        UseDDLTransactions = s->UseDDLTransactions;
        m_lastAccessed = s->m_lastAccessed;
        m_created = s->m_created;
        if (owner)
            owner->EndUpdate();
        return;
    }
    if (const auto *legacy = qobject_cast<const TwzDBInfo *>(source)) {
        assignFromLegacy(*legacy);
        return;
    }
    TCollectionItem::Assign(source);
}

// Converts an entry of the older list. The same name serves as the entry name and as the database,
// since the older class has a single field for both.
void TDBConnectionInfo::assignFromLegacy(const TwzDBInfo &legacy)
{
    SetToDefaults();
    m_sqlLists->Assign(legacy.SQLLists());
    m_connectionObjects->SetConnection(legacy.Ref);
    m_connectionObjects->SetTrans(nullptr);
    TConnectionAttrs &a = *m_connectionAttrs;
    a.SetParamValue(cprDbType, DBDrvToCode(legacy.DBDrv()));
    a.SetParamValue(cprDbEngine, DbEngineToName(legacy.BaseType()));
    a.SetParamValue(cprName, legacy.Name());
    // The kind is set before the database. If it says connection string, SetValue then recognises
    // the database value as one and moves its password out. A password stored separately is set
    // later and replaces it.
    a.SetParamValue(cprDbKind, DbKindToName(legacy.NameType()));
    if (!legacy.ConString().isEmpty())
        a.SetParamValue(cprConnectionString, legacy.ConString());
    a.SetParamValue(cprDatabase, legacy.Name());
    if (!legacy.UserID().isEmpty())
        a.SetParamValue(cprUserName, legacy.UserID());
    if (!legacy.Password().isEmpty())
        SetPassword(legacy.Password());
    TempPassword = legacy.TempPassword;
    m_transactionSupport = true;
    UseDDLTransactions = true;
    m_lastAccessed = 0;
    m_created = Now();
    // The older lists did not tell what came from a template.
    a.SetOrigin(coDocument);
}

// Called with the origin as it was stored. Besides setting it, this records that the stream had
// one, which LoadFromStream tests to find entries that must be treated as a document's.
void TDBConnectionInfo::SetStoredFromDocument(bool value)
{
    m_connectionAttrs->SetOrigin(value ? coDocument : coUserInput);
    m_originStored = true;
}

// Without transactions there can be none for DDL either, so that switch goes off as well. Turning
// support on again does not turn it back on.
void TDBConnectionInfo::SetTransactionSupport(bool value)
{
    m_transactionSupport = value;
    if (!value)
        UseDDLTransactions = false;
}

// Giving an entry a new name also marks it as permanent.
void TDBConnectionInfo::SetName(const QString &value)
{
    if (value == Name())
        return;
    m_connectionAttrs->SetParamValue(cprName, value);
    SetTemporary(false);
}

// Changes the user attribute and, for ADO, the user inside the connection string, so that the two
// agree. Other engines do not have their string rewritten.
void TDBConnectionInfo::SetUser_Name(const QString &value)
{
    if (value == User_Name())
        return;
    // The rewritten string first: a value it refuses changes nothing.
    const bool rewrite = DBInterface() == grwADO && m_connectionAttrs->AttrByParam(cprConnectionString);
    QString rewritten;
    if (rewrite)
        SetConnectionStringCredentials(ConnectionString(), value, QString(), rewritten, false, true);
    m_connectionAttrs->SetParamValue(cprUserName, value);
    if (rewrite)
        m_connectionAttrs->SetParamValue(cprConnectionString, rewritten);
}

void TDBConnectionInfo::SetPassword(const QString &value)
{
    if (value == Password())
        return;
    m_connectionAttrs->SetParamValue(cprPassword, value);
}

void TDBConnectionInfo::SetConnectionString(const QString &value)
{
    if (value == ConnectionString())
        return;
    // Both are read from the given text before it is stored, because SetValue removes the password
    // from the stored string. Quotes around them belong to the syntax of the string and are taken
    // off.
    const QString user = UnquoteDouble(UnquoteSingle(GetConnectionStringUserId(value)));
    const QString password = UnquoteDouble(UnquoteSingle(GetConnectionStringPassword(value)));
    m_connectionAttrs->SetParamValue(cprConnectionString, value);
    // The user and password of the new string replace the earlier ones, so those of the previous
    // connection do not remain with it.
    SetUser_Name(user);
    SetPassword(password);
}

bool TDBConnectionInfo::Temporary() const
{
    return m_connectionAttrs->GetParamValue(cprTemporary).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

void TDBConnectionInfo::SetTemporary(bool value)
{
    m_connectionAttrs->SetParamValue(cprTemporary, value ? QStringLiteral("True") : QStringLiteral("False"));
}

// True when the driver itself cannot write, whatever the attribute says, or when the attribute
// asks for it.
bool TDBConnectionInfo::ReadOnly() const
{
    return IsReadOnlyDrv(DBDriver()) || m_connectionAttrs->GetParamValue(cprReadOnly) == u"True";
}

TDBConnectionInfoList::TDBConnectionInfoList(TCollectionItemClass itemClass, TPersistent *owner)
    : TCollection(std::move(itemClass), owner)
{
}

// Empties the list and restores its settings: a limit of 60 entries that Add enforces, and no
// selected item.
void TDBConnectionInfoList::SetToDefaults()
{
    Clear();
    KeepMaxCount = true;
    m_itemIndex = -1;
    m_maxCount = 60;
    m_reserved1 = m_reserved2 = 0;
    m_reserved3 = m_reserved4 = 0;
    m_reserved5.clear();
    m_reserved6.clear();
}

void TDBConnectionInfoList::Assign(const TPersistent *source)
{
    if (source == this)
        return;
    if (const auto *s = qobject_cast<const TDBConnectionInfoList *>(source)) {
        BeginUpdate();
        SetToDefaults();
        KeepMaxCount = s->KeepMaxCount;
        m_maxCount = s->m_maxCount;
        m_reserved1 = s->m_reserved1;
        m_reserved2 = s->m_reserved2;
        m_reserved3 = s->m_reserved3;
        m_reserved4 = s->m_reserved4;
        m_reserved5 = s->m_reserved5;
        m_reserved6 = s->m_reserved6;
        // Entries are added without trim(), so the copy has as many as the source. The selection
        // is not copied and stays at -1.
        for (int i = 0; i < s->Count(); ++i)
            Add()->Assign(s->GetItem(i));
        EndUpdate();
        return;
    }
    if (const auto *legacy = qobject_cast<const TwzDBInfoList *>(source)) {
        assignFromLegacy(*legacy);
        return;
    }
    TCollection::Assign(source);
}

void TDBConnectionInfoList::assignFromLegacy(const TwzDBInfoList &legacy)
{
    BeginUpdate();
    SetToDefaults();
    m_maxCount = legacy.MaxCount();
    for (int i = 0; i < legacy.Count(); ++i) {
        const TwzDBInfo *entry = legacy.GetItem(i);
        // Names are compared without case, and the first entry of a name is kept. Later ones are
        // left out.
        if (IndexOfName(entry->Name()) >= 0)
            continue;
        Add()->Assign(entry);
    }
    EndUpdate();
}

// Removes entries from the front, where the oldest are, until the limit is met. With a limit of 60
// and 61 entries, the first one goes. Nothing is removed when KeepMaxCount is off.
void TDBConnectionInfoList::trim()
{
    if (!KeepMaxCount)
        return;
    while (Count() > m_maxCount)
        Delete(0);
}

// Fills a new entry from separate values: the template first, then what the caller gave.
void TDBConnectionInfoList::fillNew(TDBConnectionInfo *info, const QString &name, const QString &user,
                                    const QString &password, const QString &connectionString, TDBDrv drv, TDbKind kind,
                                    TDbEngine engine)
{
    TConnectionAttrs *attrs = info->ConnectionAttrs();
    attrs->Initialize(engine, drv, dntUnknown);
    attrs->SetParamValue(cprName, name);
    attrs->SetParamValue(cprDbKind, DbKindToName(kind));
    // The connection string goes first because it sets the user and password it contains. The
    // explicit arguments follow and win, even when they are empty.
    info->SetConnectionString(connectionString);
    info->SetUser_Name(user);
    info->SetPassword(password);
    info->TempPassword = password;
}

// Adds an entry at the end and replaces one of the same name, compared without case. A connection
// added again thus becomes the newest and is the last to be dropped.
TDBConnectionInfo *TDBConnectionInfoList::Add(const QString &AName, const QString &AUser_Name, const QString &APassword,
                                              const QString &AConnectionString, TDBDrv ADBDriver, TDbKind ADBKind,
                                              TDbEngine ADBInterface)
{
    for (int i = 0; i < Count(); ++i) {
        if (GetItem(i)->Name().compare(AName, Qt::CaseInsensitive) == 0) {
            Delete(i);
            break;
        }
    }
    TDBConnectionInfo *info = Add();
    // Trimmed while the new entry is the last one, so the oldest entries give way to it.
    trim();
    fillNew(info, AName, AUser_Name, APassword, AConnectionString, ADBDriver, ADBKind, ADBInterface);
    return info;
}

TDBConnectionInfo *TDBConnectionInfoList::Add(const TConnectionAttrs &AConnectionAttrs)
{
    QString name = AConnectionAttrs.GetParamValue(cprName);
    // An unnamed description gets a generated name such as Db001, which no entry has yet, so the
    // loop below removes nothing.
    if (name.isEmpty())
        name = GetUniqueDescr(ddUnknown, QString());
    for (int i = 0; i < Count(); ++i) {
        if (GetItem(i)->Name().compare(name, Qt::CaseInsensitive) == 0) {
            Delete(i);
            break;
        }
    }
    TDBConnectionInfo *info = Add();
    trim();
    info->SetConnectionAttrs(AConnectionAttrs);
    // Set after the attributes were copied, because they may have come without a name.
    info->ConnectionAttrs()->SetParamValue(cprName, name);
    info->TempPassword = info->Password();
    return info;
}

// Inserts at a position, where a negative index means the front. An index at or past the end goes
// to Add, with its replacing and trimming; an insertion inside the list does neither.
TDBConnectionInfo *TDBConnectionInfoList::Insert(int index, const QString &ADescription, const QString &AUser_Name,
                                                 const QString &APassword, const QString &AConnectionString,
                                                 TDBDrv ADBDriver, TDbKind ADBKind, TDbEngine ADBInterface)
{
    index = std::max(index, -1);
    if (index >= Count() || index < 0) {
        if (index >= Count())
            return Add(ADescription, AUser_Name, APassword, AConnectionString, ADBDriver, ADBKind, ADBInterface);
        index = 0;
    }
    TDBConnectionInfo *info = Insert(index);
    fillNew(info, ADescription, AUser_Name, APassword, AConnectionString, ADBDriver, ADBKind, ADBInterface);
    return info;
}

// Treats the index as the other overload does. The attributes are copied as they are, including an
// empty name.
TDBConnectionInfo *TDBConnectionInfoList::Insert(int index, const TConnectionAttrs &AConnectionAttrs)
{
    index = std::max(index, -1);
    if (index >= Count())
        return Add(AConnectionAttrs);
    TDBConnectionInfo *info = Insert(std::max(index, 0));
    info->SetConnectionAttrs(AConnectionAttrs);
    info->TempPassword = info->Password();
    return info;
}

QString TDBConnectionInfoList::GetBaseDescr(TDBDrv ADrv)
{
    return CapitalizeWords(DBDrvToCode(ADrv).toLower());
}

// Appends a number of at least three digits to the base and takes the first free one: with Db001
// and Db002 present the result is Db003. After 999 the number simply gets longer. The search ends
// because the list is finite.
QString TDBConnectionInfoList::GetUniqueDescr(TDBDrv ADrv, const QString &baseDescr) const
{
    QString base = baseDescr;
    if (base.isEmpty())
        base = ADrv == ddUnknown ? QStringLiteral("Db") : GetBaseDescr(ADrv);
    for (int n = 1;; ++n) {
        const QString name = base + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        if (IndexOfName(name) < 0)
            return name;
    }
}

void TDBConnectionInfoList::SwapItems(int index1, int index2)
{
    SwapCollectionItems(*this, index1, index2);
}

void TDBConnectionInfoList::MoveItem(int index1, int index2)
{
    MoveCollectionItem(*this, index1, index2);
}

// Keeps the selection within the list. An empty list has the range -1 to -1, so the result is -1.
void TDBConnectionInfoList::SetItemIndex(int value)
{
    m_itemIndex = std::clamp(value, -1, Count() - 1);
}

// Keeps the limit between 4 and 254 and applies it at once, whether KeepMaxCount is set or not.
// Surplus entries are cut from the end here, while trim() takes them from the front.
void TDBConnectionInfoList::SetMaxCount(int value)
{
    value = std::clamp(value, 4, 254);
    if (value == m_maxCount)
        return;
    m_maxCount = value;
    while (Count() > m_maxCount)
        Delete(Count() - 1);
    // The selected entry may have been among those cut, so the selection moves to the last one
    // left.
    if (m_itemIndex > Count() - 1)
        m_itemIndex = Count() - 1;
}

// Writes the list with the passwords in temporary pass keys. The keys must exist before the
// component is written and must be gone afterwards.
void TDBConnectionInfoList::SaveToStream(QIODevice &stream)
{
    registerStreamClasses();
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->ConnectionAttrs()->PreparePasswordForSerializing();
    // Needed on both ways out: after a failed write the lists in memory would otherwise keep the
    // pass keys and show them as ordinary attributes.
    const auto unprepare = [this] {
        for (int i = 0; i < Count(); ++i)
            GetItem(i)->ConnectionAttrs()->UnPreparePasswordForSerializing();
    };
    try {
        TDBConnectionListWrapper wrapper;
        wrapper.SetDBConnectionInfoList(this);
        WriteComponent(stream, &wrapper);
    } catch (...) {
        unprepare();
        throw;
    }
    unprepare();
}

void TDBConnectionInfoList::SaveToFile(const QString &fileName)
{
    writeFileAtomically(fileName, [&](QIODevice &d) { SaveToStream(d); });
}

// Reads the entries, restores their passwords and brings each description up to the current
// template. A stream that cannot be read throws before the present list is touched.
void TDBConnectionInfoList::LoadFromStream(QIODevice &stream)
{
    registerStreamClasses();
    TDBConnectionListWrapper wrapper;
    ReadComponent(stream, &wrapper);
    // A list written before entries carried their origin cannot tell what a
    // template registered: every entry is checked as a document's.
    const TDBConnectionInfoList &read = *wrapper.DBConnectionInfoList();
    for (int i = 0; i < read.Count(); ++i)
        if (!read.GetItem(i)->OriginStored())
            read.GetItem(i)->ConnectionAttrs()->SetOrigin(coDocument);
    Assign(&read);
    TStringList stored;
    for (int i = 0; i < Count(); ++i) {
        TDBConnectionInfo *info = GetItem(i);
        TConnectionAttrs *attrs = info->ConnectionAttrs();
        // Opened against the values as they were written, before the
        // template below fills in what was left empty.
        attrs->PreparePasswordAfterDeSerializing();
        attrs->DeleteParam(cprPassKey);
        if (attrs->DBInterface() != grwUnknown && attrs->DBDriver() != ddUnknown) {
            // Bring the description to the current template: stored values
            // win, the template's flags and new keys come back.
            TConnectionAttrs fresh;
            // A set without a known engine and driver has no template to go by and keeps the
            // attributes it was read with.
            fresh.Initialize(attrs->DBInterface(), attrs->DBDriver(), dntUnknown);
            // Attributes written empty came back without a key and are not exported, so the
            // template's value stands for them. Keys the template does not know are still carried
            // over, since FillValuesFromList is told to create them.
            attrs->ExportToList(stored, false);
            fresh.FillValuesFromList(stored, true, true);
            fresh.SetOrigin(attrs->Origin());
            // The exported text has no value for a password that is held or sealed for another
            // key. Taking the stored form with its state keeps it for the next save.
            fresh.TakePasswordFrom(*attrs);
            attrs->Assign(&fresh);
        }
        // Empty as long as the password is on hold; ReleasePasswordHolds fills it in later.
        info->TempPassword = attrs->Password();
    }
}

void TDBConnectionInfoList::MarkAllFromDocument()
{
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->ConnectionAttrs()->SetOrigin(coDocument);
}

// Releases the held passwords of the whole list. A temporary password that is already set is kept,
// as it may differ from the stored one.
void TDBConnectionInfoList::ReleasePasswordHolds()
{
    for (int i = 0; i < Count(); ++i) {
        TDBConnectionInfo *info = GetItem(i);
        info->ConnectionAttrs()->ReleasePasswordHold();
        if (info->TempPassword.isEmpty())
            info->TempPassword = info->Password();
    }
}

void TDBConnectionInfoList::LoadFromFile(const QString &fileName)
{
    ReadFromFile(fileName, [&](QIODevice &d) { LoadFromStream(d); });
}

// Searches from the end, so the newest of several entries with one name is found. Case is ignored,
// and -1 means that there is none.
int TDBConnectionInfoList::IndexOfName(const QString &name) const
{
    for (int i = Count() - 1; i >= 0; --i) {
        if (GetItem(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TDBConnectionInfoList::ClearPasswords()
{
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->SetPassword(QString());
}

// Each name carries its index in this list as its object, so an entry can be found from a reversed
// or re-sorted display. With three entries in descending order the objects are 2, 1, 0. The
// indexes hold until the list changes.
void TDBConnectionInfoList::GetAliasList(TStrings &list, bool isDescending) const
{
    list.Clear();
    for (int n = 0; n < Count(); ++n) {
        const int i = isDescending ? Count() - 1 - n : n;
        list.AddObject(GetItem(i)->Name(), reinterpret_cast<void *>(quintptr(i)));
    }
}

namespace {

// Skips empty values and those already listed, which makes the lists below usable as choices.
void addOnce(TStrings &list, const QString &value)
{
    if (!value.isEmpty() && list.IndexOf(value) < 0)
        list.Add(value);
}

} // namespace

void TDBConnectionInfoList::GetParamList(TConnectionParameter parameter, TStrings &list) const
{
    list.Clear();
    for (int i = 0; i < Count(); ++i)
        addOnce(list, GetItem(i)->ConnectionAttrs()->GetParamValue(parameter));
}

void TDBConnectionInfoList::GetParamList(TDBDrv dbDriver, TConnectionParameter parameter, TStrings &list) const
{
    list.Clear();
    for (int i = 0; i < Count(); ++i) {
        if (GetItem(i)->DBDriver() == dbDriver)
            addOnce(list, GetItem(i)->ConnectionAttrs()->GetParamValue(parameter));
    }
}

void TDBConnectionInfoList::GetFolderList(TStrings &list) const
{
    list.Clear();
    for (int i = 0; i < Count(); ++i) {
        if (GetItem(i)->DBKind() == dntFolder)
            addOnce(list, GetItem(i)->DBName());
    }
}

// The mask is compared with the file name alone, so the folder cannot match by accident, and an
// empty mask accepts each file. With append set, earlier entries stay and are not repeated.
void TDBConnectionInfoList::GetFileList(const QString &fileMask, bool append, TStrings &list) const
{
    if (!append)
        list.Clear();
    for (int i = 0; i < Count(); ++i) {
        const TDBConnectionInfo *info = GetItem(i);
        if (info->DBKind() != dntFile)
            continue;
        const QString db = info->DBName();
        if (fileMask.isEmpty() || MatchesWildcard(QFileInfo(db).fileName(), fileMask))
            addOnce(list, db);
    }
}

void TDBConnectionInfoList::GetFileList(TDBDrv dbDriver, TStrings &list) const
{
    list.Clear();
    for (int i = 0; i < Count(); ++i) {
        if (GetItem(i)->DBKind() == dntFile && GetItem(i)->DBDriver() == dbDriver)
            addOnce(list, GetItem(i)->DBName());
    }
}

void TDBConnectionInfoList::GetFileList(TDbEngine dbe, TStrings &list) const
{
    list.Clear();
    for (int i = 0; i < Count(); ++i) {
        if (GetItem(i)->DBKind() == dntFile && GetItem(i)->DBInterface() == dbe)
            addOnce(list, GetItem(i)->DBName());
    }
}

namespace {

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Ends an extension found inside a longer text, as the tests of formatMatches need.
bool isSeparatorChar(QChar c)
{
    return !c.isLetterOrNumber();
}

// One test of a given specific format F against an ADO entry.
bool formatMatches(const QString &R, const QString &F, TDBDrv G, TDBDrv E, const QString &D)
{
    if (R == F || G == E)
        return true;
    if (G == ddBdeStd && DBDrvFromCode(R) == E)
        return true;
    if (F.isEmpty() && !D.isEmpty() && QFileInfo(D).isFile())
        return true;
    if (F.startsWith(QLatin1Char('.'))) {
        const QString r = R.toLower();
        const QString f = F.toLower();
        // Looks for the extension as a whole word. With .xls sought, text containing .xlsx fails,
        // since the x after it is a letter, while .xls followed by a bracket or the end matches.
        // The search goes on behind a failed hit, as a later one may do.
        for (qsizetype at = r.indexOf(f); at >= 0; at = r.indexOf(f, at + 1)) {
            const qsizetype end = at + f.size();
            if (end == r.size() || isSeparatorChar(r.at(end)))
                return true;
        }
    }
    const QString f = F.toLower();
    const QString r = R.toLower();
    // Both sides must name the same family: the sought format by its extension or its leading
    // name, the entry anywhere in its driver text.
    if ((f == u".db" || f.startsWith(QLatin1String("paradox"))) && r.contains(QLatin1String("paradox")))
        return true;
    if ((f == u".dbf" || f.startsWith(QLatin1String("dbase"))) && r.contains(QLatin1String("dbase")))
        return true;
    if ((f == u".txt" || f.startsWith(QLatin1String("text"))) && r.contains(QLatin1String("text")))
        return true;
    for (const char *ext : {"wk1", "wk3", "wk4", "wj2", "wj3"}) {
        const QString e = QString::fromLatin1(ext);
        // The two last characters tell the versions apart: wk1 leaves k1, so a text like Lotus WK1
        // matches an entry of the same version but not one for WK3.
        const QString tail = e.mid(1);
        const bool givenLotus = F == QLatin1Char('.') + e
                                || (f.startsWith(QLatin1String("lotus")) && f.mid(1).contains(tail));
        const bool entryLotus = r.startsWith(QLatin1String("lotus")) && r.mid(1).contains(tail);
        if (givenLotus && entryLotus)
            return true;
    }
    return false;
}

} // namespace

// Finds the entry for a description. The loose check is content with an equal name or the same
// place; the strict check compares the attributes of both sides. Without a match dbInfo is null
// and the index -1, but connectionRef keeps what the caller put in.
void TDBConnectionInfoList::FindByAttrs(const TConnectionAttrs &attrs, bool strictCheck, bool checkName,
                                        TDBConnectionInfo *&dbInfo, int &dbInfoListIndex, QObject *&connectionRef) const
{
    const QString name = attrs.GetParamValue(cprName);
    const TDbEngine engine = attrs.DBInterface();
    const TDBDrv drv = attrs.DBDriver();
    const QString database = attrs.DBName();
    const QString user = attrs.User_Name();
    const QString temporary = attrs.GetParamValue(cprTemporary);
    QString format = attrs.GetParamValue(cprSpecificFormat);
    // These extensions all stand for text files, which the entries name as text, so they are
    // replaced before the formats are compared.
    if (engine == grwADO
        && (sameText(format, QStringLiteral(".csv")) || sameText(format, QStringLiteral(".tab"))
            || sameText(format, QStringLiteral(".asc"))))
        format = QStringLiteral(".txt");

    dbInfo = nullptr;
    dbInfoListIndex = -1;

    const TDbKind kind = DbKindFromName(attrs.GetParamValue(cprDbKind));
    // Read from the attribute itself, because GetParamValue removes the tag that adoFormatMatches
    // tests for.
    const QString rawDatabase = attrs.AttrByParam(cprDatabase) ? attrs.AttrByParam(cprDatabase)->Value() : QString();
    const auto adoFormatMatches = [&](const TDBConnectionInfo *e) {
        const QString R = e->DBDriverString();
        const TDBDrv E = e->DBDriver();
        QString F = format;
        if (formatMatches(R, F, drv, E, database))
            return true;
        // The driver a connection string or a data source names stands in
        // for a missing format.
        if (!R.isEmpty() && F.isEmpty()
            && (rawDatabase.startsWith(QLatin1String("<constr>"), Qt::CaseInsensitive) || kind == dntConString)) {
            F = GetConnectionStringDriverName(database);
            if (formatMatches(R, F, drv, E, database))
                return true;
        }
        if (!R.isEmpty() && F.isEmpty() && !database.isEmpty() && ODBCDataSourceExists(database)) {
            F = GetODBCDataSourceDriver(database);
            if (formatMatches(R, F, drv, E, database))
                return true;
        }
        // An empty format would match every provider nothing is known of.
        return !F.isEmpty() && GetDbDriverFromProvider(R) == GetDbDriverFromProvider(F);
    };
    const auto looseMatch = [&](const TDBConnectionInfo *e) {
        const TConnectionAttrs &ea = *e->ConnectionAttrs();
        // An equal name settles it, even if engine, server or database differ. With checkName set,
        // a different name settles it the other way.
        if (!name.isEmpty() && sameText(name, e->Name()))
            return true;
        if (!name.isEmpty() && checkName)
            return false;
        // A document's entry lends its name to no description that has
        // one of its own, whatever place they share.
        if (!name.isEmpty() && e->FromDocument())
            return false;
        if (e->DBInterface() != engine)
            return false;
        if (engine != grwADO) {
            if (e->DBDriver() != drv)
                return false;
        } else if (!adoFormatMatches(e)) {
            return false;
        }
        // A description without a user matches entries of any user.
        if (!user.isEmpty() && !sameText(e->User_Name(), user))
            return false;
        const QString entryTemporary = ea.GetParamValue(cprTemporary);
        // A temporary and a permanent entry do not match each other, unless the entry has the
        // alternative name of the description. If either side leaves the flag empty, it is not
        // compared.
        if (!temporary.isEmpty() && !entryTemporary.isEmpty() && !sameText(temporary, entryTemporary)
            && !sameText(e->Name(), attrs.GetParamValue(cprNameAlt)))
            return false;
        // A missing server or port reads as empty and equals another missing one, so local
        // databases match without them.
        if (!sameText(ea.GetParamValue(cprServer), attrs.GetParamValue(cprServer))
            || !sameText(ea.GetParamValue(cprPort), attrs.GetParamValue(cprPort)))
            return false;
        return sameText(e->DBName(), database);
    };

    // Parameters that compared equal with a non-empty value during the search.
    QList<TConnectionParameter> equalSeen;
    const bool givenHasName = attrs.AttrByParam(cprName) != nullptr;
    // These keys do not tell where a connection leads, so differences in them do not prevent a
    // strict match.
    const auto skipped = [](TConnectionParameter p) {
        return p == cprUnknown || p == cprApplication || p == cprPassword || p == cprPassKey;
    };
    const auto storedOf = [](const TConnectionAttrs &a, TConnectionParameter p) {
        const TConnectionAttr *attr = a.AttrByParam(p);
        return attr ? attr->StoredValue() : QString();
    };
    const auto strictMatch = [&](const TDBConnectionInfo *e) {
        const TConnectionAttrs &ea = *e->ConnectionAttrs();
        const auto differs = [&](TConnectionParameter p, const QString &v1, const QString &v2) {
            // Connection strings are compared exactly, other values without case.
            const bool equal = p == cprConnectionString ? v1 == v2 : sameText(v1, v2);
            if (equal) {
                if (!v1.isEmpty() && !equalSeen.contains(p))
                    equalSeen.append(p);
                return false;
            }
            if (p != cprConnectionString)
                return true;
            const auto agreed = [&](TConnectionParameter q, bool fallback) {
                return equalSeen.contains(q) || fallback;
            };
            // A connection string given on one side alone may be passed over. Engine and type must
            // already have compared equal, which works because templates list them near the top,
            // and user, database and kind must agree. Two different strings that are both present
            // are not forgiven.
            const bool forgiven = equalSeen.contains(cprDbEngine) && equalSeen.contains(cprDbType)
                                  && agreed(cprUserName, ea.User_Name() == attrs.User_Name())
                                  && agreed(cprDatabase, ea.DBName() == attrs.DBName())
                                  && agreed(cprDbKind, ea.DBKind() == attrs.DBKind()) && (v1.isEmpty() || v2.isEmpty());
            return !forgiven;
        };
        // The entry's attributes are checked against the description first, then the other way
        // round. The second pass finds attributes the entry does not have, and an empty one equals
        // a missing one in both.
        for (int i = 0; i < ea.Count(); ++i) {
            const TConnectionParameter p = ea.GetItem(i)->Parameter();
            if (skipped(p))
                continue;
            if (differs(p, ea.GetItem(i)->StoredValue(), storedOf(attrs, p))) {
                // A differing name is tolerated when names are not to be checked or the
                // description has no name attribute at all.
                if (p == cprName && (!checkName || !givenHasName))
                    continue;
                return false;
            }
        }
        for (int i = 0; i < attrs.Count(); ++i) {
            const TConnectionParameter p = attrs.GetItem(i)->Parameter();
            if (skipped(p))
                continue;
            if (differs(p, attrs.GetItem(i)->StoredValue(), storedOf(ea, p))) {
                if (p == cprName && !checkName)
                    continue;
                return false;
            }
        }
        return true;
    };

    // Starts at the end, so the most recently added of several matching entries is returned.
    for (int i = Count() - 1; i >= 0; --i) {
        const TDBConnectionInfo *e = GetItem(i);
        if (strictCheck ? strictMatch(e) : looseMatch(e)) {
            dbInfo = const_cast<TDBConnectionInfo *>(e);
            dbInfoListIndex = i;
            connectionRef = e->ConnectionObjects()->Connection();
            return;
        }
    }
}

TDBConnectionListWrapper::TDBConnectionListWrapper(TComponent *owner)
    : TComponent(owner), m_list(new TDBConnectionInfoList(CollectionItemClass<TDBConnectionInfo>(), this))
{
    m_list->setParent(this);
}

} // namespace tabulix
