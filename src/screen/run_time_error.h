#pragma once

#include <cstdint>

#include "screen/text_console.h"

namespace tessary::screen {

// The run time's error numbers that the viewer can end with.
inline constexpr int kErrorDiskWrite = 101;
inline constexpr int kErrorHeapExhausted = 203;

// Writes "Runtime error NNN at SSSS:OOOO." and a line end on the screen and ends
// the program with the error number as its exit code. The code place names the
// call site: the high word the subsystem, the low word the place within it.
[[noreturn]] void RunTimeError(TextConsole& console, int errorNumber, std::uint32_t codePlace);

}  // namespace tessary::screen
