#pragma once

// Field mappings of the data export engine: which source field (or export
// expression) feeds which target column, with everything the target needs to
// know about that column, and the ordered set of them an exporter or a table
// mapping holds.

#include "platform/data/FieldType.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataexport/wzMappingsBase.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QString>

class QTextStream;

namespace tabulix {

class TFieldMappings;
class TTableMapping;

// True for a source name or target file name that is an export expression
// rather than a name: it begins with "vez_expr", letter case ignored.
bool IsExportExpression(const QString &text);

class TFieldMapping : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString SrcFieldName READ SrcFieldName WRITE SetSrcFieldName)
    Q_PROPERTY(tabulix::TFieldType SrcFieldType READ SrcFieldType WRITE SetSrcFieldType)
    Q_PROPERTY(int SrcFieldSize READ SrcFieldSize WRITE SetSrcFieldSize)
    Q_PROPERTY(int SrcFieldPrecision READ SrcFieldPrecision WRITE SetSrcFieldPrecision)
    Q_PROPERTY(bool TrimSourceData READ TrimSourceData WRITE SetTrimSourceData)
    Q_PROPERTY(bool IsTrgAutoInc READ IsTrgAutoInc)
    Q_PROPERTY(QString TrgFieldName READ TrgFieldName WRITE SetTrgFieldName)
    Q_PROPERTY(tabulix::TFieldType TrgFieldType READ TrgFieldType WRITE SetTrgFieldType)
    Q_PROPERTY(QString TrgFieldSQLType READ TrgFieldSQLType WRITE SetTrgFieldSQLType)
    Q_PROPERTY(int TrgFieldSize READ TrgFieldSize WRITE SetTrgFieldSize)
    Q_PROPERTY(int TrgFieldScale READ TrgFieldScale WRITE SetTrgFieldScale)
    Q_PROPERTY(bool TrgFieldNotNull READ TrgFieldNotNull WRITE SetTrgFieldNotNull)
    Q_PROPERTY(QString TrgFieldComputed READ TrgFieldComputed WRITE SetTrgFieldComputed)
    Q_PROPERTY(QString TrgFieldCharset READ TrgFieldCharset WRITE SetTrgFieldCharset)
    Q_PROPERTY(QString TrgFieldCollation READ TrgFieldCollation WRITE SetTrgFieldCollation)
    Q_PROPERTY(QString TrgFieldIdentityType READ TrgFieldIdentityType WRITE SetTrgFieldIdentityType)
    Q_PROPERTY(QString TrgFieldIdentityParams READ TrgFieldIdentityParams WRITE SetTrgFieldIdentityParams)
    Q_PROPERTY(bool TrgFieldComputedStored READ TrgFieldComputedStored WRITE SetTrgFieldComputedStored)
    Q_PROPERTY(bool TrgPrimaryKey READ TrgPrimaryKey WRITE SetTrgPrimaryKey)
    Q_PROPERTY(QString TrgFieldDefaultValue READ TrgFieldDefaultValue WRITE SetTrgFieldDefaultValue)
    Q_PROPERTY(QString TrgFieldDescription READ TrgFieldDescription WRITE SetTrgFieldDescription)
    // Streams keep the stored text only: a built column text depends on
    // the target chosen at the time and must not be frozen into saved options.
    Q_PROPERTY(QString TrgSQLSpecification READ StoredTrgSQLSpecification WRITE SetTrgSQLSpecification)
    Q_PROPERTY(QString TrgFileName READ TrgFileName WRITE SetTrgFileName)
    Q_PROPERTY(QString TrgTotalsExpression READ TrgTotalsExpression WRITE SetTrgTotalsExpression)
    Q_PROPERTY(bool SrcIsExpression READ SrcIsExpression)
    Q_PROPERTY(bool TrgFileIsExpression READ TrgFileIsExpression)
