#pragma once

// One line per record, made by an expression: a text with embedded
// "vez_expr" calls, or one expression whose value is the line.

#include "wzcommon/dataexport/wzExport.h"

namespace tabulix {

class TWZExport2Custom : public TWZExport {
    Q_OBJECT
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
public:
    TWZExport2Custom();

    std::unique_ptr<TWZExport> CreateInstance() const override { return std::make_unique<TWZExport2Custom>(); }
    QString GetDescription() const override { return QStringLiteral("Custom"); }
    void DefineProperties(TPropertyTable &table) const override;
    QList<TExportMode> ContinuableModes() const override { return {emAppend}; }

    QString Expression() const { return FExpression; }
    void SetExpression(const QString &value) { FExpression = value; }

    void ExportToStream(QIODevice &stream) override;

protected:
    void PrepareAppend(QIODevice &stream) override;
    void WriteHeader() override;
    void WriteTitle() override {}
    void WriteRecord(bool KeepBuffered, bool UpdateAggregates) override;
    void WriteFooter() override;
    QStringList OwnExpressions() const override { return {FExpression}; }

private:
    // The calculator, and the aggregates the expression reads.
    void PrepareExpression();

    QString FExpression;
    bool FFirstRow = true;
};

} // namespace tabulix
