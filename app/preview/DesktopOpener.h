#pragma once

// Opening a file with the desktop's program for it, with the opener's own
// words when that fails. The opener (xdg-open) may run the program in the
// foreground for as long as the user works in it, so it is watched without
// waiting for it, and it is never stopped when the watch ends.

#include <QString>

#include <functional>

namespace tabulix {

// Why the desktop could not open a file, in a sentence: what the opener's
// exit status means with its last words, or what kept it from running.
using TOpenFailure = std::function<void(const QString &reason)>;

// Starts the opener on File. A failure to start is reported before this
// returns; an opener that ends with an error reports it from the event loop.
// Returns false when the opener could not be started.
bool OpenWithDesktop(const QString &File, const TOpenFailure &Failed);

} // namespace tabulix