public:
    explicit TFieldMapping(TCollection *collection = nullptr);

    // From another mapping: everything but TrimSourceData, the expression
    // flags and the stored column text included.
    void Assign(const TPersistent *source) override;
    // Every stored property but TrimSourceData, strings compared exactly.
    bool IsEqualTo(const TFieldMapping *AFieldMapping) const;
    void DefineProperties(TPropertyTable &table) const override;

    QString SrcFieldName() const { return FSrcFieldName; }
    TFieldType SrcFieldType() const { return FSrcFieldType; }
    int SrcFieldSize() const { return FSrcFieldSize; }
    int SrcFieldPrecision() const { return FSrcFieldPrecision; }
    bool TrimSourceData() const { return FTrimSourceData; }
    bool IsTrgAutoInc() const;
    QString TrgFieldName() const { return FTrgFieldName; }
    TFieldType TrgFieldType() const { return FTrgFieldType; }
    QString TrgFieldSQLType() const { return FTrgFieldSQLType; }
    int TrgFieldSize() const { return FTrgFieldSize; }
    int TrgFieldScale() const { return FTrgFieldScale; }
    bool TrgFieldNotNull() const { return FTrgFieldNotNull; }
    QString TrgFieldComputed() const { return FTrgFieldComputed; }
    QString TrgFieldCharset() const { return FTrgFieldCharset; }
    QString TrgFieldCollation() const { return FTrgFieldCollation; }
    QString TrgFieldIdentityType() const { return FTrgFieldIdentityType; }
    QString TrgFieldIdentityParams() const { return FTrgFieldIdentityParams; }
    bool TrgFieldComputedStored() const { return FTrgFieldComputedStored; }
    bool TrgPrimaryKey() const { return FTrgPrimaryKey; }
    QString TrgFieldDefaultValue() const { return FTrgFieldDefaultValue; }
    QString TrgFieldDescription() const { return FTrgFieldDescription; }
    // The column text as stored, empty when none was set.
    QString StoredTrgSQLSpecification() const { return FTrgSQLSpecification; }
    // The stored column text, or else the one built for the owning
    // set's target from the target attributes (when a target SQL type is set
    // or only the target type is known) or from the source type. A built
    // text is never stored.
    QString TrgSQLSpecification() const;
    QString TrgFileName() const { return FTrgFileName; }
    QString TrgTotalsExpression() const { return FTrgTotalsExpression; }
    bool SrcIsExpression() const { return FSrcIsExpression; }
    bool TrgFileIsExpression() const { return FTrgFileIsExpression; }

    // The writers do nothing when the value does not change; otherwise they
    // store it and tell the owning mapping set (see the source for what each
    // one marks).
    void SetSrcFieldName(const QString &value);
    void SetSrcFieldType(TFieldType value) { FSrcFieldType = value; }
    void SetSrcFieldSize(int value);
    void SetSrcFieldPrecision(int value);
    void SetTrimSourceData(bool value) { FTrimSourceData = value; }
    void SetTrgFieldName(const QString &value);
    void SetTrgFieldType(TFieldType value);
    // Stored trimmed.
    void SetTrgFieldSQLType(const QString &value);
    void SetTrgFieldSize(int value);
    void SetTrgFieldScale(int value);
    void SetTrgFieldNotNull(bool value);
    void SetTrgFieldComputed(const QString &value);
    void SetTrgFieldCharset(const QString &value);
    void SetTrgFieldCollation(const QString &value);
    void SetTrgFieldIdentityType(const QString &value);
    void SetTrgFieldIdentityParams(const QString &value);
    void SetTrgFieldComputedStored(bool value);
    void SetTrgPrimaryKey(bool value);
    void SetTrgFieldDefaultValue(const QString &value);
    void SetTrgFieldDescription(const QString &value);
    void SetTrgSQLSpecification(const QString &value) { FTrgSQLSpecification = value; }
    // Stored trimmed.
    void SetTrgFileName(const QString &value);
    void SetTrgTotalsExpression(const QString &value);

    // The mapping set this item belongs to; null outside a TFieldMappings.
    TFieldMappings *Mappings() const;

private:
    friend class TFieldMappings;
    // Marks the owning set modified and, with uncheck, not checked.
    void OwnerChanged(bool uncheck) const;
    template <class T>
    bool Store(T &field, const T &value);

    QString FSrcFieldName;
    TFieldType FSrcFieldType = ftUnknown;
    int FSrcFieldSize = 0;
    int FSrcFieldPrecision = 0;
    bool FTrimSourceData = false;
    QString FTrgFieldName;
    TFieldType FTrgFieldType = ftUnknown;
    QString FTrgFieldSQLType;
    // IsTrgAutoInc's answer for the type name and the name it was found for.
    mutable QString FAutoIncTypeName;
    mutable bool FAutoIncByTypeName = false;
    int FTrgFieldSize = 0;
    int FTrgFieldScale = 0;
    bool FTrgFieldNotNull = false;
    QString FTrgFieldComputed;
    QString FTrgFieldCharset;
    QString FTrgFieldCollation;
    QString FTrgFieldIdentityType;
    QString FTrgFieldIdentityParams;
    bool FTrgFieldComputedStored = false;
    bool FTrgPrimaryKey = false;
    QString FTrgFieldDefaultValue;
    QString FTrgFieldDescription;
    QString FTrgSQLSpecification;
    QString FTrgFileName;
    QString FTrgTotalsExpression;
    bool FSrcIsExpression = false;
    bool FTrgFileIsExpression = false;
};

class TFieldMappings : public TMappingsCollection {
    Q_OBJECT
public:
    explicit TFieldMappings(TCollectionItemClass FieldMappingClass = CollectionItemClass<TFieldMapping>(),
                            TPersistent *owner = nullptr);
    ~TFieldMappings() override;

    // Resets the settings of the set; the items stay.
    void SetToDefaults();

