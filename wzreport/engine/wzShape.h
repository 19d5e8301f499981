#pragma once

// A geometric shape (rectangle, rounded rectangle, ellipse, lines,
// triangles) printed with its own pen and brush. Shapes have no separate
// background and frame and no highlight look.

#include "wzreport/engine/wzPrintable.h"

namespace tabulix {

class TWZShape : public TWZPrintable {
    Q_OBJECT
    Q_PROPERTY(int Shape READ Shape WRITE SetShape)
public:
    explicit TWZShape(TComponent *AOwner = nullptr);

    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;
    void SetToDefaults() override;

    // 0 rectangle, 1 rounded rectangle, 2 ellipse, 3 horizontal and
    // 4 vertical line, 5 and 6 diagonals, 7 to 10 triangles pointing up,
    // down, right and left; any other value a rectangle.
    int Shape() const { return FShape; }
    void SetShape(int value);

    // A palette entry without the offset of the other objects; 0 is black.
    void SetBrushColor(int value) override;
    // An empty colour becomes black.
    void SetBackgroundColor(const QString &value) override;

    void Draw(TCanvas *Canvas, QRect &OutRect, bool &AVisible) override;
    void DrawForeGround(TCanvas *Canvas, QRect &OutRect) override;

private:
    qint32 FShape = 0;
};

} // namespace tabulix
