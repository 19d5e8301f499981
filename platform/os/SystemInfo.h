#pragma once

// Facts about the machine: physical memory, screen resolution, uptime ticks.

#include <QtGlobal>

namespace tabulix {

// Total and available physical memory in bytes; false when the system does
// not tell (both values are then -1).
bool physicalMemory(qint64 &total, qint64 &available);

// Pixels per inch of the primary screen; 96 without a real screen (no GUI
// application, or the offscreen and minimal platforms).
double screenPixelsPerInch();

// Milliseconds since the system started, wrapping at 32 bits like the tick
// counts that elapsed-time texts are computed from.
quint32 tickCount();

} // namespace tabulix