    // A new mapping at the end; marks the set modified.
    TFieldMapping *Add() { return static_cast<TFieldMapping *>(AddItem()); }
    // Zero-based; the list-index error outside the set.
    TFieldMapping *GetItem(int Index) const { return static_cast<TFieldMapping *>(Items(Index)); }
    TFieldMapping *operator[](int Index) const { return GetItem(Index); }

    // Appends a mapping whose values are stored as given (source name,
    // target name and SQL type trimmed), without the property writers.
    TFieldMapping *AddEx(const QString &aSrcFieldName, const QString &aTrgFieldName,
                         const QString &aTrgFieldSQLType, TFieldType aTrgFieldType, int aTrgFieldSize,
                         int aTrgFieldScale, bool aTrgPrimaryKey, bool aTrgFieldNotNull,
                         bool aTrgFieldComputedStored, const QString &aTrgFieldDefaultValue,
                         const QString &aTrgSQLSpecification, const QString &aTrgFieldDescription,
                         const QString &aTrgFieldComputed, const QString &aTrgFileName,
                         const QString &aTrgTotalsExpression);

    // Position of the first mapping with that source name, letter case
    // ignored; a bare name also finds a source name in double quotes. -1
    // when there is none.
    int IndexOfSrcName(const QString &FieldName) const;
    int IndexOfTrgName(const QString &FieldName) const;
    bool HasNotNull() const;
    int GetFirstInvalidPos() const;
    // Raises "MapErr-00006: Invalid mapping in position %d." (from 1).
    void CheckForInvalid() const;
    // The first identity mapping other than position k; -1 when none.
    int GetAnotherIdentity(int k) const;

    // From another mapping set (items and settings), or the framework's
    // collection assignment.
    void Assign(const TPersistent *Source) override;
    // One mapping per line: "name=value" maps name to value, a line
    // without "=" names only the source.
    void Assign(const TStrings &Source);
    // Items pairwise and every setting but Modified.
    bool IsEqualTo(const TFieldMappings *AFieldMappings) const;

    QString KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QString &value);
    int RowSize() const;
    bool Checked() const { return FChecked; }
    void SetChecked(bool value) { FChecked = value; }
    bool TargetTypesInitialized() const { return FTargetTypesInitialized; }
    void SetTargetTypesInitialized(bool value) { FTargetTypesInitialized = value; }
    TDbEngine TargetDBE() const { return FTargetDBE; }
    void SetTargetDBE(TDbEngine value) { FTargetDBE = value; }
    TDBDrv TargetDbDrv() const { return FTargetDbDrv; }
    void SetTargetDbDrv(TDBDrv value) { FTargetDbDrv = value; }

    // Once true, these two stay true until SetToDefaults.
    bool HasExpressions() const;
    bool HasTargetColumns() const;
    bool NeedIdentityInsert() const;
    bool HasTargetFiles() const { return FHasTargetFiles; }
    void SetHasTargetFiles(bool value) { FHasTargetFiles = value; }
    bool HasTargetTotalsExpressions() const { return FHasTargetTotalsExpressions; }
    void SetHasTargetTotalsExpressions(bool value) { FHasTargetTotalsExpressions = value; }
    // Recomputes HasTargetFiles and HasTargetTotalsExpressions from the items.
    void UpdateTargetFlags();

    TStringList &Params() { return FParams; }
    const TStringList &Params() const { return FParams; }

    void SetTextStr(const QString &Value) override;
    // The text SaveToStream writes, AOffset blanks in (SaveToFileOffset when
    // negative), the declaration naming Encoding (the set's own when null).
    QString AsXml(int AOffset = -1, const TEncoding *Encoding = nullptr) const;

protected:
    QString SavedText(const TEncoding *Encoding) const override;
    void AfterLoadFromFile() override;

private:
    friend class TFieldMapping;
    friend class TTableMapping;
    friend class TTableMappings;
    void ReadXml(const QString &Text);
    QString XmlForm(int Offset, const TEncoding *Encoding, bool Declaration, bool Software) const;
    void AddNamesLine(const QString &S, int LineIndex) override;
    void AddTaggedLine(const QString &S, int LineIndex) override;
    // After a text was read: the target flags brought up to date.
    void UpdateFlagsAfterText(bool XmlForm);
    void NoteExpression() { FHasExpressions = true; }

    QString FKeyFields;
    bool FChecked = false;
    bool FTargetTypesInitialized = false;
    TDbEngine FTargetDBE = grwUnknown;
    TDBDrv FTargetDbDrv = ddUnknown;
    mutable bool FHasExpressions = false;
    mutable bool FHasTargetColumns = false;
    bool FHasTargetFiles = false;
    bool FHasTargetTotalsExpressions = false;
    TStringList FParams;
};

// Writes Text to Writer when one is given; otherwise to FileName in UTF-8
// (no byte-order mark, no line end added), appending or replacing it. A
// replaced file is swapped in only once the whole text is written. File
// errors raise; nothing stays open.
void WriteTextToFile(const QString &FileName, const QString &Text, bool Append, QTextStream *Writer = nullptr);

} // namespace tabulix
