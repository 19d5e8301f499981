#pragma once

// The look and content of one grid cell, shared by the data grids, the data
// exporters and the grid printer, and the field-type rules by which they all
// read a field's value for a cell. It holds no widget, so the export engine
// uses it without the controls.

#include "platform/data/Field.h"
#include "platform/data/FieldType.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Font.h"

#include <QImage>
#include <QString>

namespace tabulix {

// States a grid cell is drawn with.
enum TGridDrawStateFlag : unsigned {
    gdSelected = 1u << 0,
    gdFocused = 1u << 1,
    gdFixed = 1u << 2,
    gdRowSelected = 1u << 3,
    gdHotTrack = 1u << 4,
    gdPressed = 1u << 5
};
using TGridDrawState = unsigned;

// ftString, ftFixedChar, ftWideString, ftFixedWideChar.
bool IsStringFieldType(TFieldType fieldType);
// The binary types a grid shows as pictures or icons rather than text.
bool IsGridBinaryFieldType(TFieldType fieldType);
// Long text kinds the grid shows as memos; formatted memos count as binary.
bool IsGridMemoType(TFieldType fieldType);
// The binary types a cell never shows as text: bytes, blobs, graphics,
// formatted memos and OLE objects.
bool IsBinaryCellFieldType(TFieldType fieldType);
// The text of a field for a cell: the whole string of a memo, the display
// text of anything else; empty when the value cannot be read.
QString GetFieldGridText(const TField *field);

class TDBGridCellParams {
public:
    TDBGridCellParams() = default;
    TDBGridCellParams(const TDBGridCellParams &) = delete;
    TDBGridCellParams &operator=(const TDBGridCellParams &) = delete;

    TColor FontColor = clWindowText;
    TFontStyles FontStyle;
    int FontSize = 8;
    QString FontName;
    // A picture a handler supplies for the cell; it wins over every other
    // picture. The grid lets go of its pixels after each cell.
    QImage Bitmap;
    bool HasBitmap() const { return !Bitmap.isNull(); }
    void ReleaseBitmapHandle()
    {
        if (!Bitmap.isNull())
            Bitmap = QImage();
    }

    TAlignment Alignment = taLeftJustify;
    TGridDrawState State = 0;

    TColor BackColor() const { return m_backColor; }
    // clNone is stored as clWindow: a cell always has a background.
    void SetBackColor(TColor color) { m_backColor = color == clNone ? clWindow : color; }

    QString Text;
    // Grid coordinates of the cell; -1, -1 for a column-level request.
    int Row() const { return m_row; }
    int Col() const { return m_col; }
    void SetCell(int col, int row)
    {
        m_col = col;
        m_row = row;
    }

    // Picture code of the cell: -1 none, -2 the field's own picture, else a
    // standard icon.
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index) { m_imageIndex = index; }

    TFieldType DataType = ftUnknown;
    QString CellErrorMsg;
    // The cell keeps its own colours even while highlighted.
    bool SpecialHighlight = false;
    bool IsNull = false;

private:
    TColor m_backColor = clWindow;
    int m_row = -1;
    int m_col = -1;
    int m_imageIndex = -1;
};

} // namespace tabulix
