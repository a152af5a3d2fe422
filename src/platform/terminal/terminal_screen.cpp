/*
 * Shows the emulated text screen on a curses terminal and gives the terminal back afterwards. Open
 * picks a UTF-8 locale, saves the shell's modes, starts curses and calls Setup, which fixes
 * colours and mouse reporting. Present then compares the video state and the terminal's size with
 * what it last drew, and draws nothing, the changed runs or the whole screen. Leave and Return
 * bracket time away from the screen, with left_ turning Present and Beep into no-ops in between;
 * Resize and Restore set dirty_ so that the next Present repaints.
 */
#include "platform/terminal/terminal_screen.h"

// Must come before curses.h, which declares cchar_t, setcchar and mvadd_wchnstr only for
// wide-character builds.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/cp437.h"
#include "platform/terminal/colour_setup.h"
#include "platform/terminal/screen_frame.h"
#include "platform/terminal/signal_watch.h"

namespace tessary::platform {

namespace {

// Button and any-motion tracking, reported in the SGR encoding.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";

// A terminfo string capability, empty when the terminal has none.
std::string Capability(const char* name) {
  // tigetstr reads the current terminal's entry, so this works only once newterm has succeeded.
  const char* value = tigetstr(name);
  // terminfo answers (char*)-1 for a name that is not a string capability.
  if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return {};
  return value;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr cuts its count to the text's length, so a text shorter than the prefix simply compares
  // unequal.
  return text.substr(0, prefix.size()) == prefix;
}

// Terminals known to report the mouse even where terminfo has no kmous.
bool TerminalTypeReportsMouse(std::string_view type) {
  for (const std::string_view family : {"xterm", "tmux", "screen", "rxvt"}) {
    if (StartsWith(type, family)) return true;
  }
  return false;
}

bool NoColourRequested() {
  // Set but empty counts as not set.
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

// The glyphs go out as UTF-8, so the character type must be UTF-8. A terminal
// started in the C locale is nearly always a UTF-8 terminal that was not told so.
void ChooseLocale() {
  std::setlocale(LC_CTYPE, "");
  // nl_langinfo describes the locale now in force, so it has to follow the setlocale call above.
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr &&
      (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0)) {
    return;
  }
  // Systems spell this locale either way; setlocale returns null and changes nothing for a name it
  // does not know.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
}

}  // namespace

std::unique_ptr<TerminalScreen> TerminalScreen::Open(std::string& error) {
  ChooseLocale();
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    error = "the terminal type is not set (TERM)";
    return nullptr;
  }
  std::unique_ptr<TerminalScreen> terminal(new TerminalScreen());
  // Read before newterm, because curses changes the modes and these are the ones the shell had.
  if (::tcgetattr(STDOUT_FILENO, &terminal->shellModes_) != 0) {
    error = "cannot read the terminal's modes";
    return nullptr;
  }
  const std::string entry = TerminalEntryFor(type);
  terminal->screen_ = newterm(entry.c_str(), stdout, stdin);
  if (terminal->screen_ == nullptr) {
    error = std::string("cannot use the terminal type \"") + type + "\"";
    return nullptr;
  }
  set_term(terminal->screen_);
  if (Capability("cup").empty()) {
    // A screen is drawn by placing the cursor; a terminal that cannot is no use.
    endwin();
    delscreen(terminal->screen_);
    // Keeps the destructor, which runs on the return below, from calling Leave on a deleted
    // screen.
    terminal->screen_ = nullptr;
    error = std::string("the terminal type \"") + type + "\" cannot place the cursor";
    return nullptr;
  }
  terminal->Setup();
  return terminal;
}

void TerminalScreen::Setup() {
  // In raw mode Ctrl-C and Ctrl-Z arrive as input bytes and raise no signals.
  raw();
  noecho();
  nonl();
  meta(stdscr, TRUE);
  typeahead(-1);  // draw all of a frame even while input waits
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);

  const ColourSetup colours = SetUpColours(NoColourRequested());
  depth_ = colours.depth;
  palette_ = colours.palette;
  spareDefaultPair_ = colours.spareDefaultPair;
  borderPair_ = colours.borderPair;

  const char* type = std::getenv("TERM");
  mouseReporting_ = !Capability("kmous").empty() || TerminalTypeReportsMouse(type ? type : "");

  // Put together while terminfo is at hand: mouse off, plain attributes, normal cursor, then out
  // of the alternate screen. A capability the terminal lacks adds nothing.
  leaveSequence_ = std::string(mouseReporting_ ? kMouseOff : "") + Capability("sgr0") +
                   Capability("cnorm") + Capability("rmcup");
  // Enter the alternate screen now, so that nothing of ours lands on the normal one.
  refresh();
  if (mouseReporting_) WriteSequence(std::string(kMouseOn));
  SignalWatch::ArmCrashRestore(STDOUT_FILENO, shellModes_, leaveSequence_);
}

TerminalScreen::~TerminalScreen() {
  if (screen_ != nullptr && !left_) Leave();
}

