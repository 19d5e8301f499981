#pragma once

// Text objects: a label prints its own text; a data text the value of a
// data field, an expression object the value of a report expression (both
// through a mask); a file text the content of a text file. All share the
// label's fonts, alignment, indent, rotation, wrapping, automatic size and
// stretching, and hiding of zeros.

#include "platform/data/FieldType.h"
#include "wzreport/engine/wzPrintable.h"

namespace tabulix {

class TWZLabel : public TWZPrintable {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool AutoStretch READ AutoStretch WRITE SetAutoStretch)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool HideZeros READ HideZeros WRITE SetHideZeros)
    Q_PROPERTY(int Align READ Align WRITE SetAlign)
    Q_PROPERTY(int VertAlign READ VertAlign WRITE SetVertAlign)
    Q_PROPERTY(int TextAngle READ TextAngle WRITE SetTextAngle)
    Q_PROPERTY(QString FontName READ FontName WRITE SetFontName)
    Q_PROPERTY(int FontCharset READ FontCharset WRITE SetFontCharset)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(int FontStyle READ FontStyle WRITE SetFontStyle)
    Q_PROPERTY(int FontSize READ FontSize WRITE SetFontSize)
    Q_PROPERTY(int TextIndent READ TextIndent WRITE SetTextIndent)
    Q_PROPERTY(QString HighlightFontName READ HighlightFontName WRITE SetHighlightFontName)
    Q_PROPERTY(int HighlightFontColor READ HighlightFontColor WRITE SetHighlightFontColor)
    Q_PROPERTY(int HighlightFontStyle READ HighlightFontStyle WRITE SetHighlightFontStyle)
    Q_PROPERTY(int HighlightFontSize READ HighlightFontSize WRITE SetHighlightFontSize)
    Q_PROPERTY(QString ForegroundColor READ ForegroundColor WRITE SetForegroundColor)
    Q_PROPERTY(QString HighlightForegroundColor READ HighlightForegroundColor WRITE SetHighlightForegroundColor)
    Q_PROPERTY(bool FontBold READ FontBold WRITE SetFontBold)
    Q_PROPERTY(bool FontItalic READ FontItalic WRITE SetFontItalic)
    Q_PROPERTY(bool FontUnderline READ FontUnderline WRITE SetFontUnderline)
    Q_PROPERTY(bool FontStrikeOut READ FontStrikeOut WRITE SetFontStrikeOut)
    Q_PROPERTY(bool HighlightFontBold READ HighlightFontBold WRITE SetHighlightFontBold)
    Q_PROPERTY(bool HighlightFontItalic READ HighlightFontItalic WRITE SetHighlightFontItalic)
    Q_PROPERTY(bool HighlightFontUnderline READ HighlightFontUnderline WRITE SetHighlightFontUnderline)
    Q_PROPERTY(bool HighlightFontStrikeOut READ HighlightFontStrikeOut WRITE SetHighlightFontStrikeOut)
