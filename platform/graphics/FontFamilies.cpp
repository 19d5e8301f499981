#include "platform/graphics/FontFamilies.h"

#include <QFont>
#include <QGuiApplication>
#include <QFontDatabase>
#include <QRawFont>

namespace tabulix {

namespace {

// The generic family a font declares in its OS/2 table: the high byte of
// sFamilyClass (offset 30), then the PANOSE family kind and serif style
// (offsets 32 and 33).
TFontGenericFamily genericFromOs2(const QByteArray &os2)
{
    if (os2.size() < 34)
        return ffDontCare;
    const int familyClass = quint8(os2.at(30));
    switch (familyClass) {
    case 1: case 2: case 3: case 4: case 5: case 7: return ffRoman;
    case 8: return ffSwiss;
    case 9: case 12: return ffDecorative;
    case 10: return ffScript;
    default: break;
    }
    const int panoseKind = quint8(os2.at(32));
    const int serifStyle = quint8(os2.at(33));
    if (panoseKind == 3)
        return ffScript;
    if (panoseKind == 4 || panoseKind == 5)
        return ffDecorative;
    if (panoseKind == 2) {
        if (serifStyle >= 11 && serifStyle <= 13)
            return ffSwiss;
        if (serifStyle >= 2 && serifStyle <= 10)
            return ffRoman;
    }
    return ffDontCare;
}

} // namespace

bool FindFontFamily(const QString &name, TFontFamilyInfo &info)
{
    info = {};
    // The font database needs a GUI application; without one no family is known.
    if (name.trimmed().isEmpty() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QStringList families = QFontDatabase::families();
    QString family;
    for (const QString &f : families) {
        if (f.compare(name, Qt::CaseInsensitive) == 0) {
            family = f;
            break;
        }
    }
    if (family.isEmpty())
        return false;
    info.Family = family;
    info.FixedPitch = QFontDatabase::isFixedPitch(family);
    QFont font(family);
    font.setStyleStrategy(QFont::NoFontMerging);
    const QRawFont raw = QRawFont::fromFont(font);
    info.Generic = raw.isValid() ? genericFromOs2(raw.fontTable("OS/2")) : ffDontCare;
    if (info.FixedPitch)
        info.Generic = ffModern;
    return true;
}

} // namespace tabulix