int TerminalScreen::Columns() const {
  return COLS;
}
int TerminalScreen::Rows() const {
  return LINES;
}

void TerminalScreen::WriteSequence(const std::string& sequence) const {
  // Text still buffered in stdio has to go out ahead of bytes written straight to the descriptor.
  std::fflush(stdout);
  std::size_t written = 0;
  while (written < sequence.size()) {
    const ssize_t count =
        ::write(STDOUT_FILENO, sequence.data() + written, sequence.size() - written);
    // A write may take only part: if 10 of the 24 bytes of kMouseOn go out, the next call starts
    // at byte 10. An error or a count of zero drops the rest.
    if (count <= 0) return;
    written += static_cast<std::size_t>(count);
  }
}

short TerminalScreen::PairOf(const CellStyle& style) const {
  return static_cast<short>(
      PairNumber(style.foreground, style.background, depth_, spareDefaultPair_));
}

void TerminalScreen::Present(const VideoState& video, const MouseHardware& mouse) {
  if (left_) return;
  // The cursor shape is compared by itself because VideoState::SetCursorShape does not raise the
  // generation.
  const Presented now{
      video.Generation(),  mouse.X(),          mouse.Y(),          mouse.PointerVisible(),
      mouse.PointerType(), mouse.ScreenMask(), mouse.CursorMask(), video.ReadCursorShape()};
  const ScreenGeometry geometry{COLS, LINES, video.Rows()};
  if (!dirty_ && now == presented_ && geometry == geometry_) return;
  presented_ = now;

  if (!geometry.Fits()) {
    // The notice is drawn once and then left alone until the size changes or the screen is marked
    // dirty. showingNotice_ later forces a full redraw when the picture fits again.
    if (dirty_ || !showingNotice_ || geometry != geometry_) DrawNotice(video.Rows());
    geometry_ = geometry;
    dirty_ = false;
    refresh();
    return;
  }
  bool redraw = false;  // every cell of the screen is drawn again
  // The geometry includes the video's row count, so a switch between 25 and 50 rows also lands
  // here and never reaches the run comparison below.
  if (dirty_ || showingNotice_ || geometry != geometry_ || video.BorderColour() != border_) {
    PaintBorder(geometry, video.BorderColour());
    redraw = true;
  }
  showingNotice_ = false;
  geometry_ = geometry;
  border_ = video.BorderColour();
  dirty_ = false;

  std::vector<Cell> frame = KeptLooks(frame_, ComposeFrame(video, mouse), depth_);
  if (redraw) {
    for (int row = 0; row < video.Rows(); ++row) DrawRun(geometry, frame, row, 0, kScreenColumns);
  } else {
    // A gap shorter than a cursor move is drawn with the runs around it.
    constexpr int kJoinedGap = 6;
    for (const CellRun& run : JoinRuns(ChangedRuns(frame_, frame, kScreenColumns), kJoinedGap)) {
      // A view into frame, not a copy: row 2, column 5 starts at index 165. The attributes
      // replaced below therefore also end up in frame_, which records what was really drawn.
      const std::span<Cell> stretch(
          frame.data() + static_cast<std::size_t>(run.row) * kScreenColumns + run.column,
          static_cast<std::size_t>(run.length));
      const std::vector<std::uint8_t> drawn = DrawingAttributes(stretch, depth_);
      for (std::size_t i = 0; i < stretch.size(); ++i) stretch[i].attribute = drawn[i];
      DrawRun(geometry, frame, run.row, run.column, run.length);
    }
  }
  // Becomes the base of the next comparison, so it is replaced only after the runs have been
  // worked out against the old one.
  frame_ = std::move(frame);
  PlaceCursor(geometry, video);
  refresh();
}

void TerminalScreen::DrawRun(const ScreenGeometry& geometry, const std::vector<Cell>& frame,
                             int row, int column, int length) {
  // One cell more than the run, for the zeroed terminator that ends the string.
  std::vector<cchar_t> cells(static_cast<std::size_t>(length) + 1);
  for (int i = 0; i < length; ++i) {
    const Cell cell = frame[static_cast<std::size_t>(row) * kScreenColumns + column + i];
    const CellStyle style = StyleOf(cell.attribute, depth_);
    const wchar_t text[2] = {style.hidden ? L' ' : static_cast<wchar_t>(Cp437Glyph(cell.character)),
                             L'\0'};
    attr_t attributes = A_NORMAL;
    if (style.bold) attributes |= A_BOLD;
    if (style.blink) attributes |= A_BLINK;
    if (style.underline) attributes |= A_UNDERLINE;
    if (style.reverse) attributes |= A_REVERSE;
    setcchar(&cells[static_cast<std::size_t>(i)], text, attributes, PairOf(style), nullptr);
  }
  std::memset(&cells[static_cast<std::size_t>(length)], 0, sizeof(cchar_t));
  // This call neither wraps nor scrolls, so a run ending in the terminal's last column is harmless
  // to the next row.
  mvadd_wchnstr(geometry.Top() + row, geometry.Left() + column, cells.data(), length);
}

