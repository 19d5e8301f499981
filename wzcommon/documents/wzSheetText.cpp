/*
 * Brings values into the form that spreadsheet markup and formulas accept, by cutting, quoting or
 * mapping them. Each function works from its arguments alone and keeps no state between calls, so
 * they can be called in any order.
 */
#include "wzcommon/documents/wzSheetText.h"

#include "wzcommon/documents/WZXml.h"

namespace tabulix {

QString NormalizeAppVersion(const QString &current, const QString &value)
{
    const QString v = value.trimmed();
    if (v == current)
        return current;
    if (v.isEmpty())
        return QStringLiteral("0.0");
    QString out;
    bool point = false;
    for (QChar c : v) {
        if (c == u'.') {
            if (point)
                continue;
            point = true;
        }
        out += c;
    }
    if (!point)
        out += QStringLiteral(".0");
    // Keeps the point and up to four characters after it: "16.0300.55" has become "16.030055" here
    // and leaves as "16.0300".
    const qsizetype dot = out.indexOf(u'.');
    return out.left(dot + 1 + 4);
}

QString PrepareSheetCellText(const QString &text, bool raw)
{
    QString s = raw ? text : XmlEscape(text, false);
    // A raw carriage return reads back as a line feed; as a reference it
    // stays itself.
    if (!raw)
        s.replace(u'\r', QLatin1String("&#13;"));
    if (s.size() > MaxSheetCellText) {
        s.truncate(MaxSheetCellText);
        if (s.back().isHighSurrogate())
            s.chop(1);
        // An entity is at most "&quot;" long: an "&" near the end with no
        // ";" after it was cut in half.
        const qsizetype amp = s.lastIndexOf(u'&');
        // Escaping comes before the cut, so the limit counts markup: 32767 ampersands become
        // 163835 characters, the cut leaves a stray "&a" behind 6553 whole entities, and 32765
        // characters remain.
        if (amp >= 0 && amp >= s.size() - 5 && s.indexOf(u';', amp) < 0)
            s.truncate(amp);
    }
    return s;
}

QString SheetColumnLetters(int col, int lastColumn)
{
    if (col < 1 || col > lastColumn)
        return QString();
    QString name;
    int c = col;
    // There is no zero digit, hence the c - 1: 28 gives B (27 % 26 = 1), then 27 / 26 = 1 gives A,
    // so "AB".
    while (c > 0) {
        name.prepend(QChar(u'A' + (c - 1) % 26));
        c = (c - 1) / 26;
    }
    return name;
}

QString QuotedSheetName(const QString &name, bool pointIsPlain)
{
    bool plain = !name.isEmpty() && !name.at(0).isDigit();
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_' || (pointIsPlain && c == u'.')))
            plain = false;
    }
    if (plain)
        return name;
    QString quoted = name;
    quoted.replace(QChar(u'\''), QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

QString PackagePictureType(const TPicture &picture, TGraphicKind &saveAs)
{
    switch (picture.kind()) {
    case gkMetafile: saveAs = gkMetafile; return QStringLiteral("emf");
    case gkJPEG: saveAs = gkJPEG; return QStringLiteral("jpg");
    case gkGIF: saveAs = gkGIF; return QStringLiteral("gif");
    default: saveAs = gkPNG; return QStringLiteral("png");
    }
}

} // namespace tabulix
