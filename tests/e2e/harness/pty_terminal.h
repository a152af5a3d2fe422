#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen_cell.h"
#include "sgr_colon_form.h"

struct VTerm;
struct VTermScreen;

namespace tessary::e2e {

struct PtyOptions {
  int columns = 80;
  int rows = 25;
  std::string term = "xterm-256color";
  // Variables set in (or, with a null value, removed from) the program's environment.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  std::string directory;  // the program's working directory; empty for this one
  // Signals the program starts with ignored, as nohup leaves SIGHUP.
  std::vector<int> ignoredSignals;
  // The size the terminal reports to the program when it differs from the
  // emulator's (columns x rows): a size too large to emulate.
  std::optional<std::pair<int, int>> reportedSize;
  // The stand-in shell takes the terminal (its own process group in the foreground)
  // whenever the program stops, as a shell with job control does: a SIGCONT then
  // continues the program in the background, as `bg` or `kill` do, unless
  // GiveTerminalBack came first, as with `fg`.
  bool shellTakesTerminalOnStop = false;
};

// How a program ended.
struct ExitStatus {
  int code = -1;   // the exit code, or 128 + the signal
  int signal = 0;  // the signal that ended it, 0 for a normal exit
};

// A program running in a pseudo-terminal whose output feeds a terminal emulator
// (libvterm), so that a test can type keys and read the screen back: text, colours
// and attributes, the cursor, the alternate screen, the mouse mode, the terminal's
// modes. Every wait has a time limit, so a test never hangs.
class PtyTerminal {
 public:
  PtyTerminal(std::vector<std::string> argv, PtyOptions options = {});
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // --- Input ---
  void Type(std::string_view bytes);
  // An SGR mouse report at a terminal cell (1-based): button 0 left, 1 middle, 2 right.
  void MousePress(int button, int column, int row);
  void MouseRelease(int button, int column, int row);
  void MouseMove(int column, int row);
  // Press and release in one write, so that the program reads them together.
  void MouseClick(int button, int column, int row);
  void Signal(int signal);
  // The stand-in shell makes the program's process group the terminal's foreground
  // again, as `fg` does before its SIGCONT.
  void GiveTerminalBack();
  // Changes the terminal's size; the kernel sends SIGWINCH.
  void Resize(int columns, int rows);
  // Makes the terminal report a size to the program (SIGWINCH) while the emulator
  // keeps its own: output beyond the emulator's size is lost.
  void ReportSize(int columns, int rows);
  // What another program (a shell while this one is stopped) does to the terminal:
  // bytes written to it, and its modes set.
  void WriteFromOutside(std::string_view bytes);
  void SetModes(const termios& modes);

  // --- Waiting (all of them take in output meanwhile) ---
  // Until no output came for quietMs; false when the output went on past timeoutMs.
  bool WaitQuiet(int quietMs = 30, int timeoutMs = 5000);
  // Until the condition holds (checked after each piece of output), then quiet.
  bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
  bool WaitForText(std::string_view text, int timeoutMs = 5000);
  // Until the program ends; nullopt when it still runs after timeoutMs.
  std::optional<ExitStatus> WaitExit(int timeoutMs = 5000);
  // Takes in output for this long, whatever comes.
  void Drain(int milliseconds);
  // Until the program is stopped (SIGTSTP, SIGSTOP); false on time-out or exit.
  bool WaitStopped(int timeoutMs = 5000);
  // Until the terminal's foreground is the program's process group (or, with
  // `program` false, the stand-in shell's); false on time-out.
  bool WaitForeground(bool program, int timeoutMs = 5000);
  bool Running();

  // --- Reading back (1-based) ---
  ScreenCell Cell(int column, int row) const;
  std::string Text(int column, int row, int count) const;
  // A whole row without its trailing blanks.
  std::string Row(int row) const;
  // The screen as text, rows without trailing blanks, for a failing test's message.
  std::string ScreenText() const;
  bool Contains(std::string_view text) const;
  int CursorColumn() const;
  int CursorRow() const;
  // The attributes the terminal would draw the next character in, as a cell without
  // text.
  ScreenCell Pen() const;
  bool CursorVisible() const { return cursorVisible_; }
  bool AlternateScreen() const { return alternateScreen_; }
  // The mouse tracking the program asked for: 0 none, 1 clicks, 2 drags, 3 all motion.
  int MouseMode() const { return mouseMode_; }
  int Bells() const { return bells_; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

  // The terminal's modes now, and before the program started.
  termios Modes() const;
  const termios& InitialModes() const { return initialModes_; }
  // Every byte the program wrote so far.
  const std::string& Output() const { return output_; }
  // The program's process (its parent is a stand-in for the shell).
  pid_t Pid() const { return program_; }
  // The program's state letter in /proc: 'R' while it computes, 'S' while it waits,
  // 'T' when stopped.
  char ProgramState() const;

  // The settable modes of two termios are equal (flags, line speed, control characters).
  static bool SameModes(const termios& a, const termios& b);

 private:
  // Reads what output is there, waiting up to timeoutMs for the first byte.
  bool Pump(int timeoutMs);
  void Feed(const char* bytes, std::size_t count);
  bool Reap(int options);
  friend struct PtyCallbacks;

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;      // the session leader
  pid_t program_ = -1;  // the program, its foreground job
  std::optional<ExitStatus> exit_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int columns_;
  int rows_;
  termios initialModes_{};
  std::string output_;
  SgrColonForm colonForm_;  // what libvterm is fed; output_ keeps the bytes as sent
  bool cursorVisible_ = true;
  bool alternateScreen_ = false;
  int mouseMode_ = 0;
  int bells_ = 0;
};

// A program run with standard input, output and error not a terminal (input from
// /dev/null, output and error captured).
struct DetachedRun {
  ExitStatus status;
  std::string output;
  std::string error;
};
DetachedRun RunDetached(const std::vector<std::string>& argv, int timeoutMs = 5000);

}  // namespace tessary::e2e
