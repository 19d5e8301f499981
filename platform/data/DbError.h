#pragma once

#include "platform/rtl/Exceptions.h"

namespace tabulix {

// A failure of a dataset, a connection or the server behind them; the text is
// the server's own message where there is one.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

} // namespace tabulix
