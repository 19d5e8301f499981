#pragma once

#include <QString>

#include <functional>

namespace tabulix {

// Puts plain text on the system clipboard; false without a GUI application.
bool setClipboardText(const QString &text);

// The clipboard's plain text; empty without a GUI application. A reader
// installed with setClipboardTextReader answers instead (it may throw, as a
// busy clipboard does).
QString clipboardText();

// True when the clipboard offers plain text.
bool clipboardHasText();

using ClipboardTextReader = std::function<QString()>;
// Installs a reader of the clipboard's text (an empty one restores the
// system clipboard); returns the previous one.
ClipboardTextReader setClipboardTextReader(ClipboardTextReader reader);

} // namespace tabulix
