#pragma once

// Pictures: one embedded in the template, one held in a data field, a
// picture file, and the desktop icon of a file or folder. All fill one
// bitmap before drawing and print it cropped, centred, stretched or with
// the object sized to it.

#include "platform/graphics/Bitmap.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzPrintable.h"

#include <QIODevice>

namespace tabulix {

class TWZImage : public TWZPrintable {
    Q_OBJECT
    Q_PROPERTY(tabulix::TBitmap *Bitmap READ Bitmap)
    Q_PROPERTY(QString Source READ Source WRITE SetSource)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(int StretchQuality READ StretchQuality WRITE SetStretchQuality)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(int SourceType READ SourceType WRITE SetSourceType)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(tabulix::TWZImageType ImageType READ ImageType WRITE SetImageType)
public:
    explicit TWZImage(TComponent *AOwner = nullptr);

    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;
    void SetToDefaults() override;

    TBitmap *Bitmap() const { return FBitmap; }
    QString Source() const { return FSource; }
    bool Stretch() const { return FStretch; }
    int StretchQuality() const { return FStretchQuality; }
    bool AutoSize() const { return FAutoSize; }
    bool Center() const { return FCenter; }
    // 0 embedded, 1 data field, 2 file, 3 file icon.
    int SourceType() const { return FSourceType; }
    bool Transparent() const { return FTransparent; }
    TWZImageType ImageType() const { return FImageType; }

    void SetSource(const QString &value);
    // Stretch and AutoSize exclude each other: turning one on turns the
    // other off.
    void SetStretch(bool value);
    void SetAutoSize(bool value);
    void SetStretchQuality(int value);
    void SetCenter(bool value);
    void SetSourceType(int value);
    void SetTransparent(bool value);
    void SetImageType(TWZImageType value);

    // The designer's picture editor: a copy of Bmp becomes the embedded
    // picture and Source "(w x h)"; a null or empty Bmp clears both.
    void AssignPicture(const QImage *Bmp);
    // With AutoSize, the bounds that fit the picture and the framed sides
    // (the object's own rectangle otherwise); NeedApply sizes the object.
    QRect AdjustBounds(const QImage *Bmp, bool NeedApply);

    // Fills the bitmap from the object's source; the embedded picture is
    // only made device-independent.
    virtual void LoadPicture();

    void DrawForeGround(TCanvas *Canvas, QRect &OutRect) override;

protected:
    TWZImage(TComponent *AOwner, const QMetaObject &cls);
    // A data field's or file's bytes from the position of `data`: the kind
    // is ImageType, or found from the bytes for itAutoDetect; a picture
    // that does not decode leaves the bitmap empty.
    void LoadPictureFromStream(QIODevice &data);
    // The file the source names: an "=" expression's value, else the trimmed
    // text, taken from the template's folder when it names nothing that exists.
    QString SourceFileName();

    TBitmap *FBitmap;
    qint32 FSourceType = 0;
    bool FStretch = false;
    bool FAutoSize = false;
    qint32 FStretchQuality = 0;
    bool FCenter = false;
    QString FSource;
    bool FTransparent = false;
    TWZImageType FImageType = itAutoDetect;
};

// The picture in the data field named by Source.
class TWZDBImage : public TWZImage {
    Q_OBJECT
public:
    explicit TWZDBImage(TComponent *AOwner = nullptr);
    void DefineProperties(TPropertyTable &table) const override;
    void SetToDefaults() override;
    void LoadPicture() override;
};

// The picture file named by Source ("=" and an expression giving the name).
class TWZFileImage : public TWZImage {
    Q_OBJECT
public:
    explicit TWZFileImage(TComponent *AOwner = nullptr);
    void DefineProperties(TPropertyTable &table) const override;
    void SetToDefaults() override;
    void LoadPicture() override;
};

// The desktop icon of the file or folder named by Source: IconIndex below
// -1 the small icon, -1 the usual one, 0 or more that image of an icon file
// (the usual icon for any other file).
class TWZFileIcon : public TWZImage {
    Q_OBJECT
    Q_PROPERTY(int IconIndex READ IconIndex WRITE SetIconIndex)
public:
    explicit TWZFileIcon(TComponent *AOwner = nullptr);
    void DefineProperties(TPropertyTable &table) const override;
    void SetToDefaults() override;
    int IconIndex() const { return FIconIndex; }
    void SetIconIndex(int value);
    void LoadPicture() override;

private:
    qint32 FIconIndex = -1;
};

} // namespace tabulix
