#include "screen/run_time_error.h"

#include <cstdio>
#include <cstdlib>

namespace tessary::screen {

void RunTimeError(TextConsole& console, int errorNumber, std::uint32_t codePlace) {
  char text[48];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.", errorNumber % 1000,
                static_cast<unsigned>(codePlace >> 16), static_cast<unsigned>(codePlace & 0xFFFF));
  // The report goes where the cursor stands, on the whole screen.
  const int column = console.WindowLeft() + console.CursorColumn() - 1;
  const int row = console.WindowTop() + console.CursorRow() - 1;
  console.SetWindow(1, 1, platform::kScreenColumns, console.ScreenRows());
  console.MoveCursor(column, row);
  if (column != 1) console.WriteLine();
  console.WriteText(text);
  console.WriteLine();
  console.Machine().Exit(errorNumber);
  std::abort();  // Exit does not return
}

}  // namespace tessary::screen
