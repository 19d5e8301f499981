/*
 * Keeps a text and a QVariant for each grid cell and draws the cells with colours, pictures, check
 * boxes, sort markers and notes. The two stores, m_cells and m_objects, must match the grid's row
 * and column counts, so resizing, moving and swapping treat them alike. For drawing,
 * PrepareCellParams fills the shared m_cellParams, lets a handler change them, and DrawCell then
 * paints in layers from the background up to the note. SetCells repaints the cell it changes,
 * while code that writes to m_cells directly has to invalidate the rows itself. Text still in the
 * inplace editor is committed before rows are swapped and when the focus leaves the grid.
 */
#include "wzcommon/controls/wzStringGrid.h"

#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace tabulix {

// --- TStringGrid -------------------------------------------------------------

TStringGrid::TStringGrid(QWidget *parent)
    : TCustomGrid(parent)
{
    // Virtual calls made while the base was being constructed do not reach this class, so the
    // stores get their first size here.
    SizeChanged(0, 0);
}

QString TStringGrid::Cells(int col, int row) const
{
    // A position outside the grid reads as empty, so callers need not check their indexes.
    if (row < 0 || row >= m_cells.size() || col < 0 || col >= m_cells[row].size())
        return QString();
    return m_cells[row][col];
}

void TStringGrid::SetCells(int col, int row, const QString &text)
{
    if (row < 0 || row >= m_cells.size() || col < 0 || col >= m_cells[row].size())
        return;
    // An unchanged text causes no repaint.
    if (m_cells[row][col] == text)
        return;
    m_cells[row][col] = text;
    InvalidateCell(col, row);
}

QVariant TStringGrid::Objects(int col, int row) const
{
    if (row < 0 || row >= m_objects.size() || col < 0 || col >= m_objects[row].size())
        return QVariant();
    return m_objects[row][col];
}

void TStringGrid::SetObjects(int col, int row, const QVariant &object)
{
    if (row < 0 || row >= m_objects.size() || col < 0 || col >= m_objects[row].size())
        return;
    // No repaint follows, since the drawing code here does not show the objects.
    m_objects[row][col] = object;
}

QStringList TStringGrid::Rows(int row) const
{
    return row >= 0 && row < m_cells.size() ? m_cells[row] : QStringList();
}

QStringList TStringGrid::Cols(int col) const
{
    QStringList result;
    // value() gives an empty string for a column that does not exist, so the list has one entry
    // per row in any case.
    for (const QStringList &row : m_cells)
        result << row.value(col);
    return result;
}

void TStringGrid::SizeChanged(int, int)
{
    // The arguments are ignored and the current counts used. Rows are resized before their widths,
    // so that rows just added get their cells too. New cells are empty, and cells beyond the new
    // size are lost.
    m_cells.resize(RowCount());
    m_objects.resize(RowCount());
    for (QStringList &row : m_cells)
        row.resize(ColCount());
    for (QList<QVariant> &row : m_objects)
        row.resize(ColCount());
}

void TStringGrid::ColumnMoved(int fromIndex, int toIndex)
{
    // The cells between the two places shift by one: moving 0 to 2 turns A B C D into B C A D.
    for (QStringList &row : m_cells)
        row.move(fromIndex, toIndex);
    for (QList<QVariant> &row : m_objects)
        row.move(fromIndex, toIndex);
}

void TStringGrid::RowMoved(int fromIndex, int toIndex)
{
    m_cells.move(fromIndex, toIndex);
    m_objects.move(fromIndex, toIndex);
}

QString TStringGrid::GetEditText(int col, int row)
{
    return Cells(col, row);
}

void TStringGrid::SetEditText(int col, int row, const QString &value)
{
    // The text is stored before the base is told, so code it calls already reads the new value.
    SetCells(col, row, value);
    TCustomGrid::SetEditText(col, row, value);
}

void TStringGrid::DrawCell(TCanvas &canvas, int col, int row, QRect rect, TGridDrawState state)
{
    if (DefaultDrawing()) {
        QRect text = rect.adjusted(2, 2, 0, 0);
        canvas.SetBkMode(TRANSPARENT);
        canvas.DrawText(Cells(col, row), text, DT_SINGLELINE | DT_NOPREFIX);
    }
    TCustomGrid::DrawCell(canvas, col, row, rect, state);
}

// --- TwzStringGrid -----------------------------------------------------------

