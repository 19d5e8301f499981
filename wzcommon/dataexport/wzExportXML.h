#pragma once

// Records as XML: a data packet (field metadata, then one element per
// record holding its values as attributes) or a recordset document (one
// element per value, optionally inside one element per record).

#include "wzcommon/dataexport/wzExport.h"

namespace tabulix {

class TWZExport2XML : public TWZExport {
    Q_OBJECT
    Q_PROPERTY(int XMLSchema READ XMLSchema WRITE SetXMLSchema)
    Q_PROPERTY(QString XMLRSName READ XMLRSName WRITE SetXMLRSName)
    Q_PROPERTY(QString XMLRSTagName READ XMLRSTagName WRITE SetXMLRSTagName)
    Q_PROPERTY(QString XMLRecordTagName READ XMLRecordTagName WRITE SetXMLRecordTagName)
    Q_PROPERTY(bool XMLUseCData READ XMLUseCData WRITE SetXMLUseCData)
public:
    TWZExport2XML();

    std::unique_ptr<TWZExport> CreateInstance() const override { return std::make_unique<TWZExport2XML>(); }
    QString GetDescription() const override { return QStringLiteral("XML"); }
    void DefineProperties(TPropertyTable &table) const override;
    QList<TExportMode> ContinuableModes() const override { return {emAppend}; }

    // 1 data packet; 0 recordset whose texts may be CDATA sections; 2
    // recordset; 3 recordset without record elements; others act as 2.
    int XMLSchema() const { return FXMLSchema; }
    void SetXMLSchema(int value) { FXMLSchema = value; }
    QString XMLRSName() const { return FXMLRSName; }
    void SetXMLRSName(const QString &value) { FXMLRSName = value; }
    QString XMLRSTagName() const { return FXMLRSTagName; }
    void SetXMLRSTagName(const QString &value) { FXMLRSTagName = value; }
    QString XMLRecordTagName() const { return FXMLRecordTagName; }
    void SetXMLRecordTagName(const QString &value) { FXMLRecordTagName = value; }
    bool XMLUseCData() const { return FXMLUseCData; }
    void SetXMLUseCData(bool value) { FXMLUseCData = value; }

    // Builds or checks the mappings and turns every target name into a
    // usable element name, unique among them.
    void CheckMappings() override;
    void ExportToStream(QIODevice &stream) override;
    void WriteWatermark(const QString &AText);

    // A name as an XML name: characters that cannot stand in one become
    // "_", and a name that cannot start as it does gets a leading "_".
    static QString XmlName(const QString &Name);

protected:
    void PrepareAppend(QIODevice &stream) override;
    void WriteHeader() override;
    void WriteRecord(bool KeepBuffered, bool UpdateAggregates) override;
    void WriteCell(int GridColumn, int MappingIndex, bool Totals) override;
    void WriteFooter() override;

private:
    // The data type of a mapping's values and its source field, none for an
    // expression.
    TFieldType SourceType(int MappingIndex, const TField *&Field) const;
    QString FieldSpecification(int MappingIndex) const;
    QString ClosingTag() const;

    int FXMLSchema = 1;
    QString FXMLRSName;
    QString FXMLRSTagName = QStringLiteral("recordset");
    QString FXMLRecordTagName = QStringLiteral("R1");
    bool FXMLUseCData = false;
    // The run continues an existing document, which has its declaration.
    bool FContinued = false;
};

} // namespace tabulix
