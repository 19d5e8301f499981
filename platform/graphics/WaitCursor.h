#pragma once

// The hourglass for the length of a scope: the application's override cursor
// is the wait cursor while the guard lives. Without a graphical application
// (command-line tools, tests on a core application) it does nothing.

namespace tabulix {

class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;

private:
    bool m_shown;
};

} // namespace tabulix
