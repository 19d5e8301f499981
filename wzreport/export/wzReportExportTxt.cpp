/*
 * Turns the report objects handed to it one at a time into grid output, either separated text or
 * binary worksheet records. Both exporters take labels and check boxes, skip page-level objects,
 * and keep a current row and column that each written cell moves forward, so objects must arrive
 * in row and column order. Text starts in the ANSI encoding and is rewritten as UTF-8 at the first
 * piece that does not fit. The worksheet has no such fallback: it throws on text outside the code
 * page, and stores a label as a number only when that keeps its exact spelling.
 */
#include "wzreport/export/wzReportExportTxt.h"

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzLabel.h"

#include <QFileDevice>
#include <QIODevice>

#include <cmath>

namespace tabulix {

namespace {

// Text of a label, or the state of a check box in the given words.
QString cellText(TWZPrintable *Obj, const QString &Checked, const QString &Unchecked)
{
    if (auto *box = qobject_cast<TWZCheckbox *>(Obj))
        return box->GetChecked() ? Checked : Unchecked;
    if (auto *label = qobject_cast<TWZLabel *>(Obj))
        return label->Text();
    // Any other object, or null, gives an empty text, for which the callers still write a cell.
    return QString();
}

const TStringArray &gridClasses()
{
    static const TStringArray classes = {QStringLiteral("TwzLabel"), QStringLiteral("TwzCheckbox")};
    return classes;
}

// The grid rule: the object lies on a lower row than the one before it.
bool startsNewRow(int Top, int PreviousTop, int Step)
{
    // The value -10000 means there is no earlier object to compare with, so it never starts a row.
    // Tops that snap to the same grid line share a row even when their pixels differ.
    return PreviousTop != -10000 && SnapToGrid(Top, Step) > SnapToGrid(PreviousTop, Step);
}

} // namespace

// ---- text ----------------------------------------------------------------------

TwzReportExportTxt::TwzReportExportTxt(TWZReport *Report) : TwzReportExport(Report)
{
}

void TwzReportExportTxt::BeginExport()
{
    TwzReportExport::BeginExport();
    FPrevPageNum = 0;
    FEncodingObj = TEncoding::ANSI();
}

void TwzReportExportTxt::EndExport()
{
    TwzReportExport::EndExport();
    // The last row has no line end yet, since separators are written only in front of a new row.
    WriteValue(FLineSeparator);
}

void TwzReportExportTxt::GetAllowedClasses(TStringArray &Classes)
{
    Classes = gridClasses();
}

void TwzReportExportTxt::WriteObject(TWZPrintable *Obj, bool PageLevel, const TwzReportCellPosition &Position,
                                     const QRect &R)
{
    if (PageLevel)
        return;
    const QString value = cellText(Obj, QStringLiteral("T"), QStringLiteral("F"));
    QString piece;
    // Both counters at -1 mean nothing has been written, so the first cell gets no line separator
    // before it.
    if (FCurRow == -1 && FCurCol == -1) {
        FCurRow = 0;
        FCurCol = 0;
    } else if ((FPrevPageNum > 0 && FPrevPageNum != Position.PageNum)
               || (FPrevPageNum == Position.PageNum && startsNewRow(R.top(), FPreviousTop, VertStep()))) {
        // A page change breaks the line whatever the tops are, because the first object of a page
        // can lie higher than the last one of the page before.
        piece = FLineSeparator;
        FCurCol = 0;
        ++FCurRow;
    }
    // Going from column 1 to column 4 adds three separators, which leaves columns 2 and 3 empty.
    // After a line break the count runs from 0.
    for (; FCurCol < Position.Col; ++FCurCol)
        piece += FTextSeparator;
    piece += value;
    WriteValue(piece);
    FPrevPageNum = Position.PageNum;
}

void TwzReportExportTxt::WriteValue(const QString &Text)
{
    // The switch has to come before the write, while the file still holds only ANSI text. It
    // happens at most once, as the encoding is no longer ANSI afterwards.
    if (FEncodingObj == TEncoding::ANSI() && !FitsAnsiCodePage(Text))
        SwitchToUtf8();
    WriteText(*FStream, Text);
}

void TwzReportExportTxt::SwitchToUtf8()
{
    // Everything written so far fitted the ANSI page, so it reads back as
    // it was meant.
    QIODevice &out = *FStream;
    if (!out.seek(0))
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FFileName, out.errorString()));
    const QString written = TEncoding::ANSI()->GetString(out.readAll());
    auto *file = qobject_cast<QFileDevice *>(&out);
    // The old bytes are dropped before rewriting, which needs a real file; another kind of device
    // ends in the exception.
    if (!file || !file->resize(0) || !out.seek(0))
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FFileName, out.errorString()));
    // The encoding is changed before the preamble and the saved text are written again, so that
    // both follow the new one.
    FEncodingObj = TEncoding::UTF8();
    FEncoding = QStringLiteral("UTF-8");
    WritePreamble();
    WriteText(out, written);
}

// ---- XLS -----------------------------------------------------------------------

