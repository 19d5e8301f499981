/*
 * Brings a picture into one bitmap per object, then writes it to a page record, reads it back from
 * one, or paints it. DrawForeGround drives this: it takes picture and settings either from the
 * record or from the virtual LoadPicture and the object's own fields. The derived classes'
 * LoadPicture empties the bitmap, finds the bytes or the icon, and ends with
 * TWZImage::LoadPicture, which makes the result device-independent. Bytes from fields and files
 * pass through LoadPictureFromStream. FSourceType ties the steps together: above 0 the bitmap is
 * dropped after each use.
 */
#include "wzreport/engine/wzImage.h"

#include "platform/classes/PropertyTable.h"
#include "platform/data/DataSet.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "platform/os/FileIcon.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzDrawing.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QtEndian>

namespace tabulix {

namespace {

// itAutoDetect gives gkNone, which LoadPictureFromStream takes as the cue to find the kind from
// the bytes.
TGraphicKind graphicKindOf(TWZImageType type)
{
    switch (type) {
    case itBitmap: return gkBitmap;
    case itPNG: return gkPNG;
    case itJPEG: return gkJPEG;
    case itGIF: return gkGIF;
    case itIcon: return gkIcon;
    case itMetafile: return gkMetafile;
    case itAutoDetect: break;
    }
    return gkNone;
}

// A picture drawn at (0, 0) on a white bitmap of its size.
QImage onWhiteBitmap(const QImage &picture)
{
    // The format has no alpha channel and a new QImage starts with undefined pixels, so the white
    // fill must come before the drawing; see-through parts of the picture end up white.
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, picture);
    return out;
}

// Whether the size a BMP claims fits the bytes it brings: formatting writes
// its pictures uncompressed, so a picture that claims more pixels than its
// bytes can hold (or more than any picture may have) was made by hand.
bool bitmapFitsItsBytes(const QByteArray &bytes)
{
    // The size fields of the shortest header end at byte 26. Anything from the 14 bytes of the
    // file header up to there is left for the decoder to judge; less is refused.
    if (bytes.size() < 26)
        return bytes.size() >= 14;
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const quint32 headerSize = qFromLittleEndian<quint32>(b + 14);
    qint64 width = 0, height = 0, bitCount = 0, compression = 0;
    // A header size of 12 marks the old core header, whose width and height are unsigned 16-bit
    // numbers. The other headers hold signed 32-bit ones and put the bit count further back.
    if (headerSize == 12) {
        width = qFromLittleEndian<quint16>(b + 18);
        height = qFromLittleEndian<quint16>(b + 20);
        bitCount = qFromLittleEndian<quint16>(b + 24);
    } else {
        // The compression field ends at byte 34; a shorter picture passes here and is left to the
        // decoder.
        if (bytes.size() < 34)
            return true;
        width = qFromLittleEndian<qint32>(b + 18);
        // A negative height means rows stored top down. It is widened before std::abs because the
        // lowest 32-bit value has no positive counterpart in an int.
        height = std::abs(qint64(qFromLittleEndian<qint32>(b + 22)));
        bitCount = qFromLittleEndian<quint16>(b + 28);
        compression = qFromLittleEndian<quint32>(b + 30);
    }
    if (width < 0)
        return false;
    // Both factors fit in 32 bits, so the product cannot overflow a qint64. The limit holds for
    // compressed pictures too, as it stands before the test of the compression.
    if (width * height > TPicture::maxPixels)
        return false;
    // Only plain pixels (0) and bit-field pixels (3) have a length that follows from the size; for
    // the rest the pixel limit is the whole test.
    if (compression != 0 && compression != 3)
        return true;
    // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 =
    // 8 units, 32 bytes. Five such rows need 160 bytes. A bit count of 0 is reckoned as 1.
    const qint64 stride = (width * std::max<qint64>(bitCount, 1) + 31) / 32 * 4;
    return stride * height <= bytes.size();
}

// The BMP file form of a page record; its length comes from its header and
// must lie within the stream.
QImage readRecordBitmap(QIODevice &stream)
{
    // Peeking leaves the position at the "BM", so the later read takes in the whole file form,
    // header included.
    const QByteArray head = stream.peek(6);
    if (head.size() < 6)
        RaiseInvalidReportStructure();
    // Bytes 2 to 5 of a BMP hold its total length, so the record needs no length of its own.
    const quint32 length = qFromLittleEndian<quint32>(head.constData() + 2);
    if (!head.startsWith("BM") || length < 14 || qint64(length) > stream.bytesAvailable())
        RaiseInvalidReportStructure();
    // Taking exactly the stated length leaves the stream just behind the picture, even when the
    // picture then turns out not to decode.
    const QByteArray bytes = stream.read(length);
    if (bytes.size() != qint64(length))
        RaiseInvalidReportStructure();
    // Tested before decoding, so that a small record claiming huge dimensions never makes the
    // decoder reserve memory for them.
    if (!bitmapFitsItsBytes(bytes))
        RaiseInvalidReportStructure();
    try {
        return TPicture::fromData(bytes).image();
    } catch (const Exception &) {
        // Ignored: a bitmap no reader decodes loads as an empty picture; the report stands.
        return QImage();
    }
}

} // namespace