public:
    explicit TWZLabel(TComponent *AOwner = nullptr);

    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;
    void SetToDefaults() override;

    QString Text() const { return FText; }
    bool AutoSize() const { return FAutoSize; }
    bool AutoStretch() const { return FAutoStretch; }
    bool WordWrap() const { return FWordWrap; }
    bool HideZeros() const { return FHideZeros; }
    int Align() const { return FAlign; }
    int VertAlign() const { return FVertAlign; }
    int TextAngle() const { return FTextAngle; }
    QString FontName() const { return FFontName; }
    int FontCharset() const { return FFontCharset; }
    int FontColor() const { return FFontColor; }
    int FontStyle() const { return FFontStyle; }
    int FontSize() const { return FFontSize; }
    int TextIndent() const { return FTextIndent; }
    QString HighlightFontName() const { return FHighlightFontName; }
    int HighlightFontColor() const { return FHighlightFontColor; }
    int HighlightFontStyle() const { return FHighlightFontStyle; }
    int HighlightFontSize() const { return FHighlightFontSize; }
    QString ForegroundColor() const { return FForegroundColor; }
    QString HighlightForegroundColor() const { return FHighlightForegroundColor; }
    bool FontBold() const { return FFontStyle & 1; }
    bool FontItalic() const { return FFontStyle & 2; }
    bool FontStrikeOut() const { return FFontStyle & 4; }
    bool FontUnderline() const { return FFontStyle & 8; }
    bool HighlightFontBold() const { return FHighlightFontStyle & 1; }
    bool HighlightFontItalic() const { return FHighlightFontStyle & 2; }
    bool HighlightFontStrikeOut() const { return FHighlightFontStyle & 4; }
    bool HighlightFontUnderline() const { return FHighlightFontStyle & 8; }

    void SetText(const QString &value);
    void SetAutoSize(bool value);
    void SetAutoStretch(bool value);
    void SetWordWrap(bool value);
    void SetHideZeros(bool value);
    // Re-applies AlignToParent when it is on.
    void SetAlign(int value);
    void SetVertAlign(int value);
    void SetTextAngle(int value);
    void SetFontName(const QString &value);
    void SetFontCharset(int value);
    // Legacy palette index; also sets ForegroundColor.
    void SetFontColor(int value);
    // Bits: 1 bold, 2 italic, 4 strike-out, 8 underline.
    void SetFontStyle(int value);
    void SetFontSize(int value);
    void SetTextIndent(int value);
    void SetHighlightFontName(const QString &value);
    void SetHighlightFontColor(int value);
    void SetHighlightFontStyle(int value);
    void SetHighlightFontSize(int value);
    void SetForegroundColor(const QString &value);
    void SetHighlightForegroundColor(const QString &value);
    void SetFontBold(bool value);
    void SetFontItalic(bool value);
    void SetFontUnderline(bool value);
    void SetFontStrikeOut(bool value);
    void SetHighlightFontBold(bool value);
    void SetHighlightFontItalic(bool value);
    void SetHighlightFontUnderline(bool value);
    void SetHighlightFontStrikeOut(bool value);

    // Flush left, right or centred by Align, within the margins on a band.
    int AlignedLeftPix() const override;

    // The text to print.
    virtual QString GetValue();
    // The bounds the label needs for Text with AutoSize or AutoStretch
    // (its own rectangle with neither); NeedApply moves and sizes it.
    QRect AdjustBounds(TCanvas &Canvas, const QString &Text, bool NeedApply);

    bool IsOnPaper() override;
    QRect GetForegroundRect() override;
    void DrawForeGround(TCanvas *Canvas, QRect &OutRect) override;

protected:
    TWZLabel(TComponent *AOwner, const QMetaObject &cls);
    // A data text printing a boolean as a box.
    virtual bool DrawsBoolean() { return false; }

private:
    void SetStyleBit(int &style, int bit, bool value, const char *name);

    QString FText;
    bool FAutoSize = false;
    bool FAutoStretch = false;
    bool FWordWrap = false;
    bool FHideZeros = false;
    qint32 FTextAngle = 0;
    QString FFontName;
    qint32 FFontCharset = 1;
    qint32 FFontColor = 0;
    qint32 FFontStyle = 0;
    qint32 FFontSize = 8;
    qint32 FAlign = 0;
    qint32 FVertAlign = 0;
    qint32 FTextIndent = 2;
    QString FHighlightFontName;
    qint32 FHighlightFontColor = 9;
    qint32 FHighlightFontStyle = 0;
    qint32 FHighlightFontSize = 8;
    QString FForegroundColor = QStringLiteral("#000000");
    QString FHighlightForegroundColor = QStringLiteral("#FF0000");
};

// The value of the data field named by Text, through Mask.
class TWZDBText : public TWZLabel {
    Q_OBJECT
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
public:
    explicit TWZDBText(TComponent *AOwner = nullptr);
    void Assign(const TPersistent *source) override;
    void SetToDefaults() override;
    QString Mask() const { return FMask; }
    void SetMask(const QString &value);
    TFieldType DataType() const;
    QString GetValue() override;

protected:
    bool DrawsBoolean() override;

private:
    QString FMask;
};

// The content of the text file named by Text ("=" and an expression giving
// the name), relative to the template's folder when not found as it stands.
class TWZFileText : public TWZLabel {
    Q_OBJECT
public:
    explicit TWZFileText(TComponent *AOwner = nullptr);
    QString GetValue() override;
};

// The value of the report expression in Text, through Mask.
class TWZExpression : public TWZLabel {
    Q_OBJECT
    Q_PROPERTY(int CalcType READ CalcType WRITE SetCalcType)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
public:
    explicit TWZExpression(TComponent *AOwner = nullptr);
    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;
    void SetToDefaults() override;
    int CalcType() const { return FCalcType; }
    void SetCalcType(int value);
    QString Mask() const { return FMask; }
    void SetMask(const QString &value);
    // The type the expression's names and numbers suggest.
    TFieldType DataType() const;
    QString GetValue() override;
    // Hidden zeros and the mask applied to an evaluated value.
    QString FormatExpressionValue(const QString &Value);

private:
    qint32 FCalcType = 0;
    QString FMask;
};

} // namespace tabulix
