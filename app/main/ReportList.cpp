// The report list of the main window: its rows and descriptors, the names
// that find a row again, the look of its cells and the report kinds' icons.
#include "app/main/ReportList.h"

#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QFileInfo>
#include <QPainter>

namespace tabulix {

namespace {

// The program's pictures of a template (1: a page of bands) and of a
// prepared report (2: a stack of printed pages), 32 by 32 pixels.
QImage drawKindIcon(int Index)
{
    // Any Index but 2 draws the template. The picture is made at 32 by 32 and KindIcon scales it
    // down.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor frame(64, 64, 64);
    auto page = [&](int x, int y) {
        const QPolygon outline(
            {QPoint(x, y), QPoint(x + 16, y), QPoint(x + 22, y + 6), QPoint(x + 22, y + 27), QPoint(x, y + 27)});
        p.setPen(frame);
        p.setBrush(Qt::white);
        p.drawPolygon(outline);
        p.drawLine(x + 16, y, x + 16, y + 6);
        p.drawLine(x + 16, y + 6, x + 22, y + 6);
    };
    if (Index == 2) {
        // The rear page is drawn first, so that the front one, filled white, covers part of it.
        page(8, 1);
        page(4, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1E, 0x6F, 0xC8));
        for (int line = 0; line < 5; ++line)
            p.drawRect(8, 12 + line * 3, line % 2 ? 10 : 14, 1);
    } else {
        page(5, 2);
        const QColor bands[] = {QColor(0x2E, 0x8B, 0x57), QColor(0xDA, 0xA5, 0x20), QColor(0x2E, 0x8B, 0x57)};
        p.setPen(Qt::NoPen);
        // The bands start at 9, 15 and 21 and are 4 high, which leaves gaps of 2 pixels between
        // them.
        for (int band = 0; band < 3; ++band) {
            p.setBrush(bands[band]);
            p.drawRect(8, 9 + band * 6, 16, 4);
        }
    }
    return image;
}

// A colour of the settings; a damaged text gives the fallback instead of an
// error at every repaint.
TColor settingColor(const QString &text, TColor fallback)
{
    try {
        // A text that parses to clNone gives the fallback too, so the caller always gets a colour
        // to paint with.
        const TColor color = HtmlToColor(text);
        return color == clNone ? fallback : color;
        // Ignored: a damaged colour text falls back, as said above.
    } catch (const Exception &) {
        return fallback;
    }
}

} // namespace

ReportList::ReportList(TwzStringGrid &grid, const TwzReportRepositoryList &repositories, const TMainSettings &settings)
    : m_grid(grid), m_repositories(repositories), m_settings(settings)
{
}

ReportList::~ReportList() = default;

// Null when no repository is selected or the index lies outside the list; callers check for it.
const TwzReportRepository *ReportList::currentRepository() const
{
    const int index = m_repositories.ItemIndex();
    return index >= 0 && index < m_repositories.Count() ? m_repositories.GetItem(index) : nullptr;
}

// Gives the last column the width the others leave. With a view of 500, two other columns of 100
// and 80 and lines of 1 pixel, the others take 182 and the last gets 500 - 182 - 1 = 317. If that
// is less than the minimum width, the view has no width yet or there is a single column,
// AdjustColumnWidths decides.
void ReportList::FitColumns()
{
    const int client = m_grid.viewport()->width();
    const int last = m_grid.ColCount() - 1;
    if (client <= 0 || last < 1) {
        m_grid.AdjustColumnWidths(m_grid.FixedCols());
        return;
    }
    const int line = (m_grid.Options() & goVertLine) ? 1 : 0;
    int others = 0;
    for (int col = 0; col < last; ++col)
        others += m_grid.ColWidths(col) + line;
    const int left = client - others - line;
    if (left >= m_grid.MinColWidth())
        m_grid.SetColWidths(last, left);
    else
        m_grid.AdjustColumnWidths(m_grid.FixedCols());
}

// The descriptor hangs on the row's cell in column 0. Header rows, rows out of range and cells
// without such an object give null. The pointer belongs to m_rowDescrs and is valid until Clear.
const TwzReportDescr *ReportList::RowDescr(int Row) const
{
    if (Row < m_grid.FixedRows() || Row >= m_grid.RowCount())
        return nullptr;
    const auto *descr = qobject_cast<TwzReportDescrObj *>(m_grid.Objects(0, Row).value<QObject *>());
    return descr ? &descr->ReportDescr : nullptr;
}

// Uses the file name without its folder, or the key values for a report that has no file.
QString ReportList::RowKey(int Row) const
{
    if (const TwzReportDescr *descr = RowDescr(Row))
        return descr->FileName.isEmpty() ? descr->KeyFieldValues : QFileInfo(descr->FileName).fileName();
    return QString();
}

// Empty unless the current repository is a folder and the row has a report. "Sales.DTT" is
// returned unchanged; "Sales" becomes "Sales.stt" for a prepared report and "Sales.dtt" for a
// template.
QString ReportList::FileName(int Row) const
{
    const TwzReportRepository *repo = currentRepository();
    const TwzReportDescr *descr = RowDescr(Row);
    if (!repo || !repo->IsFolder() || repo->IsEmpty() || !descr)
        return QString();
    // File names differ by case here: a report's own extension in any case
    // is kept, so that the name always finds the file.
    const QFileInfo file(descr->FileName);
    const QString suffix = file.suffix().toLower();
    if (suffix == QLatin1String("dtt") || suffix == QLatin1String("stt"))
        return file.fileName();
    return file.completeBaseName() + (descr->IsStatic ? QStringLiteral(".stt") : QStringLiteral(".dtt"));
}