// --- image --------------------------------------------------------------------

TWZImage::TWZImage(TComponent *AOwner)
    : TWZImage(AOwner, staticMetaObject)
{
}

// Derived classes pass their own staticMetaObject through here to TWZPrintable. FBitmap has to
// exist before the body runs, because SetToDefaults clears it.
TWZImage::TWZImage(TComponent *AOwner, const QMetaObject &cls)
    : TWZPrintable(AOwner, cls)
    , FBitmap(new TBitmap(this))
{
    // Named with its class, as a virtual call in a constructor does not reach derived classes.
    // Each derived constructor therefore calls its own SetToDefaults again, which is what sets its
    // FSourceType.
    TWZImage::SetToDefaults();
}

void TWZImage::DefineProperties(TPropertyTable &table) const
{
    TWZPrintable::DefineProperties(table);
    // These defaults repeat the values that SetToDefaults gives the fields; a change to one has to
    // be made in the other.
    table.SetDefault("Stretch", false)
        .SetDefault("StretchQuality", 0)
        .SetDefault("AutoSize", false)
        .SetDefault("Center", false)
        .SetDefault("Transparent", false)
        .SetWords("ImageType", {QStringLiteral("itAutoDetect"), QStringLiteral("itBitmap"), QStringLiteral("itPNG"),
                                QStringLiteral("itJPEG"), QStringLiteral("itGIF"), QStringLiteral("itIcon"),
                                QStringLiteral("itMetafile")})
        .SetDefault("ImageType", QStringLiteral("itAutoDetect"));
}

// Writes the fields directly, so neither Change nor MarkModified is called. Overrides call this
// first and then set their FSourceType, which is put back to 0 here.
void TWZImage::SetToDefaults()
{
    TWZPrintable::SetToDefaults();
    FBitmap->Clear();
    FSource.clear();
    FStretch = false;
    FCenter = false;
    FTransparent = false;
    FAutoSize = false;
    FStretchQuality = 0;
    FImageType = itAutoDetect;
    FSourceType = 0;
}

// FSourceType is not copied: the target keeps the one of its own class. The order of SetStretch
// and SetAutoSize does not matter while at most one of them is on in the source, since switching
// one off leaves the other alone.
void TWZImage::Assign(const TPersistent *source)
{
    TWZPrintable::Assign(source);
    if (const auto *other = qobject_cast<const TWZImage *>(source)) {
        FBitmap->Assign(other->FBitmap);
        SetSource(other->FSource);
        SetStretch(other->FStretch);
        SetCenter(other->FCenter);
        SetTransparent(other->FTransparent);
        SetImageType(other->FImageType);
        SetStretchQuality(other->FStretchQuality);
        SetAutoSize(other->FAutoSize);
    }
}

void TWZImage::SetSource(const QString &value)
{
    Change(pckString, "Source", FSource, value, [&] { FSource = value; });
}

// AutoSize is cleared as a plain field inside the callback, so Change is told of "Stretch" only.
// Turning Stretch off does not bring AutoSize back.
void TWZImage::SetStretch(bool value)
{
    Change(pckInvertBoolean, "Stretch", FStretch, value, [&] {
        FStretch = value;
        if (value)
            FAutoSize = false;
    });
}

void TWZImage::SetAutoSize(bool value)
{
    Change(pckInvertBoolean, "AutoSize", FAutoSize, value, [&] {
        FAutoSize = value;
        if (value)
            FStretch = false;
    });
}

