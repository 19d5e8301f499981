#pragma once

// The program's start: environment, splash, engine check and main window,
// then the message loop.

#include <memory>

namespace tabulix {

class TForm1;

// The start-up sequence up to the message loop: environment, splash, engine
// check, main window. Null when the engine check failed (it was shown).
std::unique_ptr<TForm1> StartProgram();
// StartProgram, then the message loop until the main window closes.
int RunProgram();

} // namespace tabulix
