#include "platform/terminal/display/terminal_screen.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "platform/cp437.h"
#include "platform/terminal/display/cell_glyph.h"
#include "platform/terminal/display/colour_setup.h"
#include "platform/terminal/display/curses_output.h"
#include "platform/terminal/display/screen_frame.h"
#include "platform/terminal/host/signal_watch.h"
#include "platform/terminal/host/terminal_write.h"

namespace tessary::platform {

namespace {

// Button and any-motion tracking, reported in the SGR encoding.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
// Every mode that a program may turn on and leave on, ours and a child's: all
// mouse reporting and its encodings, focus reports, bracketed paste, application
// cursor keys and the application keypad (with the terminal's own keypad-local
// string besides). Sent where the terminal is given back and after a child.
constexpr std::string_view kModesOff =
    "\x1b[?1016l\x1b[?1015l\x1b[?1006l\x1b[?1005l\x1b[?1004l\x1b[?1003l\x1b[?1002l"
    "\x1b[?1001l\x1b[?1000l\x1b[?9l\x1b[?2004l\x1b[?1l\x1b>";

bool StartsWith(std::string_view text, std::string_view prefix) {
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
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

// The glyphs go out as UTF-8, so the character type must be UTF-8. A terminal
// started in the C locale is nearly always a UTF-8 terminal that was not told so.
void ChooseLocale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr &&
      (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0)) {
    return;
  }
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
}

// The terminal's size as the system reports it; nullopt when it reports none.
std::optional<TerminalSize> ReadTerminalSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return std::nullopt;
  }
  return TerminalSize{size.ws_col, size.ws_row};
}

// Sets an environment variable for as long as it lives, then puts back what was
// there (or nothing), so that no child program sees it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

std::unique_ptr<TerminalScreen> TerminalScreen::Open(std::string& error) {
  ChooseLocale();
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    error = "the terminal type is not set (TERM)";
    return nullptr;
  }
  std::unique_ptr<TerminalScreen> terminal(new TerminalScreen());
  if (::tcgetattr(STDOUT_FILENO, &terminal->shellModes_) != 0) {
    error = "cannot read the terminal's modes";
    return nullptr;
  }
  {
    // Curses takes LINES and COLUMNS over the size the system reports: so it is
    // told the size it can hold, whatever the terminal's, and no stale value that
    // a shell exported counts.
    std::optional<ScopedVariable> lines, columns;
    if (const std::optional<TerminalSize> size = ReadTerminalSize()) {
      const TerminalSize held = HeldSize(*size);
      lines.emplace("LINES", std::to_string(held.rows));
      columns.emplace("COLUMNS", std::to_string(held.columns));
    }
    const std::string entry = TerminalEntryFor(type);
    terminal->output_ = std::make_unique<CursesOutput>(STDOUT_FILENO);
    terminal->screen_ = newterm(entry.c_str(), terminal->output_->Stream(), stdin);
    // While the size curses is to hold is still what it reads.
    if (terminal->screen_ != nullptr) {
      terminal->TakeUp();
    }
  }
  if (terminal->screen_ == nullptr) {
    error = std::string("cannot use the terminal type \"") + type + "\"";
    return nullptr;
  }
  set_term(terminal->screen_);
  if (TerminfoString("cup").empty()) {
    // A screen is drawn by placing the cursor; a terminal that cannot is no use.
    terminal->SendPending();  // what taking up wrote, which ending undoes
    endwin();
    delscreen(terminal->screen_);
    terminal->screen_ = nullptr;
    error = std::string("the terminal type \"") + type + "\" cannot place the cursor";
    return nullptr;
  }
  terminal->Setup(type);
  return terminal;
}

