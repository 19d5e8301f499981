#pragma once

// What the options dialogs' tests and the main window's tests of them share:
// the colours an editor's picture shows at a token and past a line's text.

#include "wzcommon/controls/wzSynEdit.h"

#include <QColor>
#include <QImage>

namespace tabulix::test {

// Whether some pixel of a token of an editor's picture has the colour.
inline bool tokenHas(TwzSynEdit *memo, const QImage &picture, int line, int from, int to, const QColor &colour)
{
    const long p0 = memo->positionFromLineIndex(line, from);
    const long p1 = memo->positionFromLineIndex(line, to);
    const int x0 = int(memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, p0));
    const int x1 = int(memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, p1));
    const int y0 = int(memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, p0));
    const QPoint offset = memo->viewport()->mapTo(memo, QPoint(0, 0));
    for (int y = y0; y < y0 + memo->textHeight(line); ++y)
        for (int x = x0; x < x1; ++x) {
            const QColor c(picture.pixel(x + offset.x(), y + offset.y()));
            if (qAbs(c.red() - colour.red()) < 24 && qAbs(c.green() - colour.green()) < 24
                && qAbs(c.blue() - colour.blue()) < 24)
                return true;
        }
    return false;
}

// The colour at the right end of a line, past its text.
inline QColor lineEndColour(TwzSynEdit *memo, const QImage &picture, int line)
{
    const long pos = memo->positionFromLineIndex(line, 0);
    const int y = int(memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, pos))
                  + memo->textHeight(line) / 2;
    const QPoint at = memo->viewport()->mapTo(memo, QPoint(memo->viewport()->width() - 20, y));
    return QColor(picture.pixel(at));
}

} // namespace tabulix::test
