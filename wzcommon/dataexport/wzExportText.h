#pragma once

// Delimited or fixed-width text, with an optional header line and, for the
// text drivers of databases, a "Schema.ini" section or a ".sch" file that
// describes the columns.

#include "wzcommon/dataexport/wzExport.h"

#include <memory>
#include <vector>

namespace tabulix {

enum TTextSchema { ttStd, ttADO, ttBDE };

// The column type name and width a schema gives a field.
struct TSchemaColumn {
    QString TypeName;
    int Width = 0;
};
TSchemaColumn SchemaColumnType(const QString &FieldName, TFieldType FieldType, int Size, TTextSchema Schema,
                               bool BytesAsHexStr, bool IncludeMemo);
TFieldType SchemaTypeToFieldType(const QString &TypeName, TTextSchema Schema);
// Names holding blanks or punctuation in double quotes, for the schema
// kinds that need it.
QString QuoteSchemaName(const QString &Name, TTextSchema Schema);

class TDelimitedRecord;

class TWZExport2Text : public TWZExport {
    Q_OBJECT
    Q_PROPERTY(QString Separator READ Separator WRITE SetSeparator)
    Q_PROPERTY(bool FixedFormat READ FixedFormat WRITE SetFixedFormat)
    Q_PROPERTY(QString QuoteChar READ QuoteChar WRITE SetQuoteChar)
    Q_PROPERTY(bool QuoteAllFields READ QuoteAllFields WRITE SetQuoteAllFields)
    Q_PROPERTY(tabulix::TTextSchema Schema READ Schema WRITE SetSchema)
    Q_PROPERTY(QString NullValue READ NullValue WRITE SetNullValue)
    Q_PROPERTY(bool TrailingSeparator READ TrailingSeparator WRITE SetTrailingSeparator)
public:
    TWZExport2Text();
    ~TWZExport2Text() override;

    std::unique_ptr<TWZExport> CreateInstance() const override { return std::make_unique<TWZExport2Text>(); }
    QString GetDescription() const override { return QStringLiteral("Text"); }
    void DefineProperties(TPropertyTable &table) const override;
    QList<TExportMode> ContinuableModes() const override { return {emAppend}; }

    QString Separator() const { return FSeparator; }
    // An empty separator means fixed-width columns.
    void SetSeparator(const QString &value);
    bool FixedFormat() const { return FFixedFormat; }
    void SetFixedFormat(bool value);
    QString QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(const QString &value);
    bool QuoteAllFields() const { return FQuoteAllFields; }
    void SetQuoteAllFields(bool value);
    TTextSchema Schema() const { return FSchema; }
    void SetSchema(TTextSchema value);
    QString NullValue() const { return FNullValue; }
    void SetNullValue(const QString &value) { FNullValue = value; }
    bool TrailingSeparator() const { return FTrailingSeparator; }
    void SetTrailingSeparator(bool value) { FTrailingSeparator = value; }

    void UpdateEncoding() override;
    void CheckMappings() override;
    void ExportToStream(QIODevice &stream) override;

protected:
    virtual void NewRow();
    virtual void NewCell();
    void PrepareAppend(QIODevice &stream) override;
    void WriteHeader() override;
    void WriteTitle() override;
    void WriteRecord(bool KeepBuffered, bool UpdateAggregates) override;
    void WriteCell(int GridColumn, int MappingIndex, bool Totals) override;
    void WriteFooter() override;

private:
    struct Column {
        QString Name;
        TFieldType Type = ftUnknown;
        // The source field's own type, where there is a field.
        TFieldType FieldType = ftUnknown;
        int Size = 0;
        TSchemaColumn Schema;
    };
    Column ResolveColumn(int MappingIndex, int GridColumn, bool Totals) const;
    void WriteSchemaFile();
    QString SchemaValue(const Column &Column, int MappingIndex, QString Value) const;
    void FitToColumn(int MappingIndex, QString &Value) const;
    bool Delimited() const { return !FSeparator.isEmpty(); }
    QString SeparatorChar() const { return FSeparator.left(1); }

    QString FSeparator = QStringLiteral("\t");
    bool FFixedFormat = false;
    QString FQuoteChar = QStringLiteral("\"");
    bool FQuoteAllFields = false;
    TTextSchema FSchema = ttStd;
    QString FNullValue;
    bool FTrailingSeparator = false;

    // The separator in the output's encoding, made again when the separator
    // or the encoding changes.
    const QByteArray &SeparatorBytes();
    QByteArray FSeparatorBytes;
    QString FSeparatorBytesOf;
    const TEncoding *FSeparatorBytesEncoding = nullptr;

    bool FFirstRow = true;
    bool FFirstCell = true;
    QString FSchemaDateTimeFormat;

    // Records whose cells are the plain values of fields (no grid's look, no
    // expressions, no schema, one record a line) go straight to bytes: the
    // same bytes the cell-by-cell way writes, without its texts and cell
    // looks. Decided at the first record of a run.
    bool WritesRecordsDirectly();
    void WriteRecordDirectly();
    // A mapping's field and how its text comes: its stored value as it
    // stands, the same cut of trailing blanks, or the general way.
    enum class TDirectText { Unresolved, Value, TrimmedValue, General };
    struct TDirectField {
        const TField *Field = nullptr;
        TDirectText Text = TDirectText::Unresolved;
    };
    const TDirectField &DirectField(int MappingIndex);
    void AppendDirectCell(const TDirectField &Cell, int MappingIndex);
    bool FDirectDecided = false;
    std::unique_ptr<TDelimitedRecord> FDirectRecord;
    QByteArray FDirectRowEnd;
    // FloatToStr's decimal separator during the run; 0 when it is no ASCII
    // character and reals take the cell-by-cell way.
    char FDirectDecimalSeparator = 0;
    std::vector<TDirectField> FDirectFields;
    const TDataSet *FDirectFieldsOf = nullptr;
    quint64 FDirectFieldsGeneration = 0;
};

} // namespace tabulix
