#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tessary::platform {

// Where the terminal's cursor is, 1-based.
struct CursorPosition {
  int row = 0;
  int column = 0;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// The terminal's answer to a cursor position request (ESC [ row ; column R) in
// `bytes`, which may hold other bytes before it; none when no whole answer is there.
std::optional<CursorPosition> ParseCursorReport(std::string_view bytes);

// A program started on a cleared screen with the cursor at its top left left
// something to read when the cursor is anywhere else afterwards, or when the
// terminal did not say where it is. A program that used the alternate screen
// leaves the normal one as it found it.
bool ProgramLeftOutput(const std::optional<CursorPosition>& after);

// Clears the screen and puts the cursor at its top left, for a program to start on.
void ClearForProgram(int out);

// Asks the terminal on `out` where its cursor is and reads the answer from `in`,
// waiting at most `wait`; none without an answer. Reads with the line discipline's
// echo and line editing off, then gives back its modes without flushing input.
std::optional<CursorPosition> AskCursorPosition(int in, int out, std::chrono::milliseconds wait);

// Shows `prompt` on the screen's last row (of `rows` when the terminal does not
// say how many it has; a line further when the cursor
// `at` stands on that row after some text) and waits for a key, which it takes:
// the bytes of one key, as they arrive together.
void WaitForKeyAfterProgram(int in, int out, int rows, std::optional<CursorPosition> at,
                            std::string_view prompt);

}  // namespace tessary::platform
