#pragma once

// The exporters that reduce a formatted report to a grid of values: the
// texts of labels and the states of check boxes, one output row per report
// row, each in the column the grid gave its object. Text writes delimited
// lines; XLS writes a minimal worksheet stream of cell records.

#include "wzreport/export/wzReportExport.h"

namespace tabulix {

struct FormatSettings;

class TwzReportExportTxt : public TwzReportExport {
public:
    explicit TwzReportExportTxt(TWZReport *Report);

    QString TextSeparator() const { return FTextSeparator; }
    void SetTextSeparator(const QString &value) { FTextSeparator = value; }

protected:
    void BeginExport() override;
    void EndExport() override;
    void WriteObject(TWZPrintable *Obj, bool PageLevel, const TwzReportCellPosition &Position, const QRect &R) override;
    void GetAllowedClasses(TStringArray &Classes) override;

private:
    // Writes text in the ANSI page while every text fits it; the first text
    // that does not turns the whole file into UTF-8 with a byte-order mark.
    void WriteValue(const QString &Text);
    void SwitchToUtf8();

    QString FTextSeparator = QStringLiteral("\t");
    int FPrevPageNum = 0;
};

class TwzReportExportXls : public TwzReportExport {
public:
    explicit TwzReportExportXls(TWZReport *Report);

protected:
    void BeginExport() override;
    void EndExport() override;
    void WriteObject(TWZPrintable *Obj, bool PageLevel, const TwzReportCellPosition &Position, const QRect &R) override;
    void GetAllowedClasses(TStringArray &Classes) override;

private:
    void WriteBlank();
    void WriteNumber(double Value);
    void WriteLabel(const QString &Text);
    // The row and column fields of a cell record; rows and columns beyond
    // 16 bits raise.
    QByteArray CellAddress() const;
};

// The value of a cell text the XLS export writes as a number: a decimal
// number with a point and an optional exponent whose own text in the given
// settings (the general form a worksheet shows it in) is the label's text,
// character for character. Everything else stays a text, for a number would
// show otherwise: "01234" as 1234, a 17-digit code rounded to 15 digits,
// "1E3" as 1000, "-0" as 0, "1e-400" as 0, " 12" (or a trailing blank, tab
// or no-break space) as 12 without the blank that aligns it. Hex spellings
// ("$1F", "0x1F"), NaN and infinities stay texts too: a label reading "$10"
// is an amount, not sixteen.
bool XlsNumberValue(const QString &Text, double &Value, const FormatSettings &Settings);

} // namespace tabulix