// Does not go through Change; the early return keeps an equal value from marking the object as
// modified.
void TWZImage::SetStretchQuality(int value)
{
    if (FStretchQuality == value)
        return;
    FStretchQuality = value;
    MarkModified();
}

void TWZImage::SetCenter(bool value)
{
    Change(pckInvertBoolean, "Center", FCenter, value, [&] { FCenter = value; });
}

// A value above 0 makes AdjustBounds and DrawForeGround empty the bitmap after use, so an embedded
// picture, which nothing reloads, needs 0 here.
void TWZImage::SetSourceType(int value)
{
    if (FSourceType == value)
        return;
    FSourceType = value;
    MarkModified();
}

void TWZImage::SetTransparent(bool value)
{
    Change(pckInvertBoolean, "Transparent", FTransparent, value, [&] { FTransparent = value; });
}

void TWZImage::SetImageType(TWZImageType value)
{
    Change(pckImageType, "ImageType", int(FImageType), int(value), [&] { FImageType = value; });
}

// A picture of 640 by 480 pixels gives the source text "(640 x 480)". The object is marked
// modified in both branches, even when the picture is the same as before.
void TWZImage::AssignPicture(const QImage *Bmp)
{
    if (!Bmp || Bmp->isNull()) {
        FSource.clear();
        FBitmap->Clear();
    } else {
        FBitmap->SetImage(*Bmp);
        FSource = QStringLiteral("(%1 x %2)").arg(Bmp->width()).arg(Bmp->height());
    }
    MarkModified();
}

// Without AutoSize the object's rectangle is returned at once and NeedApply has no effect. The
// first parameter is not used: the picture measured is the one LoadPicture brings.
QRect TWZImage::AdjustBounds(const QImage *, bool NeedApply)
{
    QRect result = ClientRect();
    if (!FAutoSize)
        return result;
    // Loading as if for writing a page: the design state loads nothing.
    const TWZObjectState saved = ObjectState();
    SetObjectState(osWriting);
    // The state is put back on both ways out, or a failed load would leave the object in the
    // writing state.
    try {
        LoadPicture();
    } catch (...) {
        SetObjectState(saved);
        throw;
    }
    SetObjectState(saved);
    if (!FBitmap->Empty()) {
        const QRect inner = TWZPrintable::GetForegroundRect();
        // Adds up what the frame takes on both sides. An object 100 wide whose inner rectangle
        // runs from 2 to 98 gives 2 + (100 - 98) = 4, so a picture 50 wide asks for a width of 54.
        const int framedX = inner.left() + (WidthPix() - RectRight(inner));
        const int framedY = inner.top() + (HeightPix() - RectBottom(inner));
        result.setWidth(FBitmap->Width() + framedX);
        result.setHeight(FBitmap->Height() + framedY);
        if (FSourceType > 0)
            FBitmap->Clear();
    }
    if (NeedApply) {
        SetWidthPix(result.width());
        SetHeightPix(result.height());
    }
    return result;
}

// Derived versions call this last. The image is set again only if the conversion changed its
// format, so repeated drawing of an embedded picture leaves the bitmap alone.
void TWZImage::LoadPicture()
{
    if (!FBitmap->Empty()) {
        const QImage converted = DeviceIndependentBitmap(FBitmap->Image());
        if (converted.format() != FBitmap->Image().format())
            FBitmap->SetImage(converted);
    }
}

void TWZImage::LoadPictureFromStream(QIODevice &data)
{
    FBitmap->Clear();
    int offset = 0;
    // With a fixed ImageType the offset stays 0 and the bytes must start with the picture itself.
    // Only detection can find a picture behind a leading header.
    TGraphicKind kind = graphicKindOf(FImageType);
    if (kind == gkNone)
        kind = GraphicClassFromStream(data, offset);
    const qint64 left = data.size() - data.pos();
    // Nothing is loaded when the kind is unknown, the data is at most one byte long, or no byte is
    // left behind the offset.
    if (kind == gkNone || data.size() <= 1 || left <= offset)
        return;
    // Compressed pictures are far smaller than their pixels.
    if (left - offset > TPicture::maxPixels * 4)
        return;
    data.skip(offset);
    // The decoder finds the kind by itself and it must agree with the wanted one: with itPNG asked
    // for, JPEG bytes leave the bitmap empty.
    try {
        const TPicture picture = TPicture::fromData(data.readAll());
        // A picture of another kind than the one asked for does not load.
        if (picture.kind() == kind && !picture.isEmpty())
            FBitmap->SetImage(onWhiteBitmap(picture.image()));
    } catch (const Exception &) {
        // Ignored: a picture no reader decodes loads as none; the report stands.
        FBitmap->Clear();
    }
}