void ReportList::Clear()
{
    m_rowDescrs.clear();
    // One row below the header stays, so the grid is never without a data row. Its cells and
    // objects are emptied, or RowDescr would follow a pointer to a descriptor destroyed above.
    m_grid.SetRowCount(m_grid.FixedRows() + 1);
    m_grid.ClearRows(m_grid.FixedRows(), 1);
    for (int col = 0; col < m_grid.ColCount(); ++col)
        m_grid.SetObjects(col, m_grid.FixedRows(), QVariant());
}

// Appends to m_rowDescrs without emptying it, so Clear comes first when the list is filled again;
// otherwise the earlier descriptors stay in memory.
void ReportList::Fill(const TwzReportDescrs &Reports)
{
    // The header and at least one row: no reports give 2 rows, five give 6. The first data row is
    // cleared, so that an empty list shows a blank line.
    m_grid.SetRowCount(std::max(2, int(Reports.size()) + 1));
    m_grid.ClearRows(1, 1);
    for (int k = 0; k < Reports.size(); ++k) {
        const TwzReportDescr &report = Reports[k];
        const int row = k + 1;
        // Column 0 holds the kind and the last one the description. Between them each key value
        // takes a column of its own, or the file name takes one.
        int col = 1;
        if (!report.KeyFieldValues.isEmpty()) {
            for (const QString &value : SplitKeyFieldValues(report.KeyFieldValues))
                m_grid.SetCells(col++, row, value);
        } else {
            const QFileInfo file(report.FileName);
            m_grid.SetCells(col++, row, m_settings.ShowExtension ? file.fileName() : file.completeBaseName());
        }
        m_grid.SetCells(m_grid.ColCount() - 1, row, report.Description);
        m_grid.SetCells(0, row, report.IsStatic ? QStringLiteral("stt") : QStringLiteral("dtt"));
        // The grid stores only a plain pointer, so m_rowDescrs has to own the object. Holding it
        // by unique_ptr keeps its address when the vector grows.
        m_rowDescrs.push_back(std::unique_ptr<TwzReportDescrObj>(TwzReportDescrObj::ReportDescrToObj(report)));
        m_grid.SetObjects(0, row, QVariant::fromValue<QObject *>(m_rowDescrs.back().get()));
    }
}

void ReportList::MarkUnreadable(int Row)
{
    // RowDescr hands out a const pointer, but the object behind it is owned here and not const, so
    // it may be changed.
    auto *descr = const_cast<TwzReportDescr *>(RowDescr(Row));
    if (!descr)
        return;
    descr->Description = descr->Author = descr->Modifier = QStringLiteral("???");
    m_grid.SetCells(m_grid.ColCount() - 1, Row, descr->Description);
    m_grid.update();
}

QImage ReportList::KindIcon(int Index)
{
    // Slot 0 holds the template's icon and slot 1 the prepared report's. Each is drawn at its
    // first use and kept, since cells ask for it at every repaint.
    QImage &icon = m_kindIcons[Index == 2 ? 1 : 0];
    if (icon.isNull())
        icon = drawKindIcon(Index).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return icon;
}

void ReportList::CellParams(int ACol, int ARow, TCellParams &Params)
{
    if (ARow == 0) {
        QString name, colorText;
        bool bold = false, italic = false, underline = false, strikeOut = false;
        int size = 8;
        // A font text that cannot be parsed leaves the header in the grid's own font.
        if (ParseFontText(m_settings.ColHdrsFont, name, colorText, bold, italic, underline, strikeOut, size)) {
            Params.Font.Name = name;
            Params.Font.setSize(size);
            Params.Font.Style.set(fsBold, bold);
            Params.Font.Style.set(fsItalic, italic);
            Params.Font.Style.set(fsUnderline, underline);
            Params.Font.Style.set(fsStrikeOut, strikeOut);
            Params.Font.Color = settingColor(colorText, Params.Font.Color);
        }
        return;
    }
    const TwzReportRepository *repo = currentRepository();
    const bool selected = Params.State & gdSelected;
    if (repo && !repo->IsEmpty()) {
        // One line, centred, in every column but the description.
        if (ACol < m_grid.ColCount() - 1)
            Params.Layout = tlCenter;
        // The selection's colours replace those of the report kind, and the red of an unreadable
        // report too.
        if (selected) {
            Params.BackColor = clHighlight;
            Params.Font.Color = clHighlightText;
        } else {
            const TwzReportDescr *descr = RowDescr(ARow);
            const QString colorText = descr && descr->IsStatic ? m_settings.SttColor : m_settings.DttColor;
            // A text of three characters or fewer counts as no colour and gives the window colour
            // without being parsed.
            Params.BackColor = colorText.size() > 3 ? settingColor(colorText, clWindow) : clWindow;
            if (ACol >= 1 && Params.Text.startsWith(QLatin1String("???")))
                Params.Font.Color = clRed;
        }
    }
    // Comes after the colours above, so that the grey of the kind column wins in rows that are not
    // selected; a selected row keeps its highlight text. The offset of 20 clears the icon's 16
    // pixels and leaves 4 before the text.
    if (ACol == 0) {
        if (m_settings.ShowIcons) {
            const TwzReportDescr *descr = RowDescr(ARow);
            if (descr) {
                Params.Bitmap = KindIcon(descr->IsStatic ? 2 : 1);
                Params.TextOffset = 20;
            }
        }
        if (!selected)
            Params.Font.Color = clGray;
    }
}

} // namespace tabulix