void TerminalScreen::PaintBorder(const ScreenGeometry& geometry, std::uint8_t border) {
  short pair = 0;
  if (depth_ != ColourDepth::Monochrome) {
    // Border colours 8 to 15 share one spare pair, redefined only when the colour changes. Without
    // such a pair the colour falls back to its low three bits, so 12 is painted as 4.
    if (border >= 8 && borderPair_ > 0) {
      if (borderPairColour_ != border) {
        SetPairColours(borderPair_, COLOR_BLACK, CursesColour(border), palette_);
        borderPairColour_ = border;
      }
      pair = borderPair_;
    } else {
      pair = PairOf(CellStyle{0, CursesColour(border & 7)});
    }
  }
  const wchar_t blank[2] = {L' ', L'\0'};
  cchar_t cell;
  setcchar(&cell, blank, A_NORMAL, pair, nullptr);
  const int top = geometry.Top();
  const int left = geometry.Left();
  for (int row = 0; row < geometry.terminalRows; ++row) {
    const bool screenRow = row >= top && row < top + geometry.screenRows;
    for (int column = 0; column < geometry.terminalColumns; ++column) {
      if (screenRow && column >= left && column < left + kScreenColumns) {
        // Jumps over the picture: with left at 10, column becomes 89 and the loop's increment goes
        // on at 90, the first border cell to its right.
        column = left + kScreenColumns - 1;
        continue;
      }
      mvadd_wchnstr(row, column, &cell, 1);
    }
  }
}

void TerminalScreen::DrawNotice(int rows) {
  showingNotice_ = true;
  erase();
  std::string notice =
      "Tessary needs a terminal of " + std::to_string(kScreenColumns) + "x" + std::to_string(rows);
  // Cut before centring, so the start column below cannot be negative. A 33-character notice on 60
  // columns starts at column 13.
  if (static_cast<int>(notice.size()) > COLS) notice.resize(static_cast<std::size_t>(COLS));
  mvaddstr(LINES / 2, (COLS - static_cast<int>(notice.size())) / 2, notice.c_str());
  if (cursorShown_ != 0) {
    curs_set(0);
    cursorShown_ = 0;
  }
}

void TerminalScreen::PlaceCursor(const ScreenGeometry& geometry, const VideoState& video) {
  const int column = video.CursorColumn();
  const int row = video.CursorRow();
  // VideoState::SetCursorPosition stores positions unchecked, so one off the screen is caught here
  // and shown as a hidden cursor.
  const bool onScreen = column >= 0 && column < kScreenColumns && row >= 0 && row < video.Rows();
  const int shown = video.ReadCursorShape().Visible() && onScreen ? 1 : 0;
  // A hidden cursor stays wherever drawing left it: moving it would only cost bytes.
  leaveok(stdscr, shown == 0 ? TRUE : FALSE);
  if (shown == 1) move(geometry.Top() + row, geometry.Left() + column);
  // After Return or Restore cursorShown_ is -1, which equals neither state and so forces the
  // curs_set call.
  if (shown != cursorShown_) {
    curs_set(shown);
    cursorShown_ = shown;
  }
}

void TerminalScreen::Resize() {
  winsize size{};
  // A size with a zero in it is ignored and curses keeps its old one; the repaint is requested
  // either way.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  dirty_ = true;
}

void TerminalScreen::Leave() {
  if (left_) return;
  // Set first, so that a second Leave, or the destructor, does nothing more.
  left_ = true;
  SignalWatch::DisarmCrashRestore();
  if (mouseReporting_) WriteSequence(std::string(kMouseOff));
  // Leaves the alternate screen and restores the modes from before curses; Return undoes this with
  // reset_prog_mode.
  endwin();
  std::fflush(stdout);
}

void TerminalScreen::Return() {
  if (!left_) return;
  left_ = false;
  reset_prog_mode();
  // What the terminal now shows is unknown, so the next refresh must repaint it all instead of
  // sending differences.
  clearok(curscr, TRUE);
  Resize();
  cursorShown_ = -1;
  refresh();  // back in the alternate screen
  if (mouseReporting_) WriteSequence(std::string(kMouseOn));
  // Leave disarmed this, so it is armed again with the same saved modes and sequence.
  SignalWatch::ArmCrashRestore(STDOUT_FILENO, shellModes_, leaveSequence_);
}

// Takes the terminal's modes back when they may have changed without a Leave. Nothing is refreshed
// here: the dirty_ flag set by Resize makes the next Present do it.
void TerminalScreen::Restore() {
  if (left_) return;
  reset_prog_mode();
  if (mouseReporting_) WriteSequence(std::string(kMouseOn));
  clearok(curscr, TRUE);
  cursorShown_ = -1;
  Resize();
}

void TerminalScreen::Beep() {
  if (!left_) beep();
}

}  // namespace tessary::platform
