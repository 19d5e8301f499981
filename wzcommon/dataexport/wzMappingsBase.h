#pragma once

// What field-mapping and table-mapping sets share: the change mark with its
// event, the settings of their saved text forms, and structural changes that
// mark the set modified.

#include "platform/classes/Collection.h"
#include "platform/rtl/Exceptions.h"

#include <QString>

#include <functional>

class QIODevice;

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

    // The text forms. SetTextStr replaces every item by those read from a
    // text in the line or the XML form (found from the text itself); on a
    // failure the items read before it stay.
    virtual void SetTextStr(const QString &Value) = 0;
    // Reads one line of the line form and appends its item; the counting
    // form first adds 1 to LineIndex, which its errors report. Empty lines
    // and ";" comments add nothing.
    void AddAsString(const QString &S);
    void AddAsString(const QString &S, int &LineIndex);
    // Reads from the stream's position to its end: a byte-order mark chooses
    // the encoding, else the given one (the set's own when none is passed,
    // ANSI for a null one). Environment variables in the text are expanded
    // unless IS_KORVANE_ACTION is "Y".
    void LoadFromStream(QIODevice &Stream);
    void LoadFromStream(QIODevice &Stream, const TEncoding *Encoding);
    // Also keeps the file's name; both clear Modified.
    void LoadFromFile(const QString &FileName);
    void LoadFromFile(const QString &FileName, const TEncoding *Encoding);
    // The form Style asks for, in the set's encoding unless one is given,
    // after a byte-order mark when IncludeBOM is set. A file is replaced
    // only once the whole text is written.
    void SaveToStream(QIODevice &Stream) const;
    void SaveToStream(QIODevice &Stream, const TEncoding *Encoding) const;
    void SaveToFile(const QString &FileName);
    void SaveToFile(const QString &FileName, const TEncoding *Encoding);

protected:
    // The text SaveToStream writes, its declaration naming Encoding.
    virtual QString SavedText(const TEncoding *Encoding) const = 0;
    // Checks a loaded set as a whole (after SetTextStr, before the file's
    // name is kept).
    virtual void CheckLoadedText() {}
    // What a set brings up to date once a file is read.
    virtual void AfterLoadFromFile() {}
    // Reads the line form, line by line through the counting AddAsString.
    void ReadLines(const QString &Text);
    void AddLine(const QString &S, int LineIndex);
    // One trimmed line of the names syntax ("source=target") or of the tag
    // syntax (values between name tags).
    virtual void AddNamesLine(const QString &S, int LineIndex) = 0;
    virtual void AddTaggedLine(const QString &S, int LineIndex) = 0;
    // "MapErr-00001: Invalid mapping in line %d." (with the detail on a line
    // of its own), or "MapErr-00002: Invalid mapping." when the counter is
    // not above 0.
    [[noreturn]] static void RaiseInvalidLine(int LineIndex, const QString &Detail = QString());
    // Runs fill between BeginUpdate and EndUpdate after removing every item.
    void ReplaceItems(const std::function<void()> &fill);
    // The software lines of the XML form.
    QString SoftwareLines(const QString &Prefix) const;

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

// The name an XML declaration gives an encoding: the Unicode forms and ASCII
// by their names, the 8-bit ANSI pages as "windows-" and the page number.
QString XmlEncodingName(const TEncoding *Encoding);

// Letter case ignored, as the mapping look-ups compare names.
bool SameMappingName(const QString &a, const QString &b);

} // namespace tabulix
