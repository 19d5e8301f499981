#pragma once

// The exception family of the runtime layer. Every failure the system raises
// is an Exception carrying the text the user is shown.

#include <QString>

#include <exception>

namespace tabulix {

class Exception : public std::exception {
public:
    explicit Exception(QString message);
    ~Exception() override;

    const QString &message() const noexcept { return m_message; }
    void setMessage(const QString &message);
    const char *what() const noexcept override;

private:
    QString m_message;
    QByteArray m_utf8;
};

// A value could not be converted (text to number or date, out of range).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Arithmetic failures that the runtime reports rather than traps.
class EMathError : public Exception {
public:
    using Exception::Exception;
};

class EZeroDivide : public EMathError {
public:
    using EMathError::EMathError;
};

// An index outside a list's bounds, or a list operation that is not allowed.
class EListError : public Exception {
public:
    using Exception::Exception;
    // "List index out of bounds (N)"
    static EListError indexOutOfBounds(qsizetype index);
};

class EStringListError : public EListError {
public:
    using EListError::EListError;
};

// A syntax error in a parsed text; the message ends with " on line N".
class EParserError : public Exception {
public:
    EParserError(const QString &message, int line);
    int line() const noexcept { return m_line; }
    const QString &rawMessage() const noexcept { return m_raw; }

private:
    QString m_raw;
    int m_line;
};

// Reading or writing a stream failed.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A file could not be opened or created.
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A failed internal precondition that the caller was responsible for.
class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
};

// An operation that makes no sense in the object's present state.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// Assign from an object of an unsupported class: "Cannot assign a X to a Y".
class EConvertAssignError : public EConvertError {
public:
    using EConvertError::EConvertError;
};

// Something that cannot exist on this system (a Windows-only facility).
class ENotSupported : public Exception {
public:
    using Exception::Exception;
};

// Silent abort: unwinds without a message being shown.
class EAbort : public Exception {
public:
    EAbort();
};

} // namespace tabulix
