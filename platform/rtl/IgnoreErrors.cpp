#include "platform/rtl/IgnoreErrors.h"

namespace tabulix {

Q_LOGGING_CATEGORY(lcIgnoredErrors, "tabulix.ignored", QtInfoMsg)

void noteIgnoredError(const char *reason) noexcept
{
    try {
        qCDebug(lcIgnoredErrors, "ignored a failure: %s", reason);
    } catch (...) {
        // Ignored: the log is a courtesy; a failure to write it changes nothing.
    }
}

} // namespace tabulix
