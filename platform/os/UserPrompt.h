#pragma once

// Questions that code below the windows puts to the user go through this one
// seam, so tests and unattended runs never block. The application installs a
// handler that shows its message box; without one every question is answered
// with No.

#include <QString>

#include <functional>
#include <optional>

namespace tabulix {

// The answer Enter gives: No for a question whose Yes replaces something.
enum class ConfirmDefault { Yes, No };

using ConfirmHandler = std::function<bool(const QString &question)>;
using ConfirmDefaultHandler = std::function<bool(const QString &question, ConfirmDefault defaultAnswer)>;

// Asks a Yes/No question; true for Yes.
bool askConfirmation(const QString &question, ConfirmDefault defaultAnswer = ConfirmDefault::Yes);

// Installs a handler for the guard's lifetime and puts the previous one back.
class ScopedConfirmHandler {
public:
    explicit ScopedConfirmHandler(ConfirmHandler handler);
    explicit ScopedConfirmHandler(ConfirmDefaultHandler handler);
    ~ScopedConfirmHandler();
    ScopedConfirmHandler(const ScopedConfirmHandler &) = delete;
    ScopedConfirmHandler &operator=(const ScopedConfirmHandler &) = delete;

private:
    ConfirmDefaultHandler m_previous;
};

// A file or folder the user is asked for. A handler answers with the
// chosen path, an empty text for a cancelled request, or nothing to leave
// the request to the real dialog.
struct FileRequest {
    enum Kind { Open, Save, Folder };
    Kind kind = Open;
    QString title;
    QString directory;
    QString fileName;
    QString filter;
};

using FileRequestHandler = std::function<std::optional<QString>(const FileRequest &request)>;

// The installed handler's answer; nothing without a handler.
std::optional<QString> askFileRequest(const FileRequest &request);

class ScopedFileRequestHandler {
public:
    explicit ScopedFileRequestHandler(FileRequestHandler handler);
    ~ScopedFileRequestHandler();
    ScopedFileRequestHandler(const ScopedFileRequestHandler &) = delete;
    ScopedFileRequestHandler &operator=(const ScopedFileRequestHandler &) = delete;

private:
    FileRequestHandler m_previous;
};

// A colour or a font the user is asked for. The current value and the
// answer are texts: a colour "#RRGGBB", a font in Qt's font text form. A
// handler answers with the chosen value, an empty text for a cancelled
// request, or nothing to leave the request to the real dialog.
struct ValueRequest {
    enum Kind { Color, Font };
    Kind kind = Color;
    QString title;
    QString current;
};

using ValueRequestHandler = std::function<std::optional<QString>(const ValueRequest &request)>;

std::optional<QString> askValueRequest(const ValueRequest &request);

class ScopedValueRequestHandler {
public:
    explicit ScopedValueRequestHandler(ValueRequestHandler handler);
    ~ScopedValueRequestHandler();
    ScopedValueRequestHandler(const ScopedValueRequestHandler &) = delete;
    ScopedValueRequestHandler &operator=(const ScopedValueRequestHandler &) = delete;

private:
    ValueRequestHandler m_previous;
};

} // namespace tabulix
