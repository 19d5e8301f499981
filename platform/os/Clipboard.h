#pragma once

#include <QString>

namespace tabulix {

// Puts plain text on the system clipboard; false without a GUI application.
bool setClipboardText(const QString &text);

// The clipboard's plain text; empty without a GUI application.
QString clipboardText();

} // namespace tabulix
