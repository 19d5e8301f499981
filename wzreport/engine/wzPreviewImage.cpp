/*
 * Keeps a preview page's position and a white RGB32 picture at screen resolution. SetBounds
 * rebuilds the picture only when its clamped size changes, so a mere move keeps what is drawn; an
 * empty size leaves a null image. ScreenMeasureImage gives a single pixel with the same
 * resolution.
 */
#include "wzreport/engine/wzPreviewImage.h"

#include "wzreport/engine/wzEngineUtils.h"

#include <algorithm>
#include <cmath>

namespace tabulix {

namespace {

void setScreenResolution(QImage &image)
{
    const int x = ScreenPixelsPerInchX > 0 ? ScreenPixelsPerInchX : 96;
    const int y = ScreenPixelsPerInchY > 0 ? ScreenPixelsPerInchY : 96;
    // QImage counts dots per metre: 96 per inch is 96 / 0.0254, rounded to 3780.
    image.setDotsPerMeterX(int(std::lround(x / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(y / 0.0254)));
}

} // namespace

void TPreviewImage::SetBounds(int Left, int Top, int Width, int Height)
{
    FLeft = Left;
    FTop = Top;
    Width = std::clamp(Width, 0, MaxPagePixels);
    Height = std::clamp(Height, 0, MaxPagePixels);
    if (Width == FPicture.width() && Height == FPicture.height())
        return;
    FPicture = Width > 0 && Height > 0 ? QImage(Width, Height, QImage::Format_RGB32) : QImage();
    if (FPicture.isNull())
        return;
    setScreenResolution(FPicture);
    FPicture.fill(Qt::white);
}

QImage ScreenMeasureImage()
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    setScreenResolution(image);
    return image;
}

} // namespace tabulix
