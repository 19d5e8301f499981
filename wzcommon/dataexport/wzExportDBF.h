#pragma once

// Records as a dBase table: a header with one descriptor per column,
// fixed-length records, and memo and binary values in a memo file beside it
// (".dbt", or ".fpt" for FoxPro). The level chooses the version byte, the
// column kinds and the memo layout.

#include "wzcommon/dataexport/wzExport.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <vector>

class QFile;

namespace tabulix {

enum TdBaseVersion { dUnknown, dClipper, dBaseIII, dBaseIV, dBaseV, dFoxPro, dBaseVII };

// 4 for dBase IV, 5 for V, 25 for FoxPro, 7 for level 7, else 3.
int DBaseLevel(TdBaseVersion Version);
// The field type a column kind letter stands for.
TFieldType DBaseFieldTypeToFieldType(QChar Letter);

class TWZExport2DBF : public TWZExport {
    Q_OBJECT
    Q_PROPERTY(tabulix::TdBaseVersion Version READ Version WRITE SetVersion)
    Q_PROPERTY(int LanguageID READ LanguageID WRITE SetLanguageID)
    Q_PROPERTY(bool IgnoreLanguage READ IgnoreLanguage WRITE SetIgnoreLanguage)
    Q_PROPERTY(bool ForceCalcFieldSizes READ ForceCalcFieldSizes WRITE SetForceCalcFieldSizes)
    Q_PROPERTY(bool ForceDateTimeToDate READ ForceDateTimeToDate WRITE SetForceDateTimeToDate)
    Q_PROPERTY(int MemoBlockSize READ MemoBlockSize WRITE SetMemoBlockSize)
public:
    using TOnGetColPropertiesEvent =
        std::function<void(TWZExport2DBF *Sender, const QString &ColName, char &ColType, quint16 &Size, quint8 &Scale)>;

    TWZExport2DBF();
    ~TWZExport2DBF() override;

    std::unique_ptr<TWZExport> CreateInstance() const override { return std::make_unique<TWZExport2DBF>(); }
    QString GetDescription() const override { return QStringLiteral("dBase"); }
    void DefineProperties(TPropertyTable &table) const override;

    TdBaseVersion Version() const { return FVersion; }
    // dBase III takes blocks of 512 bytes and language 0; the other levels
    // blocks of 1024 and language 27.
    void SetVersion(TdBaseVersion value);
    int LanguageID() const { return FLanguageID; }
    // Stays 0 under dBase III.
    void SetLanguageID(int value) { FLanguageID = FVersion == dBaseIII ? 0 : quint8(value); }
    bool IgnoreLanguage() const { return FIgnoreLanguage; }
    void SetIgnoreLanguage(bool value) { FIgnoreLanguage = value; }
    bool ForceCalcFieldSizes() const { return FForceCalcFieldSizes; }
    void SetForceCalcFieldSizes(bool value) { FForceCalcFieldSizes = value; }
    bool ForceDateTimeToDate() const { return FForceDateTimeToDate; }
    void SetForceDateTimeToDate(bool value) { FForceDateTimeToDate = value; }
    int MemoBlockSize() const { return FMemoBlockSize; }
    void SetMemoBlockSize(int value) { FMemoBlockSize = quint16(value); }

    TOnGetColPropertiesEvent OnGetColProperties;

    // The kind letter, size and scale of a column of the data type.
    void GetColProperties(const QString &ColName, TFieldType DataType, quint8 &Scale, quint16 &Size, char &ColType,
                          int SrcSize);

    void CheckMappings() override;
    // The memo file takes its place beside the table when the table does.
    void ExportToFile(QString &FileName) override;

protected:
    void WriteHeader() override;
    void WriteFooter() override;
    void WriteRecord(bool KeepBuffered, bool UpdateAggregates) override;
    void WriteCell(int GridColumn, int MappingIndex, bool Totals) override;
    bool VisitsRecordsTwice() const override { return FForceCalcFieldSizes; }

private:
    struct Column {
        int Mapping = -1;
        QString Name;       // the measured source column; empty for expressions
        TFieldType DataType = ftUnknown;
        char Kind = 'C';
        quint16 Size = 0;
        quint8 Scale = 0;
    };
    Column ColumnOf(int MappingIndex, bool Totals);
    int MeasuredWidth(const QString &ColName) const;
    QByteArray CellBytes(const Column &c, const TField *Field, const QString &Text, bool Null, bool Expression);
    QByteArray NumberBytes(const Column &c, double Value) const;
    // Shown: the value as a failure's message names it (the text when null).
    QByteArray NumberText(const Column &c, const QString &Text, const QString &Shown = QString()) const;
    QByteArray TextBytes(const QString &Text, bool Oem) const;
    QString AppendMemo(const Column &c, const TField *Field, const QString &Text);
    void OpenMemoFile();
    void CloseMemoFile(bool Keep);
    bool HasMemoColumns() const;

    TdBaseVersion FVersion = dBaseIII;
    quint16 FMemoBlockSize = 512;
    quint8 FLanguageID = 0;
    bool FIgnoreLanguage = false;
    bool FForceCalcFieldSizes = false;
    bool FForceDateTimeToDate = false;
    QString FMemoFileName;
    std::unique_ptr<QFile> FMemoStream;
    QString FMemoWorkName; // the memo file as it is written, moved into place at the end

    std::vector<Column> FColumns;
    std::vector<QByteArray> FCells; // the current record's bytes per column
    std::vector<bool> FCellWritten;
    std::unique_ptr<TStringList> FMeasured;
    qint64 FHeaderPos = 0;
    int FRecordsWritten = 0;
};

} // namespace tabulix