QString TWZImage::SourceFileName()
{
    return FileNameOfSource(FSource);
}

// Works in three steps: obtain picture and settings, write them in the writing state, paint them
// if the state draws. All steps use the local settings, so drawing a page record leaves the
// object's properties untouched unless the state is osReading.
void TWZImage::DrawForeGround(TCanvas *Canvas, QRect &OutRect)
{
    bool transparent = false;
    bool center = false;
    bool stretch = false;
    bool autoSize = false;
    if (ReadsPageRecord()) {
        QIODevice &stream = PageStream();
        TWZPageRecordReader in(stream, PageRecordMajorVersion());
        // The order of the reads mirrors the writes further down; a change to one side needs the
        // same change in the other. AutoSize is in the record only from major version 3 on.
        transparent = in.ReadBool();
        center = in.ReadBool();
        stretch = in.ReadBool();
        autoSize = in.MajorVersion() >= 3 ? in.ReadBool() : false;
        QImage picture;
        // The first number says whether there is a picture, the second, 0, that its BMP form
        // follows. The && matters: without a picture the writer leaves the second number out, so
        // it must not be read.
        if (in.ReadInt32() != 0 && in.ReadInt32() == 0)
            picture = readRecordBitmap(stream);
        FBitmap->SetImage(picture);
        if (ObjectState() == osReading) {
            FTransparent = transparent;
            FCenter = center;
            FStretch = stretch;
            FAutoSize = autoSize;
        }
    } else {
        LoadPicture();
        transparent = FTransparent;
        center = FCenter;
        stretch = FStretch;
        autoSize = FAutoSize;
    }

    if (ObjectState() == osWriting) {
        TWZPageRecordWriter out(PageStream());
        out.WriteBool(transparent);
        out.WriteBool(center);
        out.WriteBool(stretch);
        out.WriteBool(autoSize);
        // An empty picture is recorded as a single 0, and the record ends there.
        out.WriteInt32(FBitmap->Empty() ? 0 : 1);
        if (!FBitmap->Empty()) {
            out.WriteInt32(0);
            const QByteArray bmp = TPicture(DeviceIndependentBitmap(FBitmap->Image())).toData(gkBitmap);
            out.WriteBytes(bmp);
        }
    }

    if (DrawsOnCanvas() && Canvas && !FBitmap->Empty()) {
        FBitmap->SetTransparent(transparent);
        const TColor key = transparent ? clDefault : clNone;
        const QImage &image = FBitmap->Image();
        // AutoSize wins over Stretch, as the object already takes its size from the picture. A
        // picture of 300 by 200 in a rectangle of 100 by 80 shows its top left 100 by 80 pixels,
        // and centring then moves it by 0.
        if (!stretch || autoSize) {
            // Cropped to what the rectangle shows, before any centring.
            const QImage copy = DeviceIndependentBitmap(
                image.copy(0, 0, std::min(image.width(), OutRect.width()), std::min(image.height(), OutRect.height())));
            int x = OutRect.left();
            int y = OutRect.top();
            if (center) {
                x += OutRect.width() / 2 - copy.width() / 2;
                y += OutRect.height() / 2 - copy.height() / 2;
            }
            TPicture picture(copy);
            picture.setTransparentColor(key);
            Canvas->Draw(x, y, picture);
        } else {
            TPicture picture(image);
            picture.setTransparentColor(key);
            Canvas->StretchDraw(OutRect, picture);
        }
    }
    // Data, file and icon pictures load afresh for every printing.
    if (FSourceType > 0)
        FBitmap->Clear();
}

// --- data image -------------------------------------------------------------------

TWZDBImage::TWZDBImage(TComponent *AOwner)
    : TWZImage(AOwner, staticMetaObject)
{
    TWZDBImage::SetToDefaults();
}

