#pragma once

// The base of everything a report prints: bands and the objects on bands or
// on the page. Position and size are kept in millimetres (stored) and in
// screen pixels (working); colours are texts ("#RRGGBB", "=" expression, or
// empty). Every published setter is undoable: see TWZReport's command seam.

#include "platform/classes/Component.h"
#include "platform/graphics/Colors.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QVariant>

#include <functional>

namespace tabulix {

class TWZReport;
class TCanvas;
struct TWZPageRecord;
class TWZPageRecordReader;

enum TWZObjectState : quint8 { osInactive, osDesign, osReading, osWriting, osDrawing, osLiteDrawing };

enum TwzPropertyCommandKind : int;

// Frame bits.
enum : quint16 { wzFrameLeft = 1, wzFrameRight = 2, wzFrameTop = 4, wzFrameBottom = 8 };

// Right edge in the exclusive sense (left + width), as page geometry counts.
inline int RectRight(const QRect &r)
{
    return r.x() + r.width();
}
inline int RectBottom(const QRect &r)
{
    return r.y() + r.height();
}
inline QRect RectFromEdges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

class TWZPrintable : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(quint16 Frame READ Frame WRITE SetFrame)
    Q_PROPERTY(bool LeftBorderVisible READ LeftBorderVisible WRITE SetLeftBorderVisible)
    Q_PROPERTY(bool RightBorderVisible READ RightBorderVisible WRITE SetRightBorderVisible)
    Q_PROPERTY(bool TopBorderVisible READ TopBorderVisible WRITE SetTopBorderVisible)
    Q_PROPERTY(bool BottomBorderVisible READ BottomBorderVisible WRITE SetBottomBorderVisible)
    Q_PROPERTY(int BrushColor READ BrushColor WRITE SetBrushColor)
    Q_PROPERTY(int BrushStyle READ BrushStyle WRITE SetBrushStyle)
    Q_PROPERTY(int PenColor READ PenColor WRITE SetPenColor)
    Q_PROPERTY(int PenMode READ PenMode WRITE SetPenMode)
    Q_PROPERTY(int PenStyle READ PenStyle WRITE SetPenStyle)
    Q_PROPERTY(int PenWidth READ PenWidth WRITE SetPenWidth)
    Q_PROPERTY(QString OnPrint READ OnPrint WRITE SetOnPrint)
    Q_PROPERTY(QString OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(float LeftMM READ LeftMM WRITE SetLeftMM)
    Q_PROPERTY(float TopMM READ TopMM WRITE SetTopMM)
    Q_PROPERTY(float HeightMM READ HeightMM WRITE SetHeightMM)
    Q_PROPERTY(float WidthMM READ WidthMM WRITE SetWidthMM)
    Q_PROPERTY(bool AlignToParent READ AlignToParent WRITE SetAlignToParent)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString HyperLink READ HyperLink WRITE SetHyperLink)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(QString HighlightCondition READ HighlightCondition WRITE SetHighlightCondition)
    Q_PROPERTY(int HighlightBrushColor READ HighlightBrushColor WRITE SetHighlightBrushColor)
    Q_PROPERTY(int HighlightBrushStyle READ HighlightBrushStyle WRITE SetHighlightBrushStyle)
    Q_PROPERTY(int HyperLinkType READ HyperLinkType WRITE SetHyperLinkType)
    Q_PROPERTY(QString LineColor READ LineColor WRITE SetLineColor)
    Q_PROPERTY(QString BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(QString HighlightBackgroundColor READ HighlightBackgroundColor WRITE SetHighlightBackgroundColor)
    // The working pixels: set by name by undo commands, never streamed.
    Q_PROPERTY(int LeftPix READ LeftPix WRITE SetLeftPix STORED false)
    Q_PROPERTY(int TopPix READ TopPix WRITE SetTopPix STORED false)
    Q_PROPERTY(int WidthPix READ WidthPix WRITE SetWidthPix STORED false)
    Q_PROPERTY(int HeightPix READ HeightPix WRITE SetHeightPix STORED false)
public:
    // Without an owner, while a template is being loaded, the object goes to
    // the loading band (or the loading report's page). Objects other than
    // bands get a fresh name such as "Label1". Subclasses call their own
    // SetToDefaults at the end of their constructor.
    explicit TWZPrintable(TComponent *AOwner = nullptr);
    // Leaves the report's second-pass lists.
    ~TWZPrintable() override;

    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;

    virtual void SetToDefaults();

    TWZReport *OwnReport() const { return FOwnReport; }
    TWZObjectState ObjectState() const { return FObjectState; }
    void SetObjectState(TWZObjectState state) { FObjectState = state; }
    bool IsHighlighted() const { return FIsHighlighted; }
    bool IsBand() const { return FIsBand; }

    int Tag() const { return FTag; }
    quint16 Frame() const { return FFrame; }
    bool LeftBorderVisible() const { return FLeftBorderVisible; }
    bool RightBorderVisible() const { return FRightBorderVisible; }
    bool TopBorderVisible() const { return FTopBorderVisible; }
    bool BottomBorderVisible() const { return FBottomBorderVisible; }
    int BrushColor() const { return FBrushColor; }
    int BrushStyle() const { return FBrushStyle; }
    int PenColor() const { return FPenColor; }
    int PenMode() const { return FPenMode; }
    int PenStyle() const { return FPenStyle; }
    int PenWidth() const { return FPenWidth; }
    QString OnPrint() const { return FOnPrint; }
    QString OnClick() const { return FOnClick; }
    float LeftMM() const { return FLeftMM; }
    float TopMM() const { return FTopMM; }
    float HeightMM() const { return FHeightMM; }
    float WidthMM() const { return FWidthMM; }
    bool AlignToParent() const { return FAlignToParent; }
    bool Visible() const { return FVisible; }
    QString HyperLink() const { return FHyperLink; }
    QString Hint() const { return FHint; }
    QString HighlightCondition() const { return FHighlightCondition; }
    int HighlightBrushColor() const { return FHighlightBrushColor; }
    int HighlightBrushStyle() const { return FHighlightBrushStyle; }
    int HyperLinkType() const { return FHyperLinkType; }
    QString LineColor() const { return FLineColor; }
    QString BackgroundColor() const { return FBackgroundColor; }
    QString HighlightBackgroundColor() const { return FHighlightBackgroundColor; }

    int LeftPix() const { return FLeftPix; }
    int TopPix() const { return FTopPix; }
    int WidthPix() const { return FWidthPix; }
    int HeightPix() const { return FHeightPix; }
    // (LeftPix, TopPix) sized WidthPix x HeightPix.
    QRect ClientRect() const { return GetClientRect(); }
    QRect GetClientRect() const;

    void SetTag(int value);
    void SetFrame(quint16 value);
    void SetLeftBorderVisible(bool value);
    void SetRightBorderVisible(bool value);
    void SetTopBorderVisible(bool value);
    void SetBottomBorderVisible(bool value);
    // Legacy palette index; also sets BackgroundColor (0 clears it).
    virtual void SetBrushColor(int value);
    void SetBrushStyle(int value);
    // Legacy palette index; also sets LineColor.
    void SetPenColor(int value);
    void SetPenMode(int value);
    void SetPenStyle(int value);
    void SetPenWidth(int value);
    void SetOnPrint(const QString &value);
    void SetOnClick(const QString &value);
    // Negative sizes become 0.
    void SetLeftMM(float value);
    void SetTopMM(float value);
    void SetWidthMM(float value);
    void SetHeightMM(float value);
    virtual void SetAlignToParent(bool value);
    // Where AlignToParent puts the left edge: the parent's left edge here;
    // labels place themselves by their alignment.
    virtual int AlignedLeftPix() const { return 0; }
    void SetVisible(bool value);
    void SetHyperLink(const QString &value);
    void SetHint(const QString &value);
    void SetHighlightCondition(const QString &value);
    void SetHighlightBrushColor(int value);
    void SetHighlightBrushStyle(int value);
    // Outside 0..2, and always on a band, 0.
    void SetHyperLinkType(int value);
    virtual void SetBackgroundColor(const QString &value);
    void SetHighlightBackgroundColor(const QString &value);
    // An empty colour becomes black.
    void SetLineColor(const QString &value);

    // Widths and heights below 1 become 0.
    void SetLeftPix(int value);
    void SetTopPix(int value);
    void SetWidthPix(int value);
    void SetHeightPix(int value);

    void ChangeName(const QString &NewName);
    // Moves the object within its owner's components (the drawing order).
    void SetZOrder(int Position);

    // Whether the object can appear on paper (report warnings).
    virtual bool IsOnPaper();
    // (0, 0, WidthPix, HeightPix) less the pen width on each framed side.
    virtual QRect GetForegroundRect();
    // Highlight, OnDraw and the print script, while pages are formatted.
    virtual void Prepare(QRect &OutRect, bool &AVisible);
    // Runs the OnPrint script against the object's page rectangle R.
    void OnPrintEvent(QRect &R, bool &AVisible);

    // Drawing and page records. By the object state: osDesign draws on the
    // designer surface, osWriting writes the page record into the report's
    // page stream, osReading reads it back into the properties, osDrawing
    // draws from it, osLiteDrawing draws from the properties alone. OutRect
    // and AVisible change in place; Canvas may be null unless drawing.
    virtual void Draw(TCanvas *Canvas, QRect &OutRect, bool &AVisible);
    // The content inside the frame; nothing in the base.
    virtual void DrawForeGround(TCanvas *Canvas, QRect &OutRect);
    // Background, design marks and frame; OutRect shrinks by the frame.
    void DrawBackgroundAndFrame(TCanvas *Canvas, QRect &OutRect);
    // The object's picture for the exporters (leaves the state osLiteDrawing).
    // With IncludeBk the whole object, else only the foreground.
    virtual void GetBitmap(bool IncludeBk, QImage *Bmp);

    std::function<void(TWZPrintable *sender)> OnDraw;

protected:
    // For subclasses that name themselves after their own class.
    TWZPrintable(TComponent *AOwner, const QMetaObject &cls, bool isBand = false);

    // The undoable-setter pattern: equal values do nothing; the direct
    // branch runs `store`; the report, when there is one, is marked modified.
    template <class T, class Store>
    void Change(TwzPropertyCommandKind kind, const char *name, const T &current, const T &value, Store store)
    {
        if (current == value)
            return;
        if (!ChangeThroughCommand(kind, name, QVariant::fromValue(value)))
            store();
        MarkModified();
    }
    // Page-record helpers shared by the printable classes.
    bool ReadsPageRecord() const { return FObjectState == osReading || FObjectState == osDrawing; }
    bool DrawsOnCanvas() const
    {
        return FObjectState == osDesign || FObjectState == osDrawing || FObjectState == osLiteDrawing;
    }
    // The report's page stream; WZR-00004 when there is none.
    QIODevice &PageStream() const;
    // The major version of the engine that wrote the page records.
    int PageRecordMajorVersion() const;
    // Reads or writes the visibility byte (step two of Draw).
    void TransferVisibility(bool &AVisible);
    // The left, right, top and bottom of a page record, from the pixels of
    // the screen that formatted to ours.
    QRect ReadRecordRect(TWZPageRecordReader &in) const;
    // The colour of a colour text; "=" expressions only in preview.
    TColor ColorOfText(const QString &text);
    // Colour texts with the palette fallback of old templates; the
    // background with the highlight look outside osDesign.
    QString DrawingBackgroundText() const;
    QString DrawingLineText() const;
    // Entry `index` of the legacy palette as a colour text.
    static QString PaletteColorText(int index);
    // The hyperlink as the page record carries it.
    QString HyperLinkForRecord();
    // The file or folder a source text names: the value of an "=" expression,
    // else the trimmed text; taken from the template's folder when it names
    // nothing that exists. Empty for an empty name.
    QString FileNameOfSource(const QString &Text);
    // Stores what a page record holds (osReading), without undo and without
    // marking the report modified; pen mode and brush style only for shapes.
    void TakeRecord(const TWZPageRecord &record, bool withModeAndBrush);
    void StoreBrushColorDirect(int index, const QString &background)
    {
        FBrushColor = index;
        FBackgroundColor = background;
    }
    void StoreBackgroundColorDirect(const QString &text) { FBackgroundColor = text; }
    // True when the change went through an undo command.
    bool ChangeThroughCommand(TwzPropertyCommandKind kind, const char *name, const QVariant &value);
    void MarkModified();
    float PixelsPerMMX() const;
    float PixelsPerMMY() const;

private:
    friend class TWZReport;
    static TComponent *ResolveOwner(TComponent *owner, bool isBand);
    void Init(const QMetaObject &cls);
    void SetMMValue(int which, float value);
    void SetPixValue(int which, int value);
    void SetBorder(quint16 bit, bool &flag, bool value, const char *name);
    void ReapplyAlignToParent();

    TWZReport *FOwnReport = nullptr;
    // Where a record object reads its record when not from the report's
    // own stream (an export reading the page file on a thread of its own).
    QIODevice *FRecordStream = nullptr;
    TWZObjectState FObjectState = osInactive;
    bool FIsBand = false;
    bool FIsHighlighted = false;
    bool FVisible = true;
    bool FAlignToParent = false;
    int FTag = 0;
    quint16 FFrame = 0;
    bool FLeftBorderVisible = false;
    bool FRightBorderVisible = false;
    bool FTopBorderVisible = false;
    bool FBottomBorderVisible = false;
    int FBrushColor = 0;
    int FBrushStyle = 0;
    int FPenColor = 0;
    int FPenMode = 0;
    int FPenStyle = 0;
    int FPenWidth = 1;
    QString FOnPrint;
    QString FOnClick;
    int FHyperLinkType = 0;
    QString FHyperLink;
    QString FHint;
    QString FHighlightCondition;
    int FHighlightBrushColor = 0;
    int FHighlightBrushStyle = 0;
    float FLeftMM = 0;
    float FTopMM = 0;
    float FHeightMM = 0;
    float FWidthMM = 0;
    int FLeftPix = 0;
    int FTopPix = 0;
    int FHeightPix = 0;
    int FWidthPix = 0;
    QString FBackgroundColor;
    QString FHighlightBackgroundColor;
    QString FLineColor = QStringLiteral("#000000");
};

} // namespace tabulix
