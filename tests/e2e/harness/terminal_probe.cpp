// A small program on the terminal machine for the end-to-end tests: it draws a
// known screen through the text console, shows every keystroke and the mouse
// state, and takes each way out that the machine offers.
//
// Keys: q exit 0, x exit 3, d std::exit(5), r run-time error, c crash (SIGSEGV), a abort, e run
// the program named on the command line, b bell, h hide the cursor, p show the
// mouse pointer, n fill the screen anew, f create the file "cleanup-me" in the current
// directory and register it for removal at a fatal signal, w slow work (20 steps of
// 30 ms, each counted on row 20, then "done"), u write characters beyond code page 437
// on row 17, v follow changes to the file "watched.tsy" in the current directory. Ctrl-C is
// Ctrl-Break. Row 18 shows how many times the input wait has woken, row 19 the watch and the
// changes delivered.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cleanup_paths.h"
#include "platform/terminal/terminal_machine.h"
#include "screen/run_time_error.h"
#include "screen/text_console.h"

namespace {

using tessary::platform::Cell;
using tessary::platform::Keystroke;
using tessary::platform::TerminalMachine;
using tessary::screen::TextConsole;

// Accented, beyond code page 437, wide, an emoji, a combining mark, and the controls
// that must never reach the terminal: C1 CSI, a bidirectional override, escape.
constexpr const char32_t* kUnicodeRow =
    U"Z\u00FCrich \u0150 \u6F22\u5B57|\U0001F600|e\u0301 \u009B\u202E\x1B[31mx";

void WriteAt(TextConsole& console, int column, int row, const std::string& text,
             std::uint8_t attribute) {
  console.MoveCursor(column, row);
  console.CurrentAttribute = attribute;
  console.WriteText(text);
  console.CurrentAttribute = 0x07;
}

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

void DrawScreen(TerminalMachine& machine, TextConsole& console) {
  tessary::platform::VideoState& video = machine.Video();
  std::uint8_t al = 0, bl = 0;
  video.ReadDisplayCombination(al, bl);
  WriteAt(console, 1, 1, "Probe ready", 0x07);
  WriteAt(console, 1, 2,
          "rows " + std::to_string(video.Rows()) + " mode " + Hex(video.Mode()) + " display " +
              Hex(bl) + " mouse " + (machine.Mouse().Installed() ? "yes" : "no"),
          0x07);
  WriteAt(console, 5, 3, "Yellow on blue", 0x1E);
  WriteAt(console, 25, 3, "Blinking", 0x8F);
  WriteAt(console, 40, 3, "Grey on black", 0x07);
  WriteAt(console, 60, 3, "Black on grey", 0x70);
  // Bytes with glyphs that are control characters elsewhere.
  for (int i = 0; i < 7; ++i) {
    static const std::uint8_t kBytes[] = {0xC9, 0xCD, 0xBB, 0x01, 0x1B, 0x9B, 0xFE};
    video.WriteCell(i, 3, Cell{kBytes[i], 0x07});
  }
  WriteAt(console, 20, 7, "Unable to open missing.tsy", 0x07);
  video.WriteCell(79, video.Rows() - 2, Cell{'Z', 0x4F});
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> child;
  for (int i = 1; i < argc; ++i) child.emplace_back(argv[i]);

  TerminalMachine machine;
  TextConsole console(machine);
  DrawScreen(machine, console);
  int keys = 0;
  int left = 0, right = 0, middle = 0;
  int changes = 0;
  std::string watch = "none";
  for (;;) {
    if (machine.TakeDocumentChange()) ++changes;
    WriteAt(console, 1, 19, "watch " + watch + " changes " + std::to_string(changes) + "    ",
            0x07);
    tessary::platform::MouseDriver& mouse = machine.Mouse();
    std::uint16_t buttons = 0, x = 0, y = 0;
    mouse.ReadState(buttons, x, y);
    const int leftNow = mouse.TakePresses(0), rightNow = mouse.TakePresses(1),
              middleNow = mouse.TakePresses(2);
    // The counts of the last pass that found presses: after one, the machine
    // lets the loop look once more before it sleeps, and that pass finds none.
    if (leftNow != 0 || rightNow != 0 || middleNow != 0) {
      left = leftNow;
      right = rightNow;
      middle = middleNow;
    }
    WriteAt(console, 1, 14,
            "mouse " + std::to_string(x) + " " + std::to_string(y) + " buttons " +
                std::to_string(buttons) + " presses " + std::to_string(left) + " " +
                std::to_string(right) + " " + std::to_string(middle) + "      ",
            0x07);
    WriteAt(console, 1, 18, "wakeups " + std::to_string(machine.InputWakeUps()) + "    ", 0x07);
    WriteAt(console, 1, 12, "keys " + std::to_string(keys), 0x07);
    if (!console.KeyWaiting()) continue;
    const Keystroke key = machine.Keyboard().Take();
    ++keys;
    WriteAt(console, 1, 10, "key " + Hex(key.character) + " " + Hex(key.scan) + "  ", 0x07);
    switch (key.character) {
      case 'q':
        machine.Exit(0);
      case 'x':
        machine.Exit(3);
      case 'r':
        tessary::screen::RunTimeError(console, tessary::screen::kErrorDiskWrite, 0x00020010);
      case 'd':
        std::exit(5);  // around the machine
      case 'c':
        std::raise(SIGSEGV);
        break;
      case 'a':
        std::abort();
      case 'e': {
        const int code = child.empty() ? -2 : machine.Execute(child.front(), child);
        WriteAt(console, 1, 16, "child exit " + std::to_string(code), 0x07);
        break;
      }
      case 'b':
        machine.Bell();
        break;
      case 'v':
        watch = machine.WatchDocument("watched.tsy") ? "on" : "refused";
        break;
      case 'w':
        // Work that takes long between two waits: its progress must show.
        for (int step = 1; step <= 20; ++step) {
          WriteAt(console, 1, 20, "working " + std::to_string(step) + " ", 0x07);
          ::usleep(30000);
        }
        WriteAt(console, 1, 21, "done", 0x07);
        break;
      case 'f':
        std::ofstream("cleanup-me") << "partial";
        tessary::platform::RegisterCleanupPath("cleanup-me");
        break;
      case 'h':
        machine.Video().SetCursorShape(tessary::platform::CursorShape{0x26, 0x07});
        break;
      case 'p':
        mouse.SetTextPointer(0, 0x0000, 0x4FDB);
        mouse.ShowPointer();
        break;
      case 'u':
        console.MoveCursor(1, 17);
        console.CurrentAttribute = 0x1E;
        for (const char32_t c : std::u32string_view(kUnicodeRow)) console.WriteCharacter(c);
        console.CurrentAttribute = 0x07;
        break;
      case 'n':
        for (int row = 1; row <= machine.Video().Rows(); ++row) {
          for (int column = 0; column < 80; ++column) {
            machine.Video().WriteCell(
                column, row - 1,
                Cell{static_cast<std::uint8_t>('a' + (row + column + keys) % 26),
                     static_cast<std::uint8_t>((row * 16 + column) & 0x7F)});
          }
        }
        break;
      default:
        break;
    }
  }
}
