/*
 * Keeps one replaceable handler for each of three kinds of question: confirmation, file and value.
 * The ask functions call the current handler, while a scoped guard swaps its own in and holds the
 * previous one until it is destroyed. Guards of one kind must therefore end in reverse order of
 * creation. The handlers are plain shared statics without a lock.
 */
#include "platform/os/UserPrompt.h"

#include <utility>

namespace tabulix {

namespace {
// Returns a reference so guards can swap the handler in place; the local static is built on first
// use.
ConfirmDefaultHandler &currentHandler()
{
    static ConfirmDefaultHandler handler;
    return handler;
}

FileRequestHandler &currentFileRequestHandler()
{
    static FileRequestHandler handler;
    return handler;
}
ValueRequestHandler &currentValueRequestHandler()
{
    static ValueRequestHandler handler;
    return handler;
}
} // namespace

bool askConfirmation(const QString &question, ConfirmDefault defaultAnswer)
{
    const ConfirmDefaultHandler &handler = currentHandler();
    // Without a handler the answer is false even when defaultAnswer is Yes.
    return handler ? handler(question, defaultAnswer) : false;
}

// Adapts a handler that ignores the default answer. An empty one must stay empty: wrapped in the
// lambda it would look installed, and calling it would throw std::bad_function_call.
ScopedConfirmHandler::ScopedConfirmHandler(ConfirmHandler handler)
    : ScopedConfirmHandler(
        handler ? ConfirmDefaultHandler(
            [handler = std::move(handler)](const QString &question, ConfirmDefault) { return handler(question); })
                : ConfirmDefaultHandler())
{
}

ScopedConfirmHandler::ScopedConfirmHandler(ConfirmDefaultHandler handler)
    : m_previous(std::exchange(currentHandler(), std::move(handler)))
{
}

ScopedConfirmHandler::~ScopedConfirmHandler()
{
    currentHandler() = std::move(m_previous);
}

std::optional<QString> askFileRequest(const FileRequest &request)
{
    const FileRequestHandler &handler = currentFileRequestHandler();
    // nullopt is distinct from an empty string, which would mean that the user cancelled.
    return handler ? handler(request) : std::nullopt;
}

ScopedFileRequestHandler::ScopedFileRequestHandler(FileRequestHandler handler)
    : m_previous(std::exchange(currentFileRequestHandler(), std::move(handler)))
{
}

ScopedFileRequestHandler::~ScopedFileRequestHandler()
{
    currentFileRequestHandler() = std::move(m_previous);
}

std::optional<QString> askValueRequest(const ValueRequest &request)
{
    const ValueRequestHandler &handler = currentValueRequestHandler();
    return handler ? handler(request) : std::nullopt;
}

ScopedValueRequestHandler::ScopedValueRequestHandler(ValueRequestHandler handler)
    : m_previous(std::exchange(currentValueRequestHandler(), std::move(handler)))
{
}

ScopedValueRequestHandler::~ScopedValueRequestHandler()
{
    currentValueRequestHandler() = std::move(m_previous);
}

} // namespace tabulix
