#pragma once

// Questions that code below the windows puts to the user go through this one
// seam, so tests and unattended runs never block. The application installs a
// handler that shows its message box; without one every question is answered
// with No.

#include <QString>

#include <functional>

namespace tabulix {

using ConfirmHandler = std::function<bool(const QString &question)>;

// Asks a Yes/No question; true for Yes.
bool askConfirmation(const QString &question);

// Installs a handler for the guard's lifetime and puts the previous one back.
class ScopedConfirmHandler {
public:
    explicit ScopedConfirmHandler(ConfirmHandler handler);
    ~ScopedConfirmHandler();
    ScopedConfirmHandler(const ScopedConfirmHandler &) = delete;
    ScopedConfirmHandler &operator=(const ScopedConfirmHandler &) = delete;

private:
    ConfirmHandler m_previous;
};

} // namespace tabulix