void TWZDBImage::DefineProperties(TPropertyTable &table) const
{
    TWZImage::DefineProperties(table);
    // The picture is read from the field when printing, so the property is not stored with the
    // template.
    table.SetStored("Bitmap", false);
}

void TWZDBImage::SetToDefaults()
{
    TWZImage::SetToDefaults();
    FSourceType = 1;
}

void TWZDBImage::LoadPicture()
{
    FBitmap->Clear();
    TWZReport *report = OwnReport();
    TDataSet *dataset = report ? report->DataOptions()->Dataset() : nullptr;
    if (ObjectState() == osDesign || !dataset || !dataset->Active())
        return;
    const TField *field = dataset->FieldByName(FSource);
    if (field->IsNull())
        return;
    // The buffer reads from this array without copying it, so the array has to live as long as the
    // buffer.
    QByteArray bytes = field->AsBytes();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (field->DataType() == ftGraphic || FImageType == itBitmap) {
        // Read as a bitmap, behind the older engines' header when there is one.
        int offset = 0;
        // Called for the offset alone; the kind it returns is ignored, because the data is read as
        // a bitmap in any case.
        GraphicClassFromStream(buffer, offset);
        buffer.seek(offset);
        // ImageType is switched for this one call so that LoadPictureFromStream neither detects
        // again nor accepts another kind. The field is set directly, as SetImageType would report
        // a change of the property.
        const TWZImageType asked = FImageType;
        FImageType = itBitmap;
        LoadPictureFromStream(buffer);
        FImageType = asked;
    } else {
        LoadPictureFromStream(buffer);
    }
    TWZImage::LoadPicture();
}

// --- file image -------------------------------------------------------------------

TWZFileImage::TWZFileImage(TComponent *AOwner)
    : TWZImage(AOwner, staticMetaObject)
{
    TWZFileImage::SetToDefaults();
}

void TWZFileImage::DefineProperties(TPropertyTable &table) const
{
    TWZImage::DefineProperties(table);
    table.SetStored("Bitmap", false).SetStored("SourceType", false);
}

void TWZFileImage::SetToDefaults()
{
    TWZImage::SetToDefaults();
    FSourceType = 2;
}

// When the name is empty, is no regular file or cannot be opened, the bitmap stays empty and the
// object prints without a picture.
void TWZFileImage::LoadPicture()
{
    FBitmap->Clear();
    if (ObjectState() == osDesign)
        return;
    const QString name = SourceFileName();
    // Only regular files: a device or a pipe would never end or block.
    if (name.isEmpty() || !QFileInfo(name).isFile())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return;
    LoadPictureFromStream(file);
    TWZImage::LoadPicture();
}

// --- file icon ----------------------------------------------------------------------

TWZFileIcon::TWZFileIcon(TComponent *AOwner)
    : TWZImage(AOwner, staticMetaObject)
{
    TWZFileIcon::SetToDefaults();
}

void TWZFileIcon::DefineProperties(TPropertyTable &table) const
{
    TWZImage::DefineProperties(table);
    table.SetStored("Bitmap", false)
        .SetStored("SourceType", false)
        .SetStored("Transparent", false)
        .SetDefault("IconIndex", -1);
}

void TWZFileIcon::SetToDefaults()
{
    TWZImage::SetToDefaults();
    FSourceType = 3;
    FIconIndex = -1;
}

void TWZFileIcon::SetIconIndex(int value)
{
    Change(pckInteger, "IconIndex", FIconIndex, value, [&] { FIconIndex = value; });
}

void TWZFileIcon::LoadPicture()
{
    FBitmap->Clear();
    if (ObjectState() == osDesign)
        return;
    const QString path = SourceFileName();
    // Folders are accepted besides regular files, since they have a desktop icon too.
    const QFileInfo info(path);
    if (path.isEmpty() || !(info.isFile() || info.isDir()))
        return;
    QImage icon;
    if (FIconIndex >= 0)
        icon = IconFileImage(path, FIconIndex);
    // Reached with a null icon for a negative index, and also when IconFileImage yields nothing.
    // Index 3 on a text file can so end with the usual icon, while -2 asks ShellFileIcon for the
    // small one.
    if (icon.isNull())
        icon = ShellFileIcon(path, FIconIndex < -1);
    if (!icon.isNull())
        FBitmap->SetImage(onWhiteBitmap(icon));
    TWZImage::LoadPicture();
}

} // namespace tabulix
