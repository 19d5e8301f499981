#pragma once

// One JSON object per record, each on a line of its own and separated by a
// comma, so that a file can be continued; no enclosing array.

#include "wzcommon/dataexport/wzExport.h"

#include <utility>
#include <vector>

namespace tabulix {

class TWZExport2JSON : public TWZExport {
    Q_OBJECT
    Q_PROPERTY(QString Separator READ Separator WRITE SetSeparator)
    Q_PROPERTY(QString QuoteChar READ QuoteChar WRITE SetQuoteChar)
    Q_PROPERTY(bool QuoteAllFields READ QuoteAllFields WRITE SetQuoteAllFields)
    Q_PROPERTY(QString NullValue READ NullValue WRITE SetNullValue)
    Q_PROPERTY(bool UseRawData READ UseRawData WRITE SetUseRawData)
public:
    TWZExport2JSON();

    std::unique_ptr<TWZExport> CreateInstance() const override { return std::make_unique<TWZExport2JSON>(); }
    QString GetDescription() const override { return QStringLiteral("JSON"); }
    void DefineProperties(TPropertyTable &table) const override;
    QList<TExportMode> ContinuableModes() const override { return {emAppend}; }

    QString Separator() const { return FSeparator; }
    void SetSeparator(const QString &value) { FSeparator = value; }
    QString QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(const QString &value) { FQuoteChar = value; }
    bool QuoteAllFields() const { return FQuoteAllFields; }
    void SetQuoteAllFields(bool value);
    QString NullValue() const { return FNullValue; }
    void SetNullValue(const QString &value) { FNullValue = value; }
    // Objects assembled as text, values as they stand, instead of written
    // through the JSON writer.
    bool UseRawData() const { return FUseRawData; }
    void SetUseRawData(bool value) { FUseRawData = value; }

    void CheckMappings() override;
    void ExportToStream(QIODevice &stream) override;

    // Text as a JSON string: quotes, escapes, plain ASCII.
    static QString JsonString(const QString &Text);

protected:
    virtual void NewRow();
    virtual void NewCell();
    void PrepareAppend(QIODevice &stream) override;
    void WriteHeader() override;
    void WriteRecord(bool KeepBuffered, bool UpdateAggregates) override;
    void WriteCell(int GridColumn, int MappingIndex, bool Totals) override;
    void WriteFooter() override;

private:
    QString SeparatorChar() const { return FSeparator.left(1); }

    QString FSeparator = QStringLiteral(",");
    QString FQuoteChar = QStringLiteral("\"");
    bool FQuoteAllFields = false;
    QString FNullValue;
    bool FUseRawData = false;

    bool FFirstRow = true;
    bool FFirstCell = true;
    // Members of the record being written in object mode: name and JSON text.
    std::vector<std::pair<QString, QString>> FMembers;
};

} // namespace tabulix
