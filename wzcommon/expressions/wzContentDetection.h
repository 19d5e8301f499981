#pragma once

// What a stream holds: a report template in text or binary form, a prepared
// report, XML, HTML, RTF or other brace text.

#include "wzcommon/foundation/wzMiscUtils.h"

class QIODevice;

namespace tabulix {

// One of TContentFormat, tested from the stream's current position, which
// is kept; never raises (a failure gives cfNone).
int DetectContentFormat(QIODevice &stream);

} // namespace tabulix
