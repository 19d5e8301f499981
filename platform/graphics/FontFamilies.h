#pragma once

// What the font database knows of an installed font family: its pitch and
// its generic family (serif, sans serif, monospaced, script, decorative).

#include <QString>

namespace tabulix {

enum TFontGenericFamily { ffDontCare, ffRoman, ffSwiss, ffModern, ffScript, ffDecorative };

struct TFontFamilyInfo {
    QString Family; // the installed family's own spelling
    bool FixedPitch = false;
    TFontGenericFamily Generic = ffDontCare;
};

// Looks up an installed family by name, ignoring case. The generic family
// comes from the font's own classification (OS/2 family class and PANOSE
// figures); a fixed-pitch font counts as modern. False when no installed
// family has that name, or when there is no QGuiApplication.
bool FindFontFamily(const QString &name, TFontFamilyInfo &info);

} // namespace tabulix