QString BoolCellText(const QString &value)
{
    // Empty stays empty, which DrawCheckbox takes as nothing to draw. Text other than the four
    // accepted forms counts as FALSE, so "t" gives TRUE but "yes" gives FALSE.
    if (value.isEmpty())
        return QString();
    const QString upper = value.toUpper();
    if (upper == QLatin1String("TRUE") || upper == QLatin1String("T") || upper == QLatin1String("1")
        || upper == QLatin1String("+"))
        return QStringLiteral("TRUE");
    return QStringLiteral("FALSE");
}

namespace {

const TColor pastedBackColor = TColor(0xFFDDFF);
const TColor currentMarkColor = TColor(0x66C0FF);
const TColor warningNoteColor = TColor(0x78A0FF);
const TColor messageOverColor = TColor(0x42A7F5);

int mulDivRounded(int number, int numerator, int denominator)
{
    // A zero denominator gives -1. Multiplying as double avoids int overflow, and halves round
    // away from zero: 5 * 1 / 2 gives 3.
    if (denominator == 0)
        return -1;
    return int(std::llround(double(number) * numerator / denominator));
}

// Rounds to the nearest integer, halves to the even neighbour.
int roundHalfEven(double value)
{
    // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    return int(std::nearbyint(value));
}

} // namespace

TwzStringGrid::TwzStringGrid(QWidget *parent)
    : TStringGrid(parent)
{
    SetDrawingStyle(gdsGradient);
    SetDefaultRowHeight(18);
    // With the click options off, DrawCell shows fixed cells as not pressed; a caller has to set
    // them to get the pressed look.
    SetOptions(Options() & ~(goFixedColClick | goFixedRowClick | goFixedHotTrack));
    setFrameShape(QFrame::Box);
    setLineWidth(1);
}

void TwzStringGrid::SetFlat(bool on)
{
    if (on == m_flat)
        return;
    m_flat = on;
    setFrameShape(on ? QFrame::Box : QFrame::StyledPanel);
    InvalidateGrid();
}

void TwzStringGrid::SetAcceptFiles(bool on)
{
    m_acceptFiles = on;
    setAcceptDrops(on);
    // The viewport covers the cells and is the widget under the pointer during a drag, so it needs
    // the setting as well.
    viewport()->setAcceptDrops(on);
}

void TwzStringGrid::SetReadOnly(bool on)
{
    m_readOnly = on;
    // An editor that already exists has to follow the change.
    if (InplaceEditor())
        InplaceEditor()->setReadOnly(on);
}

void TwzStringGrid::SetSortMarkerColor(TColor color)
{
    if (color == m_sortMarkerColor)
        return;
    m_sortMarkerColor = color;
    // Sort markers are drawn only in the fixed rows, so the data rows need no repaint.
    for (int r = 0; r < FixedRows(); ++r)
        InvalidateRow(r);
}

void TwzStringGrid::SetExtraOptions(TExtraGridOptions options)
{
    if (options == m_extraOptions)
        return;
    m_extraOptions = options;
    InvalidateGrid();
}

void TwzStringGrid::SetSortItems(const TwzGridSortItems &items)
{
    m_sortItems = items;
    for (int r = 0; r < FixedRows(); ++r)
        InvalidateRow(r);
}

TSortDirection TwzStringGrid::GetSortDirection(int col) const
{
    // If a column is listed twice, its first entry counts. With sdNone DrawCell draws no marker.
    for (const TwzGridSortItem &item : m_sortItems)
        if (item.Col == col)
            return item.SortDirection;
    return sdNone;
}

int TwzStringGrid::SelCount() const
{
    // Several rows can count only with both options on: a selection from row 3 to 5 gives 3.
    // Otherwise the answer is 1, whatever the selection holds.
    if ((Options() & goRowSelect) && (Options() & goRangeSelect))
        return Selection().Bottom - Selection().Top + 1;
    return 1;
}

void TwzStringGrid::SetPastedBlock(int cols, int rows, int firstRow)
{
    // The block's first column is not stored: PrepareCellParams takes the current column for it,
    // which is why SelectCell clears the block when the current cell changes. Values of -1 mean no
    // block.
    m_pastedColCount = cols;
    m_pastedRowCount = rows;
    m_firstPastedRow = firstRow;
    InvalidateGrid();
}

void TwzStringGrid::UpdateInitRowHeight()
{
    const QFontMetrics metrics(FontFromQFont(font(), FontColor()).toQFont(96));
    m_initRowHeight = metrics.boundingRect(QStringLiteral("Wg")).height() > 0 ? metrics.height() + 3 : 3;
    if (Options() & goHorzLine)
        m_initRowHeight += GridLineWidth();
}

