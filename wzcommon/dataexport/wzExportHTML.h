#pragma once

// Records as an HTML document holding one table: a head with a few style
// rules, an optional title heading, a header row and one table row per
// record (or several records side by side), cells styled inline with the
// grid's or the exporter's fonts and colours. Pictures of blob cells can be
// saved beside the document and shown with image tags. With a template the
// exporter fills the template's commands instead.

#include "platform/graphics/Font.h"
#include "platform/graphics/Picture.h"
#include "wzcommon/dataexport/wzExport.h"
#include "wzcommon/dataexport/wzExportDocument.h"
#include "wzcommon/expressions/wzHTMLParser.h"

#include <memory>
#include <vector>

namespace tabulix {

enum TTargetImageFormat {
    tifUseSource,
    tifUseGridSettings,
    tifBitmap,
    tifJPEG,
    tifGIF,
    tifPNG,
    tifMetafile,
    tifIcon
};

struct TCSSStyle {
    QString Color;
    QString FontFamily;
    QString FontWeight;
    QString FontStyle;
    QString FontSize;
    QString TextDecoration;
};

// What the picture of a cell is saved as and where.
struct THTMLImageRequest {
    bool FromTemplate = false;
    QString ImageType;  // template: "png", "gif", "jpg", "jpeg" or "<autodetect>"
    QString Folder;     // template: a folder or "<auto>"
    QString BaseName;   // template: base name of numbered files
    QString FileName;   // template: a fixed file name, or "" / "<auto>"
    QString AltText;
    int Width = -1;     // template: -1 takes the picture's
    int Height = -1;
};

class TWZExport2HTML : public TWZExport {
    Q_OBJECT
    Q_PROPERTY(bool IncludeImages READ IncludeImages WRITE SetIncludeImages)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(QString TableTitle READ TableTitle WRITE SetTableTitle)
    Q_PROPERTY(QString TableId READ TableId WRITE SetTableId)
    Q_PROPERTY(QString Template READ Template WRITE SetTemplate)
    Q_PROPERTY(tabulix::TTargetImageFormat TargetImageFormat READ TargetImageFormat WRITE SetTargetImageFormat)
    Q_PROPERTY(bool UseRawData READ UseRawData WRITE SetUseRawData)
    Q_PROPERTY(bool AppendAsTable READ AppendAsTable WRITE SetAppendAsTable)
    Q_PROPERTY(tabulix::TCellBorderType CellBorderType READ CellBorderType WRITE SetCellBorderType)
public:
    TWZExport2HTML();
    ~TWZExport2HTML() override;

    std::unique_ptr<TWZExport> CreateInstance() const override { return std::make_unique<TWZExport2HTML>(); }
    QString GetDescription() const override { return QStringLiteral("HTML"); }
    void DefineProperties(TPropertyTable &table) const override;
    // A template is only filled into a new or replaced file.
    QList<TExportMode> ContinuableModes() const override
    {
        return FTemplate.isEmpty() ? QList<TExportMode>{emAppend} : QList<TExportMode>{};
    }

    bool IncludeImages() const { return FIncludeImages; }
    void SetIncludeImages(bool value) { FIncludeImages = value; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString &value) { FTitle = value; }
    QString TableTitle() const { return FTableTitle; }
    void SetTableTitle(const QString &value) { FTableTitle = value; }
    QString TableId() const { return FTableId; }
    void SetTableId(const QString &value) { FTableId = value; }
    QString Template() const { return FTemplate; }
    void SetTemplate(const QString &value) { FTemplate = value; }
    TTargetImageFormat TargetImageFormat() const { return FTargetImageFormat; }
    void SetTargetImageFormat(TTargetImageFormat value) { FTargetImageFormat = value; }
    bool UseRawData() const { return FUseRawData; }
    void SetUseRawData(bool value) { FUseRawData = value; }
    bool AppendAsTable() const { return FAppendAsTable; }
    void SetAppendAsTable(bool value) { FAppendAsTable = value; }
    TCellBorderType CellBorderType() const { return FCellBorderType; }
    void SetCellBorderType(TCellBorderType value) { FCellBorderType = value; }

