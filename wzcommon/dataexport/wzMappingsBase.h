#pragma once

// What field-mapping and table-mapping sets share: the change mark with its
// event, the settings of their saved text forms, and structural changes that
// mark the set modified.

#include "platform/classes/Collection.h"
#include "platform/rtl/Exceptions.h"

#include <QString>

#include <functional>

namespace tabulix {

class TEncoding;
class TStrings;

// A mapping set that breaks its rules ("MapErr-..." texts).
class EMappingError : public Exception {
public:
    using Exception::Exception;
};

// The text form a mapping set writes.
enum TMappingsStyle { mpNames, mpExtended, mpXML };

using TMappingsChangeEvent = std::function<void(QObject *Sender)>;

class TMappingsCollection : public TCollection {
    Q_OBJECT
public:
    TMappingsCollection(TCollectionItemClass itemClass, TPersistent *owner);
    ~TMappingsCollection() override;

    // Removes every item, then marks the set modified.
    void Clear();
    // Removes one item (the list-index error outside the set), then marks
    // the set modified.
    void Delete(int Index);

    bool Modified() const { return FModified; }
    // A change fires OnChange with the set as sender.
    void SetModified(bool value);
    bool NeedUpdateGUI() const { return FNeedUpdateGUI; }
    void SetNeedUpdateGUI(bool value) { FNeedUpdateGUI = value; }
    TMappingsStyle Style() const { return FStyle; }
    QString Encoding() const { return FEncodingName; }
    // Known names are stored in their usual spelling ("utf8" as "UTF-8");
    // a change marks the set modified.
    void SetEncoding(const QString &value);
    const TEncoding *EncodingObject() const { return FEncoding; }
    bool IncludeBOM() const { return FIncludeBOM; }
    void SetIncludeBOM(bool value) { FIncludeBOM = value; }
    bool IncludeXMLDocHeader() const { return FIncludeXMLDocHeader; }
    void SetIncludeXMLDocHeader(bool value) { FIncludeXMLDocHeader = value; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &value) { FFileName = value; }
    QString Software() const { return FSoftware; }
    void SetSoftware(const QString &value) { FSoftware = value; }
    QString SoftwareVersion() const { return FSoftwareVersion; }
    void SetSoftwareVersion(const QString &value) { FSoftwareVersion = value; }
    bool SerializeSoftwareDetails() const { return FSerializeSoftwareDetails; }
    void SetSerializeSoftwareDetails(bool value) { FSerializeSoftwareDetails = value; }
    // Blanks in front of every line of the XML form.
    qint16 SaveToFileOffset() const { return FSaveToFileOffset; }

    TMappingsChangeEvent OnChange;

protected:
    // A new item at the end; marks the set modified.
    TCollectionItem *AddItem();
    void SetStyle(TMappingsStyle value) { FStyle = value; }
    // "MapErr-00006: Invalid mapping in position %d." for a position from
    // 0 (reported from 1); nothing for -1.
    static void RaiseInvalidPosition(int position);
    void SetSaveToFileOffset(qint16 value) { FSaveToFileOffset = value; }
    // The shared part of SetToDefaults.
    void ResetSettings();
    // The shared settings of another set; Modified is left to the caller.
    void AssignSettings(const TMappingsCollection &source);
    bool SameSettings(const TMappingsCollection &other) const;
    // Replaces the items by copies of the source's, takes the shared
    // settings, then those of the subclass (assignOwn), and finally the
    // source's modified mark without firing OnChange.
    void AssignFrom(const TMappingsCollection &source, const std::function<void()> &assignOwn);
    // Replaces the items by one per line of `lines`: `fill` gets the new
    // item, the name (the whole line without "=") and the text after the
    // first "=". The style becomes mpNames.
    void AssignNameValueLines(const TStrings &lines,
                              const std::function<void(TCollectionItem *, const QString &, const QString &)> &fill);
private:
    bool FModified = false;
    bool FNeedUpdateGUI = false;
    TMappingsStyle FStyle = mpXML;
    QString FEncodingName;
    const TEncoding *FEncoding = nullptr;
    bool FIncludeBOM = true;
    bool FIncludeXMLDocHeader = true;
    QString FFileName;
    QString FSoftware;
    QString FSoftwareVersion;
    bool FSerializeSoftwareDetails = false;
    qint16 FSaveToFileOffset = 0;
};

// Letter case ignored, as the mapping look-ups compare names.
bool SameMappingName(const QString &a, const QString &b);

} // namespace tabulix
