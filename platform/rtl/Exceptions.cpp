/*
 * Keeps each message both as QString and as UTF-8, so that what() can hand out a pointer without
 * converting anything.
 */
#include "platform/rtl/Exceptions.h"

namespace tabulix {

Exception::Exception(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

Exception::~Exception() = default;

// Both copies must change together. Pointers obtained earlier from what() should not be used
// afterwards.
void Exception::setMessage(const QString &message)
{
    m_message = message;
    m_utf8 = message.toUtf8();
}

const char *Exception::what() const noexcept
{
    return m_utf8.constData();
}

EListError EListError::indexOutOfBounds(qsizetype index)
{
    return EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

EParserError::EParserError(const QString &message, int line)
    : Exception(QStringLiteral("%1 on line %2").arg(message).arg(line))
    , m_raw(message)
    , m_line(line)
{
}

EAbort::EAbort()
    : Exception(QStringLiteral("Operation aborted"))
{
}

} // namespace tabulix
