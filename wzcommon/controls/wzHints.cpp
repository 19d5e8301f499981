/*
 * Measures and paints hint windows: plain text, a name with its value, a cell note with an icon,
 * and a list of properties in two columns. A caller first gets the size from CalcHintRect, which
 * also stores the text and the layout choices read from the data string, then shows the window
 * with ActivateHint. Painting relies on those stored choices, so measuring has to come first and
 * both must use the same fonts and offsets. The hint pauses at the end are separate settings
 * shared by the whole program.
 */
#include "wzcommon/controls/wzHints.h"

#include "platform/rtl/Exceptions.h"
#include "wzcommon/expressions/wzHTMLParser.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace tabulix {

namespace {

const QString cellNoteTag = QStringLiteral("CellNoteStyle:");

// The text of one markup element, empty when absent.
QString elementContent(const QString &markup, const QString &tag)
{
    return GetHTMLElementContent(markup, tag, QString(), nullptr, false, QString());
}

} // namespace

THintWindow::THintWindow(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    // Showing a hint must not take activation away from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

// Measuring and painting both start from this font, so the computed sizes fit what is drawn.
TFont THintWindow::HintFont(bool bold) const
{
    TFont result = FontFromQFont(font(), clInfoText);
    if (bold)
        result.Style.include(fsBold);
    return result;
}

int THintWindow::LetterHeight(bool bold) const
{
    return QFontMetrics(HintFont(bold).toQFont(96)).height();
}

int THintWindow::TextWidth(const QString &text, bool bold) const
{
    return QFontMetrics(HintFont(bold).toQFont(96)).horizontalAdvance(text);
}

// Wraps the text at maxWidth and adds 6 to the width and 2 to the height. The subclasses call this
// first and then enlarge the result.
QRect THintWindow::CalcHintRect(int maxWidth, const QString &hint, const QString &)
{
    m_hint = hint;
    const QFontMetrics metrics(HintFont().toQFont(96));
    const QRect text = metrics.boundingRect(QRect(0, 0, maxWidth, 0), Qt::AlignLeft | Qt::TextWordWrap, hint);
    return QRect(0, 0, text.width() + 6, text.height() + 2);
}

void THintWindow::ActivateHint(const QRect &rect, const QString &hint)
{
    m_hint = hint;
    setGeometry(rect);
    show();
    // A window that is already visible with the same geometry would not repaint by itself when
    // only the text changes.
    update();
}

void THintWindow::paintEvent(QPaintEvent *)
{
    const QImage picture = Picture();
    QPainter(this).drawImage(0, 0, picture);
}

// Renders the whole hint into an image, which paintEvent then copies to the window. Subclasses
// change the content by overriding Paint; background and frame stay the same for all.
QImage THintWindow::Picture()
{
    // A QImage of zero size is null and cannot be painted on, hence the minimum of one pixel each
    // way.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    TCanvas canvas(&image);
    canvas.painter().fillRect(image.rect(), ColorToQColor(clInfoBk));
    canvas.Font = HintFont();
    Paint(canvas);
    canvas.painter().setPen(ColorToQColor(clWindowFrame));
    canvas.painter().setBrush(Qt::NoBrush);
    // Drawn after the content so that text cannot cover the frame. A one-pixel pen reaches one
    // past the rectangle's size, so right and bottom are drawn in by 1.
    canvas.painter().drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

void THintWindow::Paint(TCanvas &canvas)
{
    PaintPlain(canvas);
}

void THintWindow::PaintPlain(TCanvas &canvas)
{
    QRect r = rect().adjusted(2, 2, 0, 0);
    canvas.SetBkMode(TRANSPARENT);
    canvas.Font.Color = clInfoText;
    canvas.DrawText(m_hint, r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

// --- TwzHint -----------------------------------------------------------------

TwzHint::TwzHint(QWidget *parent)
    : THintWindow(parent)
{
}

bool TwzHint::HasSeparator() const
{
    // Only a separator after the first character splits name and value.
    return !m_separator.isEmpty() && HintText().indexOf(m_separator, 1) > 0;
}

// The data string chooses the layout: empty means plain text, the note tag means an icon at the
// left, and anything else is taken as the separator between name and value.
QRect TwzHint::CalcHintRect(int maxWidth, const QString &hint, const QString &data)
{
    // The window can be measured again for another hint, so the choices of the last one are
    // cleared before any early return.
    m_increased = false;
    m_separator.clear();
    m_cellNoteStyle = cnsNone;
    QRect r = THintWindow::CalcHintRect(maxWidth, hint, data);
    if (data.isEmpty())
        return r;
    if (data.startsWith(cellNoteTag)) {
        m_cellNoteStyle = CellNoteStyleFromText(data.mid(cellNoteTag.size()).trimmed());
        // Makes room for the 16-pixel icon column that Paint leaves to the left of the text.
        if (m_cellNoteStyle != cnsNone)
            r.setWidth(r.width() + 16);
        return r;
    }
    m_separator = data;
    if (!HasSeparator())
        return r;
    const int letter = LetterHeight();
    // True from two lines on: with letters 13 high and no extra line spacing, one line measures 15
    // and two measure 28, against a limit of 26. The name then gets a line of its own and the
    // value is indented by 4 below it.
    if (r.height() > 2 * letter) {
        r.setHeight(r.height() + letter + 2);
        r.setWidth(r.width() + 4);
        m_increased = true;
    } else {
        QString name = hint.left(hint.indexOf(m_separator, 1));
        while (name.startsWith(QLatin1Char(' ')))
            name.remove(0, 1);
        // The base measured everything in plain type, but the name is drawn bold. If it is 30 wide
        // plain and 34 bold, the window grows by 4.
        const int extra = TextWidth(name, true) - TextWidth(name);
        if (extra > 0)
            r.setWidth(r.width() + extra);
    }
    return r;
}

void TwzHint::Paint(TCanvas &canvas)
{
    const QRect client = rect();
    canvas.SetBkMode(TRANSPARENT);
    if (m_cellNoteStyle != cnsNone) {
        canvas.SaveDC();
        const int right = client.left() + 16;
        if (m_cellNoteStyle == cnsError) {
            static const char *const cross[] = {"xx....xx", "xxx..xx.", ".xxxxxx.", "..xxxx..",
                                                "..xxxx..", ".xxxxxx.", "xxx..xxx", "xx....xx"};
            // Centres the 8 by 8 pattern in the icon column: cx is 7, so the pattern covers
            // columns 4 to 11. In a window 28 high cy is 14 and the rows run from 11 to 18.
            const int cx = (client.left() + 16) / 2 - 1;
            const int cy = (client.top() + client.top() + client.height()) / 2;
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 8; ++col)
                    if (cross[row][col] == 'x')
                        canvas.SetPixel(cx - 3 + col, cy - 3 + row, clRed);
        } else {
            canvas.Font.Style = TFontStyles{fsBold};
            canvas.Font.Color = m_cellNoteStyle == cnsWarning ? TColor(0x78A0FF) : clBlack;
            QRect icon(client.left(), client.top() + 2, right - client.left(), client.height() - 2);
            canvas.DrawText(m_cellNoteStyle == cnsWarning ? QStringLiteral("!") : QStringLiteral("i"), icon,
                            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        // Undoes the icon's font changes before the note text is drawn.
        canvas.RestoreDC();
        canvas.Font.Color = clInfoText;
        QRect text(client.left() + 16, client.top() + 2, client.width() - 16, client.height() - 2);
        canvas.DrawText(HintText(), text, DT_LEFT | DT_NOPREFIX);
        return;
    }
    if (!HasSeparator()) {
        PaintPlain(canvas);
        return;
    }
    const QString hint = HintText();
    // The search starts at 1, as in HasSeparator, so a separator at the very start belongs to the
    // name. In "Name: value" with ": " the name ends at 4.
    const int at = int(hint.indexOf(m_separator, 1));
    const QString name = hint.left(at);
    QRect r = client.adjusted(2, 2, 0, 0);
    canvas.Font.Color = clInfoText;
    canvas.Font.Style = TFontStyles{fsBold};
    canvas.DrawText(name, r, DT_LEFT | DT_NOPREFIX);
    canvas.Font.Style = TFontStyles{};
    if (m_increased) {
        r.setTop(r.top() + LetterHeight() + 2);
        r.setLeft(r.left() + 4);
        // The window was sized for the wrapped hint: the value wraps too,
        // or its end would be cut off.
        canvas.DrawText(hint.mid(at + m_separator.size()), r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    } else {
        r.setLeft(TextWidth(name, true));
        // On a single line the separator is drawn with the value in plain type; in the two-part
        // layout above it is left out.
        canvas.DrawText(hint.mid(at), r, DT_LEFT | DT_NOPREFIX);
    }
}

// --- TwzHintPropertyList -----------------------------------------------------

TwzHintPropertyList::TwzHintPropertyList(QWidget *parent)
    : THintWindow(parent)
{
}

bool TwzHintPropertyList::HasSeparator() const
{
    return !m_listItemSeparator.isEmpty() && HintText().indexOf(m_listItemSeparator, 1) > 0;
}

// Reads separator, title, first list line and spacing from the markup in data, then sizes the
// window for two columns. Lines before the first list line are headings and are not split.
QRect TwzHintPropertyList::CalcHintRect(int maxWidth, const QString &hint, const QString &data)
{
    m_increased = false;
    m_maxNameWidth = 0;
    QRect r = THintWindow::CalcHintRect(maxWidth, hint, data);
    if (data.isEmpty())
        return r;
    m_listItemSeparator = elementContent(data, QStringLiteral("ListItemSeparator"));
    m_listTitle = elementContent(data, QStringLiteral("ListTitle"));
    m_listStartLine = 1;
    const QString start = elementContent(data, QStringLiteral("ListStartLine")).trimmed();
    if (!start.isEmpty()) {
        bool ok = false;
        const int line = start.toInt(&ok);
        // An absent or blank start line means 1, and numbers below 1 are raised to 1; text that is
        // not a number raises an error instead of being ignored.
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(start));
        m_listStartLine = std::max(1, line);
    }
    const QString separate = elementContent(data, QStringLiteral("SeparateList")).trimmed().toLower();
    // A missing or blank element leaves the setting as it was.
    if (!separate.isEmpty())
        m_separateList = separate == QLatin1String("true");
    if (!HasSeparator())
        return r;
    // Paint trims and splits the text in the same way; both must agree, or the height would not
    // match the lines drawn.
    const QStringList lines = hint.trimmed().split(QLatin1Char('\n'));
    int nameWidth = 0, valueWidth = 0;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        line.remove(QLatin1Char('\r'));
        const int at = int(line.indexOf(m_listItemSeparator));
        const bool listLine = i + 1 >= m_listStartLine;
        // Names are measured in bold and with their separator, as they are drawn. A list line
        // without a separator counts in full.
        if (listLine)
            nameWidth = std::max(nameWidth, TextWidth(at >= 0 ? line.left(at + m_listItemSeparator.size()) : line, true));
        valueWidth = std::max(valueWidth,
                              TextWidth(listLine && at >= 0 ? line.mid(at + m_listItemSeparator.size()) : line));
    }
    const int t = m_listTitle.isEmpty() ? 0 : 1, s = m_separateList ? 1 : 0;
    // One row per line and one for a title, 4 pixels of margin, and 3 each for a title and for the
    // separation. With 5 lines, both extras and letters 13 high the height is 88; the final -1 is
    // there because bottom is the last row inside.
    r.setBottom(r.top() + (int(lines.size()) + t) * LetterHeight() + 4 + 3 * s + 3 * t - 1);
    // The column where values start: names begin at 2, so this is just past the widest one.
    m_maxNameWidth = nameWidth + 2;
    const int wanted = nameWidth + valueWidth + 6;
    if (r.width() < wanted) {
        int screenWidth = 1 << 20;
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            screenWidth = screen->geometry().width();
        // With a widest name of 60 and a widest value of 100 the wanted width is 166; the window
        // is widened to that but stays at least 4 pixels narrower than the primary screen.
        r.setWidth(std::min(wanted, screenWidth - 4));
        m_increased = true;
    }
    return r;
}

void TwzHintPropertyList::Paint(TCanvas &canvas)
{
    if (!HasSeparator() && m_listTitle.isEmpty()) {
        PaintPlain(canvas);
        return;
    }
    canvas.SetBkMode(TRANSPARENT);
    canvas.Font.Color = clInfoText;
    const int x = rect().left() + 2;
    int y = rect().top() + 2;
    const int letter = LetterHeight();
    // Draws at the current y, which is captured by reference, so moving y on is enough to place
    // the next text.
    auto draw = [&](int at, const QString &text, bool bold) {
        canvas.Font.Style = bold ? TFontStyles{fsBold} : TFontStyles{};
        canvas.TextOut(at, y, text);
    };
    const QStringList lines = HintText().trimmed().split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        line.remove(QLatin1Char('\r'));
        const int number = i + 1;
        if (number < m_listStartLine) {
            draw(x, line, false);
            // The last heading line makes room for the title. The extra steps, a letter height and
            // up to twice 3 pixels, are the ones CalcHintRect added to the height.
            if (number == m_listStartLine - 1) {
                // The title stands between the headings and the list.
                if (m_separateList)
                    y += 3;
                if (!m_listTitle.isEmpty()) {
                    y += letter;
                    draw(x, m_listTitle, true);
                    y += 3;
                }
            }
        } else {
            const int at = int(line.indexOf(m_listItemSeparator));
            // Searching for an empty separator finds it at 0, so emptiness has to be tested as
            // well.
            if (!m_listItemSeparator.isEmpty() && at >= 0) {
                draw(x, line.left(at + m_listItemSeparator.size()), true);
                draw(m_maxNameWidth, line.mid(at + m_listItemSeparator.size()), false);
            } else {
                draw(x, line, false);
            }
        }
        y += letter;
    }
}

// Takes the first size the icon offers. A null icon, or one that lists no sizes, gives 0 by 0 and
// not an invalid size.
QSize GetIconSize(const QIcon &icon)
{
    if (icon.isNull())
        return QSize(0, 0);
    const QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        return QSize(0, 0);
    return sizes.first();
}

// --- hint pauses -------------------------------------------------------------

namespace {

// The pauses in force until SetHintPauses replaces them.
struct HintPauses {
    int shortPause = 50;
    int pause = 500;
};

// The one shared instance, created on first use, which the getters and the setter below all go
// through.
HintPauses &hintPauses()
{
    static HintPauses pauses;
    return pauses;
}

} // namespace

int HintPause()
{
    return hintPauses().pause;
}

int HintShortPause()
{
    return hintPauses().shortPause;
}

// Negative values are stored as 0, so the getters do not return a negative pause.
void SetHintPauses(int shortPause, int pause)
{
    hintPauses().shortPause = std::max(0, shortPause);
    hintPauses().pause = std::max(0, pause);
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzHints.cpp"