// Until a screen has once been left and taken up again, ncurses takes itself for a
// terminfo-level program and flushes its output at every cursor move: a screen
// goes out in a write per row, each a wake-up of the terminal. So the new screen is
// left at once with its output sent nowhere (nothing has been drawn or set), and
// taken up again before the colours are started, whose resetting (of a palette the
// user may have chosen) would otherwise go out with it; from then on a screen goes
// out in one write. What taking it up writes (into the alternate screen) waits for
// the first presentation, so that a start is one write as well. Curses' modes, which
// taking up sets on the file in memory (which refuses them), reach the terminal with
// the set-up's raw() that follows.
void TerminalScreen::TakeUp() {
  if (output_->BeginCapture()) {
    endwin();
    output_->EndCapture();  // sent nowhere
    const bool held = output_->BeginCapture();
    refresh();
    if (held) pending_ += output_->EndCapture();
    return;
  }
  // Without a file in memory curses writes to the terminal itself: the screen is
  // left with its descriptor on /dev/null.
  const int cursesFd = output_->Descriptor();
  const int terminal = ::fcntl(cursesFd, F_DUPFD_CLOEXEC, 3);
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // Standard output stays open in the programs the viewer starts.
  const int flags = cursesFd == STDOUT_FILENO ? 0 : O_CLOEXEC;
  if (terminal >= 0 && nowhere >= 0) {
    std::fflush(stdout);
    if (::dup3(nowhere, cursesFd, flags) >= 0) {
      endwin();
      ::dup3(terminal, cursesFd, flags);
      refresh();
    }
  }
  if (nowhere >= 0) ::close(nowhere);
  if (terminal >= 0) ::close(terminal);
}

void TerminalScreen::Setup(std::string_view type) {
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
  mapping_ = colours.mapping;
  spareDefaultPair_ = colours.spareDefaultPair;
  borderPair_ = colours.borderPair;

  mouseReporting_ = !TerminfoString("kmous").empty() || TerminalTypeReportsMouse(type);

  // The private modes are sent only to a terminal that takes ANSI sequences, which
  // ignores those it does not know; another would show them.
  modesOff_ = StartsWith(TerminfoString("cup"), "\x1b[") ? std::string(kModesOff) : std::string();
  modesOff_ += TerminfoString("rmkx");
  leaveSequence_ =
      modesOff_ + TerminfoString("sgr0") + TerminfoString("cnorm") + TerminfoString("rmcup");
  // Leaving first makes entering the same whether or not the terminal is still in
  // the alternate screen: entering it twice would keep the second place of the
  // cursor as the normal screen's, where the text is printed at the end.
  enterSequence_ = TerminfoString("rmcup") + TerminfoString("smcup");
  // Into the alternate screen, with nothing of ours before on the normal one: now
  // where nothing of taking up is held (it wrote to the terminal itself, or failed),
  // else with the first presentation. What curses still holds of the set-up (meta mode, the
  // colours' reset) and the mouse reporting go with that too.
  if (pending_.empty()) {
    refresh();
    phase_ = Phase::Entered;
  }
  // Whatever attributes the shell left, curses takes the terminal to be in its normal
  // state until it has reset it.
  coalescer_.Forget();
  if (mouseReporting_) pending_ += kMouseOn;
  ArmRestore();
}

TerminalScreen::~TerminalScreen() {
  if (screen_ != nullptr && phase_ != Phase::Suspended) Leave();
}

int TerminalScreen::Columns() const {
  return COLS;
}
int TerminalScreen::Rows() const {
  return LINES;
}

void TerminalScreen::WriteSequence(std::string_view sequence) {
  std::fflush(stdout);
  if (!pending_.empty()) {
    pending_ += sequence;
    WriteAll(STDOUT_FILENO, pending_.data(), pending_.size());
    PendingSent();
  } else {
    WriteAll(STDOUT_FILENO, sequence.data(), sequence.size());
  }
  coalescer_.Forget();
}

void TerminalScreen::SendPending() {
  if (!pending_.empty()) WriteSequence({});
}

void TerminalScreen::PendingSent() {
  pending_.clear();
  // Leave sends what is pending once it is Suspended; Return takes it to Entered.
  if (phase_ != Phase::SetUp) return;
  phase_ = Phase::Entered;
  ArmRestore();
}

void TerminalScreen::ArmRestore() {
  // Before the alternate screen is entered, leaving it would take the cursor to a
  // place saved long ago on the normal screen.
  std::string_view leave(leaveSequence_);
  const std::string exit = TerminfoString("rmcup");
  if (phase_ == Phase::SetUp && leave.ends_with(exit)) leave.remove_suffix(exit.size());
  SignalWatch::ArmTerminalRestore(STDOUT_FILENO, shellModes_, leave);
}

short TerminalScreen::PairOf(const CellStyle& style) {
  const int pair = PairNumber(style.foreground, style.background, depth_, spareDefaultPair_);
  // Pair 0 keeps the terminal's own colours.
  if (pair > 0 && !pairDefined_[static_cast<std::size_t>(pair)]) {
    SetPairColours(static_cast<short>(pair), style.foreground, style.background, palette_);
    pairDefined_[static_cast<std::size_t>(pair)] = true;
  }
  return static_cast<short>(pair);
}

