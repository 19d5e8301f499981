#pragma once

// A picture that a preview shows a formatted page in: the page image and
// the small overview image of the preview window. The engine draws into
// its bitmap; the window shows it where it stands.

#include <QImage>

namespace tabulix {

class TPreviewImage {
public:
    TPreviewImage() = default;
    TPreviewImage(int Width, int Height) { SetBounds(0, 0, Width, Height); }

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FPicture.width(); }
    int Height() const { return FPicture.height(); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }

    // Moves the image and gives it a white bitmap of the new size at the
    // engine's screen resolution; an unchanged size keeps the content.
    void SetBounds(int Left, int Top, int Width, int Height);

    QImage &Picture() { return FPicture; }
    const QImage &Picture() const { return FPicture; }

private:
    int FLeft = 0;
    int FTop = 0;
    bool FVisible = true;
    QImage FPicture;
};

// A 1 x 1 bitmap at the engine's screen resolution, for measuring text the
// way the screen shows it.
QImage ScreenMeasureImage();

} // namespace tabulix
