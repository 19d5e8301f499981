#pragma once

// The office applications the office exporters drive, as the calls they
// make: a spreadsheet application with one workbook of worksheets and
// cells, and a word processor with a typed title and one table. The stand-in
// applications keep what they are given and save it as an XLSX workbook or
// an RTF document; shown to the user, the document is saved to a kept file
// and opened with the default application.

#include "platform/graphics/Colors.h"
#include "platform/graphics/Font.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>

namespace tabulix {

// Opens a saved document for the user; false when it could not.
using TDocumentOpener = std::function<bool(const QString &FileName)>;

// Rows and columns count from 1; colours are RGB values.
class IwzSpreadsheetApplication {
public:
    virtual ~IwzSpreadsheetApplication() = default;
    // A new workbook, which becomes the active one.
    virtual void AddWorkbook() = 0;
    virtual int SheetCount() = 0;
    // A new worksheet, placed after the last one when asked.
    virtual void AddSheet(bool AfterLast) = 0;
    virtual void ActivateSheet(int Index) = 0;
    // The cells of the active worksheet.
    virtual void SetValue(int Row, int Col, const QString &Text) = 0;
    virtual void SetFontName(int Row, int Col, const QString &Name) = 0;
    virtual void SetFontStyle(int Row, int Col, TFontStyle Style, bool On) = 0;
    virtual void SetFontSize(int Row, int Col, int Size) = 0;
    virtual void SetFontColor(int Row, int Col, TColor Color) = 0;
    virtual void SetInteriorColor(int Row, int Col, TColor Color) = 0;
    virtual void SetDisplayAlerts(bool On) = 0;
    virtual void SaveAs(const QString &FileName) = 0;
    virtual void Quit() = 0;
    virtual void SetVisible(bool On) = 0;
};

class IwzWordProcessorApplication {
public:
    virtual ~IwzWordProcessorApplication() = default;
    virtual void AddDocument() = 0;
    // The font the next typed text takes: name, size and colour.
    virtual TFont SelectionFont() = 0;
    virtual void SetSelectionFontName(const QString &Name) = 0;
    virtual void SetSelectionFontSize(int Size) = 0;
    virtual void SetSelectionFontStyle(TFontStyle Style, bool On) = 0;
    virtual void SetSelectionFontColor(TColor Color) = 0;
    virtual void TypeText(const QString &Text) = 0;
    virtual void TypeParagraph() = 0;
    // A table at the selection, which the cell calls then address.
    virtual void AddTable(int Rows, int Cols) = 0;
    virtual void InsertCellText(int Row, int Col, const QString &Text) = 0;
    virtual void SetCellShading(int Row, int Col, TColor Color) = 0;
    virtual void SetCellFontStyle(int Row, int Col, TFontStyle Style, bool On) = 0;
    virtual void SetCellFontColor(int Row, int Col, TColor Color) = 0;
    virtual void SetCellFontSize(int Row, int Col, int Size) = 0;
    virtual void SetCellFontName(int Row, int Col, const QString &Name) = 0;
    // New rows below the table's last one.
    virtual void InsertRowsBelow(int Count) = 0;
    virtual void ClearFormatting() = 0;
    virtual void SaveAs(const QString &FileName) = 0;
    virtual void Quit() = 0;
    virtual void SetVisible(bool On) = 0;
};

// The look of one cell as the applications keep it.
struct TOfficeCell {
    QString Text;
    QString FontName;
    int FontSize = 0;
    TFontStyles FontStyle;
    TColor FontColor = clNone;
    TColor Fill = clNone;
};

class TwzWorkbookApplication : public IwzSpreadsheetApplication {
public:
    explicit TwzWorkbookApplication(TDocumentOpener Opener);

    void AddWorkbook() override;
    int SheetCount() override { return int(FSheets.size()); }
    void AddSheet(bool AfterLast) override;
    void ActivateSheet(int Index) override;
    void SetValue(int Row, int Col, const QString &Text) override { Cell(Row, Col).Text = Text; }
    void SetFontName(int Row, int Col, const QString &Name) override { Cell(Row, Col).FontName = Name; }
    void SetFontStyle(int Row, int Col, TFontStyle Style, bool On) override { Cell(Row, Col).FontStyle.set(Style, On); }
    void SetFontSize(int Row, int Col, int Size) override { Cell(Row, Col).FontSize = Size; }
    void SetFontColor(int Row, int Col, TColor Color) override { Cell(Row, Col).FontColor = Color; }
    void SetInteriorColor(int Row, int Col, TColor Color) override { Cell(Row, Col).Fill = Color; }
    void SetDisplayAlerts(bool) override {}
    // Writes the workbook as XLSX; a text that reads as a number is stored
    // as a number. Failures raise.
    void SaveAs(const QString &FileName) override;
    void Quit() override {}
    // Saves to a kept file in the temporary folder and opens it.
    void SetVisible(bool On) override;

private:
    using Sheet = QMap<std::pair<int, int>, TOfficeCell>;
    TOfficeCell &Cell(int Row, int Col);

    TDocumentOpener FOpener;
    QList<Sheet> FSheets;
    int FActive = 0;
};

class TwzDocumentApplication : public IwzWordProcessorApplication {
public:
    explicit TwzDocumentApplication(TDocumentOpener Opener);

    void AddDocument() override;
    TFont SelectionFont() override { return FSelection; }
    void SetSelectionFontName(const QString &Name) override { FSelection.Name = Name; }
    void SetSelectionFontSize(int Size) override { FSelection.setSize(Size); }
    void SetSelectionFontStyle(TFontStyle Style, bool On) override { FSelection.Style.set(Style, On); }
    void SetSelectionFontColor(TColor Color) override { FSelection.Color = Color; }
    void TypeText(const QString &Text) override;
    void TypeParagraph() override;
    void AddTable(int Rows, int Cols) override;
    void InsertCellText(int Row, int Col, const QString &Text) override { Cell(Row, Col).Text += Text; }
    void SetCellShading(int Row, int Col, TColor Color) override { Cell(Row, Col).Fill = Color; }
    void SetCellFontStyle(int Row, int Col, TFontStyle Style, bool On) override
    {
        Cell(Row, Col).FontStyle.set(Style, On);
    }
    void SetCellFontColor(int Row, int Col, TColor Color) override { Cell(Row, Col).FontColor = Color; }
    void SetCellFontSize(int Row, int Col, int Size) override { Cell(Row, Col).FontSize = Size; }
    void SetCellFontName(int Row, int Col, const QString &Name) override { Cell(Row, Col).FontName = Name; }
    void InsertRowsBelow(int Count) override;
    void ClearFormatting() override {}
    // Writes the document as RTF, atomically; failures raise.
    void SaveAs(const QString &FileName) override;
    void Quit() override {}
    void SetVisible(bool On) override;

private:
    struct Run {
        QString Text;
        TFont Font;
    };
    TOfficeCell &Cell(int Row, int Col);
    QString RtfText() const;

    TDocumentOpener FOpener;
    TFont FSelection;
    QList<QList<Run>> FParagraphs;
    QList<QList<TOfficeCell>> FTable;
    int FTableCols = 0;
};

} // namespace tabulix
