#pragma once

// Table mappings of a multi-table export: one source dataset each (a table,
// a query text or file, or one of the database-information datasets), where
// its rows go, and the field mappings of its columns.

#include "wzcommon/dataexport/wzFieldMappings.h"

namespace tabulix {

enum TTableMappingDatasetType { tmtTable, tmtSQLText, tmtSQLFile, tmtJobStatistics, tmtSessions, tmtSQLQueryPlan };

// The names used in the mapping texts ("Table", "SQLText", ...).
QString DatasetTypeToStr(TTableMappingDatasetType Type);
// Letter case ignored; tmtTable for any other text.
TTableMappingDatasetType StrToDatasetType(const QString &Text);

class TTableMappings;

class TTableMapping : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(tabulix::TFieldMappings *FieldMappings READ FieldMappings WRITE SetFieldMappings)
    Q_PROPERTY(QString SrcDatasetTitle READ SrcDatasetTitle WRITE SetSrcDatasetTitle)
    Q_PROPERTY(tabulix::TTableMappingDatasetType SrcDatasetType READ SrcDatasetType WRITE SetSrcDatasetType)
    Q_PROPERTY(QString SrcSQLFile READ SrcSQLFile WRITE SetSrcSQLFile)
    Q_PROPERTY(QString SrcSQLText READ SrcSQLText WRITE SetSrcSQLText)
    Q_PROPERTY(QString SrcTableName READ SrcTableName WRITE SetSrcTableName)
    Q_PROPERTY(QString SrcDbObjectName READ SrcDbObjectName WRITE SetSrcDbObjectName)
    Q_PROPERTY(QString TrgTableName READ TrgTableName WRITE SetTrgTableName)
    Q_PROPERTY(QString TrgTableDescription READ TrgTableDescription WRITE SetTrgTableDescription)
    Q_PROPERTY(QString TrgFileName READ TrgFileName WRITE SetTrgFileName)
    Q_PROPERTY(QString TrgTableTitle READ TrgTableTitle WRITE SetTrgTableTitle)
    Q_PROPERTY(QString TrgHtmlDocTitle READ TrgHtmlDocTitle WRITE SetTrgHtmlDocTitle)
    Q_PROPERTY(QString TrgHtmlTableId READ TrgHtmlTableId WRITE SetTrgHtmlTableId)
    Q_PROPERTY(int TrgHtmlStepNo READ TrgHtmlStepNo WRITE SetTrgHtmlStepNo)
    Q_PROPERTY(QString TrgSheetName READ TrgSheetName WRITE SetTrgSheetName)
    Q_PROPERTY(QString TrgRangeName READ TrgRangeName WRITE SetTrgRangeName)
    Q_PROPERTY(QString RecordLogFileName READ RecordLogFileName WRITE SetRecordLogFileName)
    Q_PROPERTY(QString BadRecordLogFileName READ BadRecordLogFileName WRITE SetBadRecordLogFileName)
    Q_PROPERTY(QString SQLStatementType READ SQLStatementType WRITE SetSQLStatementType)
    Q_PROPERTY(QString ExportMode READ ExportMode WRITE SetExportMode)
    Q_PROPERTY(bool Exported READ Exported WRITE SetExported)
public:
    explicit TTableMapping(TCollection *collection = nullptr);
    ~TTableMapping() override;

    void SetToDefaults();
    // From another table mapping: every property, Exported included, and
    // its field mappings.
    void Assign(const TPersistent *source) override;
    // The target side, the source table and object names and the field
    // mappings; titles of the source, its type, query and Exported are not
    // compared.
    bool IsEqualTo(const TTableMapping *ATableMapping) const;
    void DefineProperties(TPropertyTable &table) const override;

    TFieldMappings *FieldMappings() const { return FFieldMappings; }
    // Copies the given set into the owned one.
    void SetFieldMappings(const TFieldMappings *value);
    QString SrcDatasetTitle() const { return FSrcDatasetTitle; }
    TTableMappingDatasetType SrcDatasetType() const { return FSrcDatasetType; }
    QString SrcSQLFile() const { return FSrcSQLFile; }
    QString SrcSQLText() const { return FSrcSQLText; }
    QString SrcTableName() const { return FSrcTableName; }
    QString SrcDbObjectName() const { return FSrcDbObjectName; }
    QString TrgTableName() const { return FTrgTableName; }
    QString TrgTableDescription() const { return FTrgTableDescription; }
    QString TrgFileName() const { return FTrgFileName; }
    QString TrgTableTitle() const { return FTrgTableTitle; }
    QString TrgHtmlDocTitle() const { return FTrgHtmlDocTitle; }
    QString TrgHtmlTableId() const { return FTrgHtmlTableId; }
    int TrgHtmlStepNo() const { return FTrgHtmlStepNo; }
    QString TrgSheetName() const { return FTrgSheetName; }
    QString TrgRangeName() const { return FTrgRangeName; }
    QString RecordLogFileName() const { return FRecordLogFileName; }
    QString BadRecordLogFileName() const { return FBadRecordLogFileName; }
    QString SQLStatementType() const { return FSQLStatementType; }
    QString ExportMode() const { return FExportMode; }
    bool Exported() const { return FExported; }