void TwzStringGrid::showEvent(QShowEvent *event)
{
    TStringGrid::showEvent(event);
    // Zero means not measured yet. SetRowHeightFactor makes the same test, so the measuring is
    // done by whichever of the two comes first.
    if (m_initRowHeight == 0)
        UpdateInitRowHeight();
}

void TwzStringGrid::SetRowHeightFactor(int factor)
{
    // Factor 0 is one line per row and 8 is nine lines. With an initial height of 19, factor 2
    // makes data rows 57 pixels high.
    factor = std::clamp(factor, 0, 8);
    if (factor == m_rowHeightFactor)
        return;
    m_rowHeightFactor = factor;
    if (m_initRowHeight == 0)
        UpdateInitRowHeight();
    viewport()->setUpdatesEnabled(false);
    // Turns painting on again on any way out and asks for a single repaint in place of one for
    // each height set below.
    struct Resume {
        QWidget *w;
        ~Resume()
        {
            w->setUpdatesEnabled(true);
            w->update();
        }
    } resume{viewport()};
    SetDefaultRowHeight(m_initRowHeight * (factor + 1));
    // The fixed rows stay one line high whatever the factor.
    for (int r = 0; r < FixedRows(); ++r)
        SetRowHeights(r, m_initRowHeight);
    // Scrolls so that the current row stays in view after the rows have grown. With a 200 pixel
    // viewport, one fixed row of 20 and data rows of 40, room is 180. Row 8 would need 340, so the
    // top row becomes 8 - 4 + 1 = 5, and rows 5 to 8 take 160 pixels.
    const int room = viewport()->height() - FixedRows() * m_initRowHeight;
    if (viewport()->height() < FixedRows() * m_initRowHeight + (Row() - FixedRows() + 1) * DefaultRowHeight()
        && TopRow() != Row())
        SetTopRow(Row() - room / std::max(1, DefaultRowHeight()) + 1);
}

void TwzStringGrid::ChangeRowHeightFactor(bool increase)
{
    // Steps beyond 0 or 8 are clamped by SetRowHeightFactor and then change nothing.
    SetRowHeightFactor(m_rowHeightFactor + (increase ? 1 : -1));
}

void TwzStringGrid::SetMessageOver(const QString &message)
{
    if (message == m_messageOver)
        return;
    m_messageOver = message;
    // A cleared message can no longer be measured, so the area to wipe is the one Paint noted when
    // it last drew a message.
    if (!message.isEmpty())
        viewport()->update(GetMessageOverRect());
    else
        viewport()->update(m_oldMessageOverRect);
}

QRect TwzStringGrid::GetMessageOverRect()
{
    TFont big = FontFromQFont(font(), messageOverColor);
    // Bold at double size must match the font set in Paint, or the rectangle does not fit the
    // text.
    big.Style = TFontStyles{fsBold};
    big.setSize(big.Size() * 2);
    const QFontMetrics metrics(big.toQFont(96));
    const int w = metrics.horizontalAdvance(m_messageOver), h = metrics.height();
    const QRect client = viewport()->rect();
    // QRect::right() is one less than left plus width, so the edges are computed here. A text 100
    // wide in a client area of 400 starts at 200 - 50 - 8 = 142 and takes 116, leaving 8 pixels on
    // each side.
    const int right = client.left() + client.width(), bottom = client.top() + client.height();
    const int left = (client.left() + right) / 2 - w / 2 - 8;
    const int top = (client.top() + bottom) / 2 - h / 2 - 2;
    return QRect(left, top, w + 16, h + 4);
}