    // None until set.
    const TFont *TableTitleFont() const { return FTableTitleFont.get(); }
    const TFont *ColHeadersFont() const { return FColHeadersFont.get(); }
    const TFont *RowsFont() const { return FRowsFont.get(); }
    // A font text ("name; size; styles; colour"); blank leaves the font.
    void SetTableTitleFontStr(const QString &s);
    void SetColHeadersFontStr(const QString &s);
    void SetRowsFontStr(const QString &s);

    // An index page beside the last export file, one link per line
    // "file=caption"; false when the user skipped or cancelled overwriting.
    bool CreateIndexFile(const QStringList &FileMappings, QString &FileName);

    void ExportToFile(QString &FileName) override;
    void ExportData() override;

    // The text of a cell: escaped, line breaks as <br>, wrapped in a span
    // and font-style tags for what is given (empty name, size 0 and clNone
    // give nothing).
    static QString FormatCellText(const QString &Text, const QString &FontName, TColor Color, int Size,
                                  TFontStyles Styles);
    static QString EscapeHTMLText(const QString &Text);
    static QString ColorToHTMLHex(TColor Color);

    void GetFunctionParamCount(const QString &FunctionName, qint32 &FunctionParamCount,
                               TFunctionParamDefs &FunctionParamDefs) override;
    void GetFunctionValue(const QString &FunctionName, const TFunctionParams &FunctionParams,
                          TFunctionValue &FunctionValue, bool &CancelCalcExpression, QString &ErrMsg) override;
    void HandleRowError(const QString &ErrorMessage, const QString &TargetName, quint32 RowNo, bool &SkipRecord,
                        bool CanRaise) override;

protected:
    void PrepareAppend(QIODevice &stream) override;
    void WriteHeader() override;
    void WriteTitle() override;
    void WriteRecord(bool KeepBuffered, bool UpdateAggregates) override;
    void WriteCell(int GridColumn, int MappingIndex, bool Totals) override;
    void WriteFooter() override;
    void OpenRow() override;
    void CloseRow() override;
    void WriteWatermark(const QString &AText);
    QString ExternalFunctionNames() const override;

    // The image tag of a field's picture in the current record; empty when
    // there is none. Alignment turns "center" in table mode.
    QString MakeImageTag(const TField *Field, int GridColumn, const THTMLImageRequest &Request,
                         QString &Alignment);

private:
    friend class THTMLTemplateFiller;

    QStringList DocHeadLines() const;
    void WriteDocHead();
    QString WriteHeaderCellText(int GridColumn, int MappingIndex, const QString &Text, bool WithBackground,
                                bool WithWidth);
    QString CellFontText(const QString &Text, const TFont *Font) const;
    QString ImageFolder(const QString &Folder, QString &FolderName) const;
    void ExportTemplateToFile(QString &FileName);
    void FillTemplate();
    // The pictures the template's own tags show by a relative path, copied
    // from beside the template to the same place beside the output, so
    // that the written page shows them too.
    void StageTemplatePictures(const THTMLTokens &Tokens);
    // One rendering of the loop body being filled, as the record step of a
    // template loop.
    void WriteTemplateBody();
    bool GridStyling() const;

    bool FAltRow = false;
    int FImageCounter = 0;
    bool FIncludeImages = false;
    QString FTitle;
    QString FTableTitle;
    QString FTableId;
    float FHTMLVer = 5.0f;
    QString FTableTitleTag = QStringLiteral("h1");
    bool FAppendAsTable = false;
    bool FUseStyleSheet = false;
    QString FTemplate;
    std::unique_ptr<TFont> FTableTitleFont;
    std::unique_ptr<TFont> FColHeadersFont;
    std::unique_ptr<TFont> FRowsFont;
    TCellBorderType FCellBorderType = cbtNone;
    std::vector<TCSSStyle> FCSSStyles;
    TTargetImageFormat FTargetImageFormat = tifUseSource;
    bool FUseRawData = false;
    bool FColWidthsProcessed = false;
    bool FRowOpened = false;
    // The template export writes through its own evaluator.
    bool FInTemplate = false;
    const THTMLTokens *FTemplateBody = nullptr;
    bool FTemplateRecordLoop = false;
};

} // namespace tabulix
