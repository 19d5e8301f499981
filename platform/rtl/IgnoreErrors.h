#pragma once

// Some failures are expected where they happen and change nothing for the
// user: closing a cursor that is already gone, probing a catalogue view that
// an older server lacks, reading a setting that may be damaged. The code that
// lets such a failure pass says why, through ignoreErrors or a comment
// "Ignored: <reason>" at the handler (scripts/check-catches holds the rule).
// With the logging rule "tabulix.ignored.debug=true" every reason given to
// ignoreErrors is logged when its failure passes; the failure's own text is
// not, since a driver's message may quote a connection string.

#include "platform/rtl/Exceptions.h"

#include <QLoggingCategory>

#include <type_traits>
#include <utility>

namespace tabulix {

Q_DECLARE_LOGGING_CATEGORY(lcIgnoredErrors)

// Stands for "any exception at all" as the type argument of ignoreErrors.
struct AnyError {};

// Logs the reason under tabulix.ignored (debug level).
void noteIgnoredError(const char *reason) noexcept;

// Runs work and lets an exception of type E (or one derived from it) pass
// for the reason given; any other exception leaves as it came. Returns
// whether the work ran through.
template <class E = Exception, class Work>
bool ignoreErrors(const char *reason, Work &&work)
{
    if constexpr (std::is_same_v<E, AnyError>) {
        try {
            std::forward<Work>(work)();
            return true;
        } catch (...) {
            // Ignored: for the reason the caller gives.
            noteIgnoredError(reason);
            return false;
        }
    } else {
        try {
            std::forward<Work>(work)();
            return true;
        } catch (const E &) {
            // Ignored: for the reason the caller gives.
            noteIgnoredError(reason);
            return false;
        }
    }
}

} // namespace tabulix