bool XlsNumberValue(const QString &Text, double &Value, const FormatSettings &Settings)
{
    static const FormatSettings dot = FormatSettings::invariant();
    double v = 0;
    // The text must come back unchanged when the number is formatted with Settings. "007" parses
    // as 7 but prints as "7", so it stays text, as does "1.5" where the decimal separator is a
    // comma. Value is left alone on false.
    if (!TryStrToFloat(Text, v, dot) || !std::isfinite(v) || FloatToStr(v, Settings) != Text)
        return false;
    Value = v;
    return true;
}

TwzReportExportXls::TwzReportExportXls(TWZReport *Report) : TwzReportExport(Report)
{
}

void TwzReportExportXls::GetAllowedClasses(TStringArray &Classes)
{
    Classes = gridClasses();
}

void TwzReportExportXls::BeginExport()
{
    TwzReportExport::BeginExport();
    TBinaryWriter(*FStream).WriteBytes(QByteArray::fromHex("090808000000100000000000"));
}

void TwzReportExportXls::EndExport()
{
    TwzReportExport::EndExport();
    TBinaryWriter(*FStream).WriteBytes(QByteArray::fromHex("0a000000"));
}

QByteArray TwzReportExportXls::CellAddress() const
{
    // Indexes count from 0 and take 16 bits, so 65535 is the last one that fits.
    if (FCurRow > 0xFFFF)
        throw Exception(QStringLiteral("The report has more than 65536 rows, which is more than an XLS "
                                       "worksheet holds. Export it to XLSX instead."));
    if (FCurCol > 0xFFFF)
        throw Exception(QStringLiteral("The report has more than 65536 columns, which is more than an XLS "
                                       "worksheet holds. Export it to XLSX instead."));
    QByteArray bytes;
    AppendUInt16LE(bytes, quint16(FCurRow));
    AppendUInt16LE(bytes, quint16(FCurCol));
    return bytes;
}

void TwzReportExportXls::WriteBlank()
{
    TBinaryWriter out(*FStream);
    out.WriteUInt16(0x0201);
    // The length covers what follows it: 4 bytes of address and 2 more.
    out.WriteUInt16(6);
    out.WriteBytes(CellAddress());
    out.WriteUInt16(23);
}

void TwzReportExportXls::WriteNumber(double Value)
{
    TBinaryWriter out(*FStream);
    out.WriteUInt16(0x0203);
    // 4 bytes of address, 2 more and the 8 of the double make 14.
    out.WriteUInt16(14);
    out.WriteBytes(CellAddress());
    out.WriteUInt16(0);
    out.WriteDouble(Value);
}

void TwzReportExportXls::WriteLabel(const QString &Text)
{
    // The record's length field is 16 bits: 8 bytes of cell data, then the
    // text. The ANSI pages are single-byte, so cutting the characters cuts
    // the bytes.
    constexpr int maxBytes = 0xFFFF - 8;
    if (!FitsAnsiCodePage(Text))
        throw Exception(QStringLiteral("The text \"%1\" cannot be written to an XLS file: the ANSI code page %2 "
                                       "has no characters for it. Export the report to XLSX instead.")
                            .arg(Text.left(40))
                            .arg(TEncoding::ANSICodePage()));
    QByteArray bytes = TEncoding::ANSI()->GetBytes(Text);
    // Longer text is cut without a warning. At 65527 bytes the record length below comes to
    // exactly 65535.
    if (bytes.size() > maxBytes)
        bytes.truncate(maxBytes);
    const QByteArray address = CellAddress();
    TBinaryWriter out(*FStream);
    out.WriteUInt16(0x0204);
    out.WriteUInt16(quint16(bytes.size() + 8));
    out.WriteBytes(address);
    out.WriteUInt16(0);
    out.WriteUInt16(quint16(bytes.size()));
    out.WriteBytes(bytes);
}

void TwzReportExportXls::WriteObject(TWZPrintable *Obj, bool PageLevel, const TwzReportCellPosition &Position,
                                     const QRect &R)
{
    if (PageLevel)
        return;
    if (FPreviousTop == -10000 && FCurRow == -1) {
        NewRow();
    } else if (startsNewRow(R.top(), FPreviousTop, VertStep())) {
        NewRow();
    } else if (Position.Col > FCurCol) {
        if (FPreviousTop == -10000)
            WriteBlank();
        // Steps past the cell written last, so the loop below does not overwrite it with a blank:
        // from column 1 to column 4, blanks go to 2 and 3. With no earlier object, the current
        // column is still unwritten and gets its own blank first.
        ++FCurCol;
    }
    for (; FCurCol < Position.Col; ++FCurCol)
        WriteBlank();
    const QString text = cellText(Obj, QStringLiteral("TRUE"), QStringLiteral("FALSE"));
    double number = 0;
    // Only labels can become numbers; a check box is written as the word TRUE or FALSE.
    if (qobject_cast<TWZLabel *>(Obj) && XlsNumberValue(text, number, DefaultFormatSettings()))
        WriteNumber(number);
    else
        WriteLabel(text);
}

} // namespace tabulix
