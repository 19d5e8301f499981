// Pictures and icons of data grid cells: which picture a cell shows, where it
// comes from, and how it is fitted into the cell.

#include "wzcommon/controls/wzDBGrid.h"

#include "wzcommon/expressions/wzContentDetection.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"

#include <QIODevice>

#include <cmath>

namespace tabulix {

namespace {

// The position is the slot number passed to GetGridBitmap. Slots 7 to 11 have no resource and give
// an empty image. The size of 16 must agree with the bounds check there.
const char *const bitmapNames[16] = {"DBG_BLOB", "DBG_MEMO", "DBG_PIC", "DBG_OLE", "DBG_TRUE", "DBG_FALSE",
                                     "DBG_RTF", nullptr, nullptr, nullptr, nullptr, nullptr, "DBG_CBTN_SGL",
                                     "DBG_CBTN_MUL", "DBG_DTT", "DBG_STT"};

// Decodes a picture; anything damaged, unknown or too large gives none.
QImage decodePicture(const QByteArray &data)
{
    try {
        return TPicture::fromData(data).image();
    } catch (const std::exception &) {
        // Ignored: a damaged or unknown picture shows as none.
        return QImage();
    }
}

} // namespace

// Loads an icon at its first use and keeps it in the grid. A slot without a resource is stored as
// an empty image, so it is not tried again. A number outside 0 to 15 gives an empty image too.
QImage TWZDBGrid::GetGridBitmap(int index)
{
    if (index < 0 || index > 15)
        return QImage();
    auto &slot = m_gridBitmaps[size_t(index)];
    if (!slot)
        slot = bitmapNames[index] ? LoadResourceBitmap(QString::fromLatin1(bitmapNames[index])) : QImage();
    return *slot;
}

// A bitmap already set in the cell parameters wins over everything else. Otherwise the image index
// decides: -1 means none, -2 the field's own picture, 0 a blob whose content may be examined, and
// other numbers a standard icon.
TCellGraphic TWZDBGrid::CheckFieldGraphic(TDBGridCellParams &params, TField *field)
{
    TCellGraphic result;
    if (params.HasBitmap()) {
        result.Image = params.Bitmap;
        return result;
    }
    const int index = params.ImageIndex();
    if (index == -1 || !field)
        return result;
    if (index == -2) {
        if (field->DataType() != ftGraphic)
            return result;
        std::unique_ptr<QIODevice> stream = field->CreateBlobReadStream();
        if (!stream)
            return result;
        int header = 0;
        // Some stored pictures have a header in front; its length is found first, so that decoding
        // starts at the picture itself.
        GraphicClassFromStream(*stream, header);
        stream->seek(header);
        result.Image = decodePicture(stream->readAll());
        return result;
    }
    if (index == 0) {
        // With detection off the plain blob icon is given without opening the field's data.
        if (m_autoDetectBlobs)
            return FillBlobFieldGraphic(params, field);
        result.Image = GetGridBitmap(dgbBlob);
        result.IsStandardImage = true;
        return result;
    }
    int slot = -1;
    switch (index) {
    case 1: slot = dgbMemo; break;
    case 2: slot = dgbPicture; break;
    case 3: slot = dgbOle; break;
    case 6: slot = dgbTrue; break;
    case 7: slot = dgbFalse; break;
    case 8: slot = dgbRtf; break;
    default: break;
    }
    // A number without a slot still counts as standard but has no image, and DrawCellGraphic then
    // draws nothing.
    result.IsStandardImage = true;
    if (slot >= 0)
        result.Image = GetGridBitmap(slot);
    return result;
}

// Chooses between an icon and the picture itself by looking at the content. Without picture
// drawing or row zoom the blob is not opened at all, which spares reading it for each cell.
TCellGraphic TWZDBGrid::FillBlobFieldGraphic(TDBGridCellParams &params, TField *field)
{
    TCellGraphic result;
    auto standard = [&](int slot) {
        result.Image = GetGridBitmap(slot);
        result.IsStandardImage = true;
        return result;
    };
    if (!field || !(m_drawGraphic || m_rowHeightFactor > 0) || !IsBlobFieldType(field->DataType()))
        return standard(dgbBlob);
    std::unique_ptr<QIODevice> stream;
    try {
        stream = field->CreateBlobReadStream();
    } catch (const std::exception &) {
        // Ignored: a blob that cannot be opened draws no picture.
        stream.reset();
    }
    if (!stream)
        return result;
    // Documents are recognised before pictures are tried, and their icon ends the search.
    switch (DetectContentFormat(*stream)) {
    case cfRtf:
        return standard(dgbRtf);
    case cfTextTemplate:
    case cfBinaryTemplate:
        return standard(dgbTemplate);
    case cfPreparedReport:
        return standard(dgbPrepared);
    default:
        break;
    }
    int header = 0;
    if (GraphicClassFromStream(*stream, header) == gkNone)
        return standard(dgbBlob);
    QImage picture;
    if (stream->size() > 1 && stream->seek(header))
        picture = decodePicture(stream->readAll());
    if (picture.isNull())
        return standard(dgbBlob);
    result.Image = picture;
    // Tells the caller, through the shared parameters, that this cell now shows its own picture.
    params.SetImageIndex(-2);
    return result;
}

void TWZDBGrid::DrawCellGraphic(TCanvas &canvas, const QRect &rect, bool isStandardImage, const TField *field,
                                const TColumn *column, const QImage &picture)
{
    if (picture.isNull())
        return;
    const int W = rect.width(), H = rect.height();
    int w = picture.width(), h = picture.height();
    if (w > W || h > H) {
        // Shrunk to fit 2 pixels inside the cell, proportions kept.
        const int widthForHeight = int(std::lround(double(w) * (H - 2) / h));
        // The height is fitted first. A picture of 200 by 100 in a cell of 80 by 30 would be 56
        // wide at height 28, which is below 78, so it becomes 56 by 28. One of 400 by 100 would be
        // 112 wide, so the width decides: 78 by 20.
        if (widthForHeight < W - 2) {
            w = widthForHeight;
            h = H - 2;
        } else {
            h = int(std::lround(double(h) * (W - 2) / w));
            w = W - 2;
        }
    }
    // Computed from the size, because QRect's own right and bottom lie one pixel further in.
    const int right = rect.left() + W, bottom = rect.top() + H;
    TAlignment alignment = taCenter;
    // Standard icons are centred. A picture follows its column, without one its field, and without
    // either goes left.
    if (!isStandardImage)
        alignment = column ? column->Alignment() : field ? field->Alignment() : taLeftJustify;
    int left;
    switch (alignment) {
    case taRightJustify: left = right - w - 1; break;
    case taCenter: left = (rect.left() + right) / 2 - w / 2; break;
    default: left = rect.left() + 1; break;
    }
    const int top = (rect.top() + bottom) / 2 - h / 2;
    // The clipping set below must not reach later cells; RestoreDC takes it back.
    canvas.SaveDC();
    canvas.IntersectClipRect(rect);
    if (isStandardImage) {
        // Standard icons keep their own size: one too large for the cell is
        // cut to the fitted area, not shrunk.
        canvas.IntersectClipRect(QRect(left, top, w, h));
        PaintBitmapTransparent(canvas, left, top, clFuchsia, picture);
    } else {
        canvas.Brush.Style = bsClear;
        canvas.StretchDraw(QRect(left, top, w, h), picture);
    }
    canvas.RestoreDC();
}

} // namespace tabulix
