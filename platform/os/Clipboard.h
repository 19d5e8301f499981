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

// Sleeps the calling thread for the given milliseconds.
void sleepForClipboard(int milliseconds);

// A clipboard that another program holds fails for a moment: `read` is
// tried twice more, after 100 and 200 ms, then its error goes on. `wait`
// passes the time (a test answers at once); without it the thread sleeps.
template <class Read>
auto withClipboardRetry(Read read, const std::function<void(int milliseconds)> &wait = {})
{
    for (int attempt = 0;; ++attempt) {
        try {
            return read();
        } catch (...) {
            if (attempt >= 2)
                throw;
        }
        const int milliseconds = attempt == 0 ? 100 : 200;
        if (wait)
            wait(milliseconds);
        else
            sleepForClipboard(milliseconds);
    }
}

} // namespace tabulix
