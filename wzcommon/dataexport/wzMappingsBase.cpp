/*
 * Keeps the state that field and table mapping sets have in common and copies it from one set to
 * another. Clear, Delete and AddItem change the items first and call SetModified afterwards, so an
 * OnChange handler sees the finished change. The bulk routines work between BeginUpdate and
 * EndUpdate and close the update on a failure too, before the exception goes on. The encoding's
 * name and its object are replaced together, so the two stay in step.
 */
#include "wzcommon/dataexport/wzMappingsBase.h"

#include "platform/rtl/StringList.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzcommon/foundation/wzTypes.h"

namespace tabulix {

bool SameMappingName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

TMappingsCollection::TMappingsCollection(TCollectionItemClass itemClass, TPersistent *owner)
    : TCollection(std::move(itemClass), owner)
{
    // The class initializers leave the encoding name empty and its object null; this call gives
    // both their values.
    ResetSettings();
}

TMappingsCollection::~TMappingsCollection() = default;

void TMappingsCollection::ResetSettings()
{
    FStyle = mpXML;
    FIncludeBOM = true;
    FIncludeXMLDocHeader = true;
    FEncodingName = QStringLiteral("UTF-8");
    FEncoding = EncodingFromName(FEncodingName);
    FFileName.clear();
    FSaveToFileOffset = 0;
    // Written straight to the field, so a reset fires no OnChange.
    FModified = false;
    FNeedUpdateGUI = false;
    FSerializeSoftwareDetails = false;
    FSoftware.clear();
    FSoftwareVersion.clear();
}

void TMappingsCollection::RaiseInvalidPosition(int position)
{
    if (position >= 0)
        throw EMappingError(QStringLiteral("MapErr-00006: Invalid mapping in position %1.").arg(position + 1));
}

void TMappingsCollection::SetModified(bool value)
{
    // Without this test every added item would fire OnChange again on a set that is already
    // modified.
    if (value == FModified)
        return;
    FModified = value;
    if (OnChange)
        OnChange(this);
}

void TMappingsCollection::SetEncoding(const QString &value)
{
    QString name = value;
    // The call may respell name, so the comparison has to follow it: "utf8" on a set that holds
    // "UTF-8" changes nothing.
    const TEncoding *encoding = EncodingFromName(name);
    if (name == FEncodingName)
        return;
    FEncodingName = name;
    FEncoding = encoding;
    SetModified(true);
}

void TMappingsCollection::Clear()
{
    TCollection::Clear();
    SetModified(true);
}

void TMappingsCollection::Delete(int Index)
{
    TCollection::Delete(Index);
    SetModified(true);
}

TCollectionItem *TMappingsCollection::AddItem()
{
    TCollectionItem *item = TCollection::Add();
    SetModified(true);
    return item;
}

void TMappingsCollection::AssignSettings(const TMappingsCollection &source)
{
    FSoftware = source.FSoftware;
    FSoftwareVersion = source.FSoftwareVersion;
    FSerializeSoftwareDetails = source.FSerializeSoftwareDetails;
    FStyle = source.FStyle;
    FIncludeBOM = source.FIncludeBOM;
    FIncludeXMLDocHeader = source.FIncludeXMLDocHeader;
    // This writer can mark the set modified, which AssignFrom overwrites at its end.
    SetEncoding(source.FEncodingName);
    FFileName = source.FFileName;
    FNeedUpdateGUI = source.FNeedUpdateGUI;
}

bool TMappingsCollection::SameSettings(const TMappingsCollection &o) const
{
    return FSoftware == o.FSoftware && FSoftwareVersion == o.FSoftwareVersion
           && FSerializeSoftwareDetails == o.FSerializeSoftwareDetails && FStyle == o.FStyle
           && FIncludeBOM == o.FIncludeBOM && FIncludeXMLDocHeader == o.FIncludeXMLDocHeader
           && FEncodingName == o.FEncodingName && FFileName == o.FFileName && FNeedUpdateGUI == o.FNeedUpdateGUI;
}

void TMappingsCollection::AssignFrom(const TMappingsCollection &source, const std::function<void()> &assignOwn)
{
    BeginUpdate();
    try {
        Clear();
        for (int i = 0; i < source.Count(); ++i)
            AddItem()->Assign(source.Items(i));
        AssignSettings(source);
        assignOwn();
        // Comes last because Clear, AddItem and SetEncoding mark the set modified; a mark copied
        // earlier would be lost.
        FModified = source.FModified;
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TMappingsCollection::AssignNameValueLines(
    const TStrings &lines, const std::function<void(TCollectionItem *, const QString &, const QString &)> &fill)
{
    BeginUpdate();
    try {
        // Clear has marked the set modified, so the plain TCollection::Add below needs no mark of
        // its own.
        Clear();
        for (qsizetype i = 0; i < lines.Count(); ++i) {
            const QString line = lines.Strings(i);
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // Stored directly: no item writer runs.
            TCollectionItem *item = TCollection::Add();
            if (eq < 0)
                fill(item, line, QString());
            else
                fill(item, line.left(eq), ValueAfterEquals(line));
        }
        FStyle = mpNames;
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

} // namespace tabulix
