#pragma once

// Opening a file with the desktop's program for it, with the opener's own
// words when that fails. The opener (xdg-open) may run the program in the
// foreground for as long as the user works in it, so it is watched without
// waiting for it, and it is never stopped when the watch ends.

#include <QString>
#include <QUrl>

#include <functional>

namespace tabulix {

// The object name of the watch over a running opener, a child of the
// application while the opener runs.
inline constexpr char kOpenerWatchName[] = "DesktopOpenerWatch";

// Why the desktop could not open a file, in a sentence: what the opener's
// exit status means with its last words, or what kept it from running.
using TOpenFailure = std::function<void(const QString &reason)>;

// Starts the opener on File. A failure to start is reported before this
// returns; an opener that ends with an error reports it from the event loop.
// Returns false when the opener could not be started.
bool OpenWithDesktop(const QString &File, const TOpenFailure &Failed);
// The same for an address (a help page): a local file or a web address.
bool OpenAddressWithDesktop(const QUrl &Address, const TOpenFailure &Failed);

// Runs Tell now, or once the message box on the screen has been answered:
// a message that comes from outside the user's own steps (an opener that
// failed) never stacks on another.
void TellWhenNoMessageIsOpen(const std::function<void()> &Tell);

// Help pages open with the desktop's opener; one that fails is told in a
// message.
void InstallDesktopHelpOpener();

} // namespace tabulix
