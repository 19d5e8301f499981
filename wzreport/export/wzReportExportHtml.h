#pragma once

// Exports formatted pages to one HTML page with an embedded style sheet:
// either every object as a positioned division at its place, pages one
// below the other, or one table over the grid of the cell positions with
// the page's own objects laid over it. Pictures of images, shapes and
// check boxes go to a folder beside the page.

#include "wzcommon/documents/wzHtml.h"
#include "wzreport/export/wzReportExport.h"

#include <QTemporaryFile>

#include <memory>

namespace tabulix {

// The border style drawn for a report pen style: dashed, dotted or solid.
TCssBorderStyle PenStyleToCssBorderStyle(int PenStyle);
// The font-family value of a report font: common faces with their
// fall-backs, any other name as it stands (quoted where it needs it).
QString CssFontFamily(const QString &FontName);

class TwzReportExportHtml : public TwzReportExport {
public:
    explicit TwzReportExportHtml(TWZReport *Report);
    ~TwzReportExportHtml() override;

    QString TargetImageType() const { return FTargetImageType; }
    void SetTargetImageType(const QString &value) { FTargetImageType = value; }
    float HTMLVer() const { return FHTMLVer; }
    void SetHTMLVer(float value) { FHTMLVer = value; }
    QString DocTitle() const { return FDocTitle; }
    void SetDocTitle(const QString &value) { FDocTitle = value; }
    THtmlDocumentLayout DocumentLayout() const { return FDocumentLayout; }
    void SetDocumentLayout(THtmlDocumentLayout value);

protected:
    void NewRow() override;
    void EndRow() override;
    void BeginExport() override;
    void EndExport() override;
    void BeginPage(int PageNum) override;
    void EndPage() override;
    bool HoldsValue(const TwzReportCellPosition &Position) const override;
    void WriteObject(TWZPrintable *Obj, bool PageLevel, const TwzReportCellPosition &Position, const QRect &R) override;

private:
    // The style inputs of an object by its kind.
    struct TObjectLook {
        QString FontColor;
        int FontSize = 0;
        QString FontName;
        int FontStyle = 0;
        int HorzAlign = 0;
        int VertAlign = 2;
        int Rotation = 0;
        bool WordWrap = true;
        QString Background;
        QString BorderColor;
        int BorderSides = 0;
        int BorderWidth = 0;
        int PenStyle = 0;
        int Padding = 0;
    };
    TObjectLook LookOf(TWZPrintable &Obj, int ObjectType) const;
    int StyleOf(const TObjectLook &Look, TCssPosition Position, int Height, int Width, int Left, int Top);
    QString DataOf(TWZPrintable &Obj, int ObjectType);

    int AddCellStyle(TCssPosition Position, const QString &FontColor, int FontSize, const QString &FontName,
                     int FontStyle, int HorzAlign, int VertAlign, int Rotation, bool WordWrap,
                     const QString &Background, const QString &BorderColor, int BorderSides, int BorderWidth,
                     int PenStyle, int Height, int Width, int Left, int Top, int Padding);
    int SumColumnWidths(int First, int Count) const;
    bool IsCellCovered(int Row, int Col) const;
    void AddEmptyCell();
    void AddEmptyRow();
    void FillEmptyCellsUpTo(int Col, int Span);
    QString MakeHtmlCellText(const QString &Text, const QString &HyperLink, bool WordWrap) const;
    QString MakeObjectImageTag(TWZPrintable &Obj);
    // Text in the output's encoding; characters it cannot hold become
    // character references.
    void Emit(QIODevice &Stream, const QString &Text);
    void EmitLine(const QString &Text);
    // Copies a finished part of the page into the output.
    void EmitPart(QTemporaryFile &Part);

    QString FTargetImageType = QStringLiteral("PNG");
    float FHTMLVer = 5.0f;
    QString FDocTitle;
    THtmlDocumentLayout FDocumentLayout = hdlDivs;

    TCssStyles FStyles;
    THtmlDivs FDivs;
    THtmlTableRows FRows;
    // The table rows and the divisions of the finished pages, encoded: the
    // page's head needs the style sheet of them all, and a long report
    // gives more text than memory should hold.
    std::unique_ptr<QTemporaryFile> FBuffer;
    std::unique_ptr<QTemporaryFile> FDivBuffer;
    int FPictureCounter = 0;
    int FLastBandStyle = 0;
    bool FRowOpened = false;
    int FLastRowOfPreviousPage = -1;
    int FPageOffset = 0;
    int FLowestBottom = 0;
};

} // namespace tabulix