void TerminalScreen::Present(const VideoState& video, const MouseDriver& mouse) {
  if (phase_ == Phase::Suspended) return;
  const Presented now{
      video.Generation(),  mouse.X(),          mouse.Y(),          mouse.PointerVisible(),
      mouse.PointerType(), mouse.ScreenMask(), mouse.CursorMask(), video.ReadCursorShape()};
  const ScreenGeometry geometry{COLS, LINES, video.Rows()};
  if (!dirty_ && now == presented_ && geometry == geometry_) return;
  presented_ = now;
  // What curses writes is held and shortened, then sent in one write, after what is
  // pending.
  const bool capturing = output_->BeginCapture();
  if (!capturing) SendPending();
  try {
    Draw(video, mouse, geometry);
    if (capturing) {
      sent_.assign(pending_);
      coalescer_.Filter(output_->EndCapture(), sent_);
      std::fflush(stdout);
      // What the terminal did not take leaves its state unknown.
      if (!WriteAll(STDOUT_FILENO, sent_.data(), sent_.size())) coalescer_.Forget();
      if (!pending_.empty()) PendingSent();
    } else {
      coalescer_.Forget();  // curses wrote to the terminal itself
    }
  } catch (...) {
    // Out of memory while drawing, say: curses writes to the terminal again, and the
    // next presentation draws everything, as nothing of this one may have been sent.
    output_->EndCapture();
    coalescer_.Forget();
    clearok(curscr, TRUE);
    dirty_ = true;
    throw;
  }
}

void TerminalScreen::Draw(const VideoState& video, const MouseDriver& mouse,
                          const ScreenGeometry& geometry) {
  if (sizeRefused_ || !geometry.Fits()) {
    if (dirty_ || !showingNotice_ || geometry != geometry_) DrawNotice(video.Rows());
    geometry_ = geometry;
    dirty_ = false;
    refresh();
    return;
  }
  bool redraw = false;  // every cell of the screen is drawn again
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
    const std::vector<CellRun> runs =
        JoinRuns(ChangedRuns(frame_, frame, kScreenColumns), kJoinedGap);
    for (const CellRun& run : WholeCharacterRuns(runs, frame)) {
      const std::span<Cell> stretch(
          frame.data() + static_cast<std::size_t>(run.row) * kScreenColumns + run.column,
          static_cast<std::size_t>(run.length));
      const std::vector<std::uint8_t> drawn = DrawingAttributes(stretch, depth_);
      for (std::size_t i = 0; i < stretch.size(); ++i) stretch[i].attribute = drawn[i];
      DrawRun(geometry, frame, run.row, run.column, run.length);
    }
  }
  frame_ = std::move(frame);
  PlaceCursor(geometry, video);
  refresh();
}

const TerminalScreen::CellDrawing& TerminalScreen::DrawingOf(std::uint8_t attribute) {
  std::optional<CellDrawing>& known = drawings_[attribute];
  if (!known) {
    const CellStyle style = StyleOf(attribute, depth_, *mapping_);
    CellDrawing drawing;
    drawing.attributes = A_NORMAL;
    if (style.bold) drawing.attributes |= A_BOLD;
    if (style.blink) drawing.attributes |= A_BLINK;
    if (style.underline) drawing.attributes |= A_UNDERLINE;
    if (style.reverse) drawing.attributes |= A_REVERSE;
    drawing.pair = PairOf(style);
    drawing.hidden = style.hidden;
    known = drawing;
  }
  return *known;
}