    // Each writer that changes the value marks the owning set modified.
    void SetSrcDatasetTitle(const QString &value);
    void SetSrcDatasetType(TTableMappingDatasetType value);
    void SetSrcSQLFile(const QString &value);
    void SetSrcSQLText(const QString &value);
    void SetSrcTableName(const QString &value);
    void SetSrcDbObjectName(const QString &value);
    void SetTrgTableName(const QString &value);
    void SetTrgTableDescription(const QString &value);
    // Stored trimmed.
    void SetTrgFileName(const QString &value);
    void SetTrgTableTitle(const QString &value);
    void SetTrgHtmlDocTitle(const QString &value);
    // Stored without blanks.
    void SetTrgHtmlTableId(const QString &value);
    // Values below 1 are stored as 1.
    void SetTrgHtmlStepNo(int value);
    void SetTrgSheetName(const QString &value);
    void SetTrgRangeName(const QString &value);
    void SetRecordLogFileName(const QString &value);
    void SetBadRecordLogFileName(const QString &value);
    void SetSQLStatementType(const QString &value);
    void SetExportMode(const QString &value);
    void SetExported(bool value) { FExported = value; }

    // The set this item belongs to; null outside a TTableMappings.
    TTableMappings *Mappings() const;

private:
    friend class TTableMappings;
    void OwnerChanged() const;
    bool StoreText(QString &field, const QString &value);
    // The target side, as ClearTrgAttrs and a new mapping have it.
    void ClearTarget();

    TFieldMappings *FFieldMappings;
    QString FSrcDatasetTitle;
    TTableMappingDatasetType FSrcDatasetType = tmtTable;
    QString FSrcSQLFile;
    QString FSrcSQLText;
    QString FSrcTableName;
    QString FSrcDbObjectName;
    QString FTrgTableName;
    QString FTrgTableDescription;
    QString FTrgFileName;
    QString FTrgTableTitle;
    QString FTrgHtmlDocTitle;
    QString FTrgHtmlTableId;
    int FTrgHtmlStepNo = 1;
    QString FTrgSheetName;
    QString FTrgRangeName;
    QString FRecordLogFileName;
    QString FBadRecordLogFileName;
    QString FSQLStatementType;
    QString FExportMode;
    bool FExported = false;
};

class TTableMappings : public TMappingsCollection {
    Q_OBJECT
public:
    explicit TTableMappings(TCollectionItemClass TableMappingClass = CollectionItemClass<TTableMapping>(),
                            TPersistent *owner = nullptr);
    ~TTableMappings() override;

    // Resets the settings; the items and TrgDBDrv stay.
    void SetToDefaults();

    // Empties the target side of every table mapping (the description and
    // the source stay) and its field mappings.
    void ClearTrgAttrs();
    // A new table mapping at the end; marks the set modified.
    TTableMapping *Add() { return static_cast<TTableMapping *>(AddItem()); }
    TTableMapping *GetItem(int Index) const { return static_cast<TTableMapping *>(Items(Index)); }
    TTableMapping *operator[](int Index) const { return GetItem(Index); }

    // Appends a table mapping with the values stored as given: trimmed
    // except the two titles, the step number at least 1.
    TTableMapping *AddEx(const QString &aSrcTableName, const QString &aTrgTableName, const QString &aTrgFileName,
                         const QString &aTrgTableTitle, const QString &aTrgHtmlDocTitle,
                         const QString &aTrgHtmlTableId, int aTrgHtmlStepNo, const QString &aTrgSheetName,
                         const QString &aTrgRangeName, const QString &aTrgTableDescription,
                         const QString &aRecordLogFileName, const QString &aBadRecordLogFileName,
                         const QString &aSQLStatementType, const QString &aExportMode);

    // Letter case ignored; -1 when none.
    int IndexOfSrcName(const QString &TableName) const;
    int IndexOfTrgName(const QString &TableName) const;
    int IndexOfTrgFileName(const QString &FileName) const;
    // At least two table mappings, all writing into the same file (exact).
    bool MultipleToOneTarget() const;
    // One line per table mapping with the value of its integer, character,
    // floating-point or string property of that name (letter case ignored).
    void GetPropertyList(const QString &PropName, TStrings &List) const;
    int GetFirstInvalidPos() const;
    // Raises "MapErr-00006: Invalid mapping in position %d." (from 1).
    void CheckForInvalid() const;

    void Assign(const TPersistent *Source) override;
    // One table mapping per line: "name=value" maps table name to value.
    void Assign(const TStrings &Source);
    bool IsEqualTo(const TTableMappings *ATableMappings) const;

    using TMappingsCollection::SetStyle;
    TDBDrv TrgDBDrv() const { return FTrgDBDrv; }
    void SetTrgDBDrv(TDBDrv value) { FTrgDBDrv = value; }

    void SetTextStr(const QString &Value) override;

protected:
    QString SavedText(const TEncoding *Encoding) const override;
    // Files default to the table names; sheet, range and table id must be
    // valid names and unique within one file.
    void CheckLoadedText() override;

private:
    void ReadXml(const QString &Text);
    QString XmlText(const TEncoding *Encoding) const;
    void AddNamesLine(const QString &S, int LineIndex) override;
    void AddTaggedLine(const QString &S, int LineIndex) override;

    TDBDrv FTrgDBDrv = ddBdeStd;
};

} // namespace tabulix