void TwzStringGrid::Paint(TCanvas &canvas)
{
    // The cells come first so that the message lies on top of them.
    TStringGrid::Paint(canvas);
    if (m_selfSizingAndMoving || m_messageOver.isEmpty())
        return;
    const QRect rect = GetMessageOverRect();
    canvas.SaveDC();
    canvas.Font = FontFromQFont(font(), messageOverColor);
    canvas.Font.Style = TFontStyles{fsBold};
    canvas.Font.setSize(canvas.Font.Size() * 2);
    canvas.SetBkMode(TRANSPARENT);
    QRect r = rect;
    canvas.DrawText(m_messageOver, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    canvas.RestoreDC();
    m_oldMessageOverRect = rect;
}

void TwzStringGrid::GetColFormat(int col, TSortStyle &style, QString &prefix, QString &suffix)
{
    // Without a handler the caller's starting values stay, which in DrawCell means alphabetic with
    // no prefix or suffix.
    if (OnGetColFormat)
        CallHandler([&] { OnGetColFormat(this, col, style, prefix, suffix); });
}

void TwzStringGrid::DoEditChange()
{
    if (OnEditChange)
        CallHandler([this] { OnEditChange(this); });
}

bool TwzStringGrid::IsCellReadOnly(int col, int row)
{
    bool readOnly = false;
    if (OnGetEditReadOnly)
        CallHandler([&] { OnGetEditReadOnly(this, col, row, readOnly); });
    return readOnly;
}

bool TwzStringGrid::IsCellProtected(int col, int row)
{
    bool secret = false;
    if (OnGetEditProtected)
        CallHandler([&] { OnGetEditProtected(this, col, row, secret); });
    return secret;
}

// Fills m_cellParams for one cell, lets OnGetCellParams change them, then copies the outcome to
// the canvas and to the caller's rect and state. The object is shared by all cells, so its values
// hold only until the next cell is prepared.
void TwzStringGrid::PrepareCellParams(TCanvas &canvas, int col, int row, QRect &rect, TGridDrawState &state)
{
    TCellParams &p = m_cellParams;
    p.NoteStyle = cnsNone;
    p.Rect = rect;
    p.State = state;
    p.Font = FontFromQFont(font(), FontColor());
    if (!isEnabled())
        p.Font.Color = clGrayText;
    if (p.State & gdFixed) {
        p.BackColor = FixedColor();
        // Only the top fixed row takes its pressed look from FixedPressShown; other fixed cells
        // keep the state they came with.
        if (FixedRows() > 0 && row == 0) {
            if (FixedPressShown(col, row))
                p.State |= gdPressed;
            else
                p.State &= ~gdPressed;
        }
    } else if (isEnabled() && (p.State & gdSelected)
               && (!(p.State & gdFocused) || (Options() & (goDrawFocusSelected | goRowSelect)))) {
        // The selected cell that has the focus gets the highlight only with goDrawFocusSelected or
        // goRowSelect. DrawCell repeats this condition for its fill, so the two must change
        // together.
        p.BackColor = clHighlight;
        p.Font.Color = clHighlightText;
    } else {
        p.BackColor = Color();
    }
    p.Text = Cells(col, row);
    // Only the drawn text is masked, with a fixed length that does not give away the real one;
    // Cells still returns the true value. The handler below receives the mask.
    if (!p.Text.isEmpty() && IsCellProtected(col, row))
        p.Text = QStringLiteral("********");
    p.TextOffset = 2;
    p.Layout = tlTop;
    p.m_cellStyle = cstRegular;
    // With column 2 current, two columns and two rows pasted from row 3, this marks columns 2 and
    // 3 in rows 3 and 4. The -1 of a cleared block fails the first tests.
    if (m_pastedColCount > 0 && m_pastedRowCount > 0 && col >= Col() && col < Col() + m_pastedColCount
        && row >= m_firstPastedRow && row < m_firstPastedRow + m_pastedRowCount) {
        p.BackColor = pastedBackColor;
        p.Font.Color = clBlue;
        p.m_cellStyle = cstPastedFromClipboard;
    }
    // The handler comes last so that it can override everything set above, including the state and
    // the rectangle.
    if (OnGetCellParams)
        CallHandler([&] { OnGetCellParams(this, col, row, p); });
    canvas.Brush.Color = p.BackColor;
    canvas.Brush.Style = bsSolid;
    canvas.Font = p.Font;
    state = p.State;
    rect = p.Rect;
}

void TwzStringGrid::DrawCell(TCanvas &canvas, int col, int row, QRect rect, TGridDrawState state)
{
    const bool dataCell = col >= FixedCols() && row >= FixedRows();
    // Worked out before PrepareCellParams, since a handler may change the rectangle there. Only
    // data cells can wrap their text.
    const bool multiLine = dataCell && (rect.height() > DefaultRowHeight() || m_rowHeightFactor > 0);
    PrepareCellParams(canvas, col, row, rect, state);
    TCellParams &p = m_cellParams;

    const bool clickable = (col < FixedCols() && (Options() & goFixedColClick))
        || (row < FixedRows() && (Options() & goFixedRowClick));
    const bool pressed = (state & gdPressed) && clickable;
    // A fixed cell that does not take clicks is drawn as not pressed: the flag goes, and the left
    // and top edges move out by one pixel.
    if ((state & gdPressed) && !pressed) {
        state &= ~gdPressed;
        rect.adjust(-1, -1, 0, 0);
    }
    const bool fixed = state & gdFixed;
    // Both are the first pixel past the cell, unlike QRect::right() and QRect::bottom(), which
    // name the last one inside.
    const int right = rect.left() + rect.width(), bottom = rect.top() + rect.height();

    // Background.
    if (isEnabled() && (state & gdSelected)
        && (!(state & gdFocused) || (Options() & (goDrawFocusSelected | goRowSelect))))
        canvas.painter().fillRect(rect, ColorToQColor(clHighlight));
    else
        canvas.painter().fillRect(rect, ColorToQColor(fixed ? FixedColor() : p.BackColor));

    // Edges.
    auto darkLines = [&](int fromX, TColor color) {
        // These lines lie just outside the rectangle: a cell starting at 10 with width 50 gets its
        // vertical line at 60.
        canvas.painter().fillRect(QRect(fromX, bottom, right - fromX + 1, 1), ColorToQColor(color));
        canvas.painter().fillRect(QRect(right, rect.top() - 1, 1, bottom - rect.top() + 1), ColorToQColor(color));
    };
    if (fixed && (col < FixedCols() || row < FixedRows())) {
        // A flat grid draws no edges of its own around the fixed cells.
        if (!m_flat) {
            const QColor light = ColorToQColor(clBtnHighlight), shadow = ColorToQColor(clBtnShadow);
            if (pressed) {
                const QRect r = rect.adjusted(0, -1, 0, -1);
                canvas.painter().fillRect(QRect(r.left(), r.top(), r.width(), 1), light);
                canvas.painter().fillRect(QRect(r.left(), r.top(), 1, r.height()), light);
                canvas.painter().fillRect(QRect(r.left(), r.bottom(), r.width(), 1), shadow);
                canvas.painter().fillRect(QRect(r.right(), r.top(), 1, r.height()), shadow);
            } else {
                canvas.painter().fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), shadow);
                canvas.painter().fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), shadow);
            }
            darkLines(rect.left() - 1, clBlack);
        }
    } else if (fixed) {
        // Reached by cells that carry the fixed state but lie outside the fixed rows and columns.
        darkLines(rect.left(), DrawingStyle() == gdsClassic ? clBlack : DarkenColor(TColor(0xF0F0F0), 45));
    }

    // Marks of the current cell on the fixed cells.
    if (isEnabled()) {
        const int p1 = pressed ? 1 : 0;
        const QColor mark = ColorToQColor(currentMarkColor);
        if ((m_extraOptions & egoFixedColShowSelected) && row < FixedRows() && col == Col()) {
            const int end = m_flat ? right : right - 1;
            // Two lines of one pixel make a bar two pixels high, moved up by one while the cell is
            // pressed.
            for (int y : {rect.top() + 1 - p1, rect.top() - p1})
                canvas.painter().fillRect(QRect(rect.left(), y, end - rect.left(), 1), mark);
        } else if ((m_extraOptions & egoFixedRowShowSelected) && col < FixedCols() && row == Row()) {
            canvas.painter().fillRect(QRect(rect.left(), rect.top(), 2, rect.height()), mark);
        }
    }

    // Sort marker.
    bool marker = false;
    // The marker needs 14 pixels, the same amount the text gives up further down. With right at
    // 100 the triangle spans 87 to 95 and the text ends before 86.
    if (isEnabled() && DefaultDrawing() && row < FixedRows() && rect.width() > 14) {
        const TSortDirection direction = GetSortDirection(col);
        if (direction != sdNone) {
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            DrawSortMarker(canvas, rtl ? rect.left() + 4 : right - 12, rect.top() + 2, direction == sdAscending,
                           pressed);
            marker = true;
        }
    }

    // Picture.
    if (p.Bitmap) {
        if (isEnabled() && !p.Bitmap->isNull()) {
            // A negative TextOffset gives the picture the whole cell. Otherwise it gets the strip
            // left of the text, so a handler that sets a picture beside text has to raise the
            // offset from its default of 2.
            const QRect area = p.TextOffset < 0 ? rect : QRect(rect.left(), rect.top(), p.TextOffset, rect.height());
            DrawFittedBitmap(canvas, area, *p.Bitmap, pressed);
        }
        // PrepareCellParams does not reset the picture, so it is dropped here, or the next cell
        // would show it too.
        p.Bitmap.reset();
    }

    // Text.
    if (!p.Text.isEmpty() || OnDrawCell) {
        // A handler takes over the content of the rows below the fixed ones, even for empty texts.
        // Naming TCustomGrid passes over the text drawing of TStringGrid.
        if (row >= FixedRows() && OnDrawCell) {
            TCustomGrid::DrawCell(canvas, col, row, rect, state);
        } else {
            TSortStyle style = ssAlphabetic;
            QString prefix, suffix;
            GetColFormat(col, style, prefix, suffix);
            if (!p.Text.isEmpty() && dataCell && style == ssBoolean) {
                DrawCheckbox(canvas, rect, p.Text);
            } else {
                canvas.SaveDC();
                canvas.SetBkMode(TRANSPARENT);
                int x = rect.left() + p.TextOffset;
                // Numbers end 3 pixels before the right edge: with right at 100 and a text 30 wide
                // they start at 67. The max keeps a number too wide for the cell at the left
                // offset, so its beginning stays visible.
                if (row >= FixedRows() && (style == ssNumeric || style == ssFinancial))
                    x = std::max(x, right - canvas.TextWidth(p.Text) - 3);
                int top = rect.top() + 1;
                int textRight = right;
                if (pressed) {
                    ++x;
                    ++top;
                }
                if (marker) {
                    if (layoutDirection() == Qt::RightToLeft)
                        x += 14;
                    else
                        textRight -= 14;
                }
                QRect textRect(x + 1, top, textRight - x - 1, bottom - top);
                // Centred layout is drawn as a single line even in a tall cell.
                if (!multiLine || p.Layout == tlCenter) {
                    QString text = p.Text;
                    // Line breaks become blanks for the single line; texts of 1024 characters or
                    // more are drawn without this replacing.
                    if (text.size() < 1024) {
                        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
                        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
                    }
                    canvas.DrawText(text, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                } else {
                    canvas.DrawText(p.Text, textRect, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
                }
                canvas.RestoreDC();
            }
        }
    }

    // The note comes last so that neither picture nor text covers it.
    if (p.NoteStyle != cnsNone)
        DrawCellNote(canvas, rect, p.NoteStyle);
}

void TwzStringGrid::DrawSortMarker(TCanvas &canvas, int x, int y, bool ascending, bool pressed)
{
    canvas.SaveDC();
    canvas.Pen.Color = m_sortMarkerColor;
    canvas.Brush.Color = m_sortMarkerColor;
    canvas.Brush.Style = bsSolid;
    if (pressed) {
        ++x;
        ++y;
    }
    // Both directions fill the same box, from x - 1 to x + 7 and from y + 2 to y + 6, so the
    // marker does not jump when the order is reversed.
    QPolygon triangle;
    if (ascending)
        triangle << QPoint(x + 3, y + 2) << QPoint(x - 1, y + 6) << QPoint(x + 7, y + 6);
    else
        triangle << QPoint(x + 3, y + 6) << QPoint(x - 1, y + 2) << QPoint(x + 7, y + 2);
    canvas.Polygon(triangle);
    canvas.RestoreDC();
}

void TwzStringGrid::DrawCellNote(TCanvas &canvas, const QRect &rect, TCellNoteStyle style)
{
    // A default row height of 18 gives a triangle with sides of 7 in the top right corner. It
    // follows the default height, not that of the row itself.
    const int s = DefaultRowHeight() / 3 + 1;
    const TColor color = style == cnsWarning ? warningNoteColor : style == cnsError ? clRed : clGreen;
    const int right = rect.left() + rect.width();
    canvas.SaveDC();
    canvas.Pen.Color = color;
    canvas.Brush.Color = color;
    canvas.Brush.Style = bsSolid;
    canvas.Polygon(QPolygon() << QPoint(right - s - 1, rect.top()) << QPoint(right - 1, rect.top())
                              << QPoint(right - 1, rect.top() + s));
    canvas.RestoreDC();
}

void TwzStringGrid::DrawCheckbox(TCanvas &canvas, const QRect &rect, const QString &value)
{
    const QString name = BoolCellText(value);
    if (name.isEmpty())
        return;
    // The text from BoolCellText is also the name of the picture. If none is found the cell stays
    // without a box; the null test must come before the pixel below is read.
    const QImage picture = LoadResourceBitmap(name);
    if (picture.isNull())
        return;
    // Drawn transparently: the bottom-left pixel's colour is left out.
    DrawFittedBitmap(canvas, rect, WithTransparentColor(picture, picture.pixel(0, picture.height() - 1)), false);
}

void TwzStringGrid::DrawFittedBitmap(TCanvas &canvas, const QRect &rect, const QImage &bitmap, bool pressed)
{
    int w = bitmap.width(), h = bitmap.height();
    if (w <= 0 || h <= 0)
        return;
    // Shrinks a picture that does not fit, keeping its proportions and a total margin of 2, and
    // never enlarges one. In a cell of 100 by 18 a 32 by 32 picture becomes 16 by 16. In a cell of
    // 40 by 18 a 64 by 16 picture is limited by the width and becomes 38 by 10.
    if (rect.width() < w || rect.height() < h) {
        const int scaled = mulDivRounded(w, rect.height() - 2, h);
        if (scaled < rect.width() - 2) {
            w = scaled;
            h = rect.height() - 2;
        } else {
            // The height is computed first because it needs the old width.
            h = mulDivRounded(h, rect.width() - 2, w);
            w = rect.width() - 2;
        }
    }
    const double left = rect.left(), top = rect.top();
    const double rightEdge = rect.left() + rect.width(), bottomEdge = rect.top() + rect.height();
    int x = roundHalfEven((left + rightEdge) / 2 - w / 2.0);
    int y = roundHalfEven((top + bottomEdge) / 2 - h / 2.0);
    if (pressed) {
        ++x;
        ++y;
    }
    canvas.StretchDraw(QRect(x, y, w, h), bitmap);
}

bool TwzStringGrid::SelectCell(int col, int row)
{
    // Noted before the base call, which may change the current cell.
    const int oldCol = Col(), oldRow = Row();
    const bool accepted = TStringGrid::SelectCell(col, row);
    // A refusal ends here only if the current cell stayed where it was; if it moved during the
    // call, the repaint and notification below still follow.
    if (!accepted && oldCol == Col() && oldRow == Row())
        return false;
    if (m_extraOptions & (egoFixedColShowSelected | egoFixedRowShowSelected))
        InvalidateGrid();
    // The pasted block hangs on the current column, so its mark goes when another cell is chosen.
    // The test for -1 saves a repaint of the whole grid on each later move.
    if ((col != oldCol || row != oldRow) && m_pastedColCount != -1)
        SetPastedBlock(-1, -1, -1);
    if (OnSelectionChange)
        CallHandler([this] { OnSelectionChange(this); });
    return accepted;
}

void TwzStringGrid::SelectionMoved(const TGridRect &oldSelection)
{
    TStringGrid::SelectionMoved(oldSelection);
    if (OnSelectionMove)
        CallHandler([this] { OnSelectionMove(this); });
}

void TwzStringGrid::SwapRows(int row1, int row2)
{
    // The editor's text is committed while its row is still in place, so it moves along with the
    // row.
    FlashEditorBuffer();
    if (row1 < 0 || row2 < 0 || row1 >= RowCount() || row2 >= RowCount() || row1 == row2)
        return;
    std::swap(m_cells[row1], m_cells[row2]);
    std::swap(m_objects[row1], m_objects[row2]);
    // Heights travel with their rows.
    const int h1 = RowHeights(row1), h2 = RowHeights(row2);
    if (h1 != h2) {
        SetRowHeights(row1, h2);
        SetRowHeights(row2, h1);
    }
    InvalidateRow(row1);
    InvalidateRow(row2);
}

void TwzStringGrid::InsertRow(int row)
{
    // The new row is added at the end and swapped upwards. Inserting at 2 in a grid of five rows
    // makes six and swaps 5 with 4, 4 with 3 and 3 with 2, which leaves the empty row at 2. For a
    // position past the end no swap happens and the row stays last.
    SetRowCount(RowCount() + 1);
    for (int r = RowCount() - 1; r > row && r > 0; --r)
        SwapRows(r, r - 1);
}

void TwzStringGrid::DeleteRow(int row)
{
    if (row < FixedRows() || row >= RowCount())
        return;
    const int top = TopRow();
    // The only data row is emptied, not removed, so the grid keeps one row below the fixed ones.
    if (RowCount() - FixedRows() == 1) {
        for (int c = 0; c < ColCount(); ++c) {
            m_cells[row][c].clear();
            m_objects[row][c] = QVariant();
        }
        InvalidateRow(row);
    } else {
        HideEditor();
        // Moving the row to the end shifts the later ones up together with their texts and
        // objects; reducing the count then drops it. Deleting 2 of rows 0 to 5 first gives the
        // order 0 1 3 4 5 2.
        MoveRow(row, RowCount() - 1);
        SetRowCount(RowCount() - 1);
    }
    // If the view has not scrolled, the current position is selected again, since it may now hold
    // another row's content. Otherwise the earlier top row is restored.
    if (TopRow() == top)
        SelectCell(Col(), Row());
    else
        SetTopRow(top);
}

void TwzStringGrid::DeleteAllRows()
{
    for (int r = FixedRows(); r < RowCount(); ++r) {
        for (int c = 0; c < ColCount(); ++c) {
            m_cells[r][c].clear();
            m_objects[r][c] = QVariant();
        }
    }
    // One data row outlasts this call, which is why the cells are emptied first.
    SetRowCount(FixedRows() + 1);
    InvalidateGrid();
}

void TwzStringGrid::ClearRows(int rowIndex, int count)
{
    if (RowCount() == 0 || ColCount() == 0 || count <= 0)
        return;
    // Both ends are inclusive: index 2 with count 3 clears rows 2 to 4. Forcing it clears
    // read-only cells as well.
    ClearRect(0, rowIndex, ColCount() - 1, rowIndex + count - 1, true);
}

void TwzStringGrid::ClearRect(int col1, int row1, int col2, int row2, bool force)
{
    bool changed = false;
    // The range is cut to the grid, so bounds outside it do no harm. Only texts are cleared; the
    // objects stay.
    for (int r = std::max(0, row1); r <= row2 && r < RowCount(); ++r) {
        for (int c = std::max(0, col1); c <= col2 && c < ColCount(); ++c) {
            if (!force && (m_readOnly || IsCellReadOnly(c, r)))
                continue;
            if (m_cells[r][c].isEmpty())
                continue;
            SetCells(c, r, QString());
            changed = true;
        }
    }
    // One notification covers the whole range, and none is sent if every cell was already empty or
    // skipped.
    if (changed)
        DoEditChange();
}

void TwzStringGrid::FlashEditorBuffer()
{
    commitEditor();
}

bool TwzStringGrid::IsEmpty() const
{
    // Fixed cells do not count, and a cell holding only white space counts as empty.
    for (int r = FixedRows(); r < RowCount(); ++r)
        for (int c = FixedCols(); c < ColCount(); ++c)
            if (!m_cells[r][c].trimmed().isEmpty())
                return false;
    return true;
}

void TwzStringGrid::GetNameValueList(int nameCol, int valueCol, QStringList &list) const
{
    list.clear();
    if (nameCol < 0 || valueCol < 0 || nameCol >= ColCount() || valueCol >= ColCount())
        return;
    // Rows without a name are left out; a name without a value gives "name=".
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (!m_cells[r][nameCol].isEmpty())
            list << m_cells[r][nameCol] + QLatin1Char('=') + m_cells[r][valueCol];
}

void TwzStringGrid::changeEvent(QEvent *event)
{
    TStringGrid::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (InplaceEditor()) {
            // The editor is a widget with its own palette, so its text colour is set separately
            // from the cells.
            QPalette palette = InplaceEditor()->palette();
            palette.setColor(QPalette::Text, ColorToQColor(isEnabled() ? FontColor() : clGrayText));
            InplaceEditor()->setPalette(palette);
        }
        InvalidateGrid();
    }
}

// Opening the inplace editor takes the focus from the grid too. The text is not committed then,
// only when the focus goes elsewhere.
void TwzStringGrid::focusOutEvent(QFocusEvent *event)
{
    // Leaving the grid keeps what was typed into the editor.
    if (!InplaceEditor() || !InplaceEditor()->hasFocus())
        FlashEditorBuffer();
    TStringGrid::focusOutEvent(event);
}

void TwzStringGrid::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_acceptFiles && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

// Qt asks again on each move, so accepting only the enter event would not be enough for a drop.
void TwzStringGrid::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_acceptFiles && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TwzStringGrid::dropEvent(QDropEvent *event)
{
    if (!m_acceptFiles || !OnDropFiles) {
        event->ignore();
        return;
    }
    QStringList files;
    const QList<QUrl> urls = event->mimeData()->urls();
    // Addresses that are not local files are skipped. If none is left the drop is still accepted,
    // but the handler is not called.
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            files << url.toLocalFile();
    // The scroll area hands the viewport's drops on in viewport coordinates.
    const QPoint at = event->position().toPoint();
    event->acceptProposedAction();
    if (!files.isEmpty())
        CallHandler([&] { OnDropFiles(this, at.x(), at.y(), files); });
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzStringGrid.cpp"