void TerminalScreen::DrawRun(const ScreenGeometry& geometry, const std::vector<Cell>& frame,
                             int row, int column, int length) {
  // A run lies within its row.
  length = std::min(length, kScreenColumns - column);
  std::array<cchar_t, kScreenColumns + 1> cells{};
  std::size_t drawn = 0;  // a wide character takes one entry for its two cells
  wchar_t lastCharacter = 0;
  const CellDrawing* lastDrawing = nullptr;
  for (int i = 0; i < length; ++i) {
    const std::size_t at = static_cast<std::size_t>(row) * kScreenColumns + column + i;
    const CellDrawing& drawing = DrawingOf(frame[at].attribute);
    const CellGlyph glyph = GlyphOf(frame, at);
    // The right half of a wide character is drawn with it, unless that was hidden.
    if (glyph.cells == 0 && !DrawingOf(frame[at - 1].attribute).hidden) continue;
    const bool blank = drawing.hidden || glyph.cells == 0;
    const wchar_t character = blank ? L' ' : static_cast<wchar_t>(glyph.character);
    // Most of a screen is runs of like cells (blanks): a cell like the one before is
    // copied rather than made again.
    if (lastDrawing != nullptr && character == lastCharacter &&
        drawing.attributes == lastDrawing->attributes && drawing.pair == lastDrawing->pair) {
      cells[drawn] = cells[drawn - 1];
    } else {
      const wchar_t text[2] = {character, L'\0'};
      setcchar(&cells[drawn], text, static_cast<attr_t>(drawing.attributes), drawing.pair, nullptr);
      lastCharacter = character;
      lastDrawing = &drawing;
    }
    ++drawn;
  }
  std::memset(&cells[drawn], 0, sizeof(cchar_t));
  mvadd_wchnstr(geometry.Top() + row, geometry.Left() + column, cells.data(),
                static_cast<int>(drawn));
}

void TerminalScreen::PaintBorder(const ScreenGeometry& geometry, std::uint8_t border) {
  short pair = 0;
  if (depth_ != ColourDepth::Monochrome) {
    if (border >= 8 && borderPair_ > 0) {
      if (borderPairColour_ != border) {
        SetPairColours(borderPair_, COLOR_BLACK, CursesColour(border), palette_);
        borderPairColour_ = border;
      }
      pair = borderPair_;
    } else {
      pair = PairOf(CellStyle{0, mapping_->background[border & 7]});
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
  if (static_cast<int>(notice.size()) > COLS) notice.resize(static_cast<std::size_t>(COLS));
  mvaddstr(LINES / 2, (COLS - static_cast<int>(notice.size())) / 2, notice.c_str());
  if (cursorVisible_ != false) {
    curs_set(0);
    cursorVisible_ = false;
  }
}

void TerminalScreen::PlaceCursor(const ScreenGeometry& geometry, const VideoState& video) {
  const int column = video.CursorColumn();
  const int row = video.CursorRow();
  const bool onScreen = column >= 0 && column < kScreenColumns && row >= 0 && row < video.Rows();
  const bool shown = video.ReadCursorShape().Visible() && onScreen;
  // A hidden cursor stays wherever drawing left it: moving it would only cost bytes.
  leaveok(stdscr, shown ? FALSE : TRUE);
  if (shown) move(geometry.Top() + row, geometry.Left() + column);
  if (cursorVisible_ != shown) {
    curs_set(shown ? 1 : 0);
    cursorVisible_ = shown;
  }
}

void TerminalScreen::Resize() {
  dirty_ = true;
  const std::optional<TerminalSize> size = ReadTerminalSize();
  if (!size) return;
  const TerminalSize held = HeldSize(*size);
  if (held.rows == LINES && held.columns == COLS && !sizeRefused_) return;
  // A size curses cannot take leaves it at the one before, which no longer fits
  // the terminal: until a size it takes, only the notice is shown.
  sizeRefused_ = resizeterm(held.rows, held.columns) == ERR;
}

void TerminalScreen::Leave() {
  if (phase_ == Phase::Suspended) return;
  phase_ = Phase::Suspended;
  SignalWatch::DisarmTerminalRestore();
  WriteSequence(modesOff_);
  endwin();
  std::fflush(stdout);
  coalescer_.Forget();
}

void TerminalScreen::Return() {
  if (phase_ != Phase::Suspended) return;
  phase_ = Phase::Entered;
  // Whatever modes the child left on are the child's.
  WriteSequence(modesOff_);
  reset_prog_mode();
  clearok(curscr, TRUE);
  Resize();
  cursorVisible_.reset();
  refresh();  // back in the alternate screen
  coalescer_.Forget();
  if (mouseReporting_) WriteSequence(kMouseOn);
  ArmRestore();
}

void TerminalScreen::Restore() {
  if (phase_ == Phase::Suspended) return;
  reset_prog_mode();
  // In case whoever had the terminal meanwhile left the alternate screen (or wrote
  // to it); what it shows is drawn anew either way.
  WriteSequence(enterSequence_);
  if (mouseReporting_) WriteSequence(kMouseOn);
  clearok(curscr, TRUE);
  cursorVisible_.reset();
  Resize();
}

void TerminalScreen::Beep() {
  if (phase_ == Phase::Suspended) return;
  SendPending();
  beep();
  coalescer_.Forget();
}

}  // namespace tessary::platform
