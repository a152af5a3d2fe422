#pragma once

#include <termios.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mouse_driver.h"
#include "platform/terminal/display/colour_map.h"
#include "platform/terminal/display/screen_geometry.h"
#include "platform/terminal/display/sgr_coalescer.h"
#include "platform/terminal/display/terminal_palette.h"
#include "platform/video.h"

struct screen;  // ncurses' SCREEN

namespace tessary::platform {
class CursesOutput;
}

namespace tessary::platform {

// The terminal as the machine's display, through ncursesw: the alternate screen in
// raw mode, the screen's cells drawn centred as code page 437 glyphs in the PC's
// colours, only the cells that changed since the last presentation. Input is not
// read here: the machine reads the bytes itself.
class TerminalScreen {
 public:
  // Sets up the terminal on standard input and output; on failure returns null
  // and says why in `error`.
  static std::unique_ptr<TerminalScreen> Open(std::string& error);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  ColourDepth Depth() const { return depth_; }
  // The terminal reports mouse events (button and motion tracking, SGR encoding).
  bool MouseReporting() const { return mouseReporting_; }
  int Columns() const;
  int Rows() const;

  // Draws what changed since the last call and sends it.
  void Present(const VideoState& video, const MouseDriver& mouse);
  // Takes the terminal's size anew (after SIGWINCH), at most the size curses is
  // given (HeldSize); the next presentation redraws.
  void Resize();
  // Back to the normal screen and the modes the terminal had before, every mode a
  // program may leave on turned off (mouse reporting, bracketed paste, application
  // keys): for a child program, a stop, and the end.
  void Leave();
  // After Leave: those modes off again, as a child may have left them on; then the
  // alternate screen, raw modes and mouse reporting; everything is redrawn.
  void Return();
  // After the process was stopped and continued behind our back, or when asked to
  // draw anew whatever else wrote to the terminal: modes, the alternate screen and
  // mouse reporting again, and everything redrawn on a cleared terminal.
  void Restore();
  void Beep();

 private:
  TerminalScreen() = default;
  // Leaves the new screen and takes it up again (see there).
  void TakeUp();
  void Setup(std::string_view type);
  // Sends what is pending, if anything, before something goes to the terminal past
  // the presentation.
  void SendPending();
  // What is pending went out: from SetUp, the alternate screen is Entered.
  void PendingSent();
  // Has the fatal signal's restore give the terminal back as it now stands.
  void ArmRestore();
  // Writes straight to the terminal, past curses, after what is pending.
  void WriteSequence(std::string_view sequence);
  // Draws the presentation with curses and has it sent.
  void Draw(const VideoState& video, const MouseDriver& mouse, const ScreenGeometry& geometry);
  void DrawNotice(int rows);
  void PaintBorder(const ScreenGeometry& geometry, std::uint8_t border);
  void DrawRun(const ScreenGeometry& geometry, const std::vector<Cell>& frame, int row, int column,
               int length);
  void PlaceCursor(const ScreenGeometry& geometry, const VideoState& video);
  // The pair of the style's colours, defined when first asked for.
  short PairOf(const CellStyle& style);
  // How cells of an attribute are drawn: worked out when first asked for.
  struct CellDrawing {
    std::uint32_t attributes = 0;  // curses' attr_t
    short pair = 0;
    bool hidden = false;
  };
  const CellDrawing& DrawingOf(std::uint8_t attribute);

  // What the last presentation was made of, to skip one with nothing new.
  struct Presented {
    std::uint64_t generation = 0;
    std::uint16_t x = 0, y = 0;
    bool pointerShown = false;
    std::uint16_t pointerType = 0, screenMask = 0, cursorMask = 0;
    CursorShape cursorShape;  // a change of shape alone does not count as a change of video state
    friend bool operator==(const Presented&, const Presented&) = default;
  };

  ::screen* screen_ = nullptr;
  std::unique_ptr<CursesOutput> output_;
  SgrCoalescer coalescer_;
  std::string sent_;  // what a presentation sends, reused
  termios shellModes_{};
  ColourDepth depth_ = ColourDepth::Monochrome;
  Palette palette_ = Palette::Terminal;
  const ColourMapping* mapping_ = &StraightMapping(ColourDepth::Sixteen);
  bool spareDefaultPair_ = false;
  short borderPair_ = -1;  // a pair of its own for a bright border, where there is room
  std::array<bool, 256> pairDefined_{};
  std::array<std::optional<CellDrawing>, 256> drawings_{};  // by attribute
  std::uint8_t borderPairColour_ = 0xFF;
  bool mouseReporting_ = false;

  // Where the terminal stands:
  //
  //   SetUp --first write--> Entered --Leave--> Suspended --Return--> Entered
  //
  // SetUp: curses is set up and the way into the alternate screen waits in
  // pending_, to go out with the first write (so that a start is one write).
  // Entered: the alternate screen in raw modes, drawn by each presentation.
  // Suspended: the terminal is given back (to a child, for a stop, at the end);
  // nothing is drawn until Return. Beside the phase, pending_ holds sequences of
  // ours for the next write (never empty in SetUp), and dirty_ has the next
  // presentation draw every cell.
  enum class Phase { SetUp, Entered, Suspended };
  Phase phase_ = Phase::SetUp;
  bool sizeRefused_ = false;   // curses refused the last size: only the notice shows
  std::string modesOff_;       // turns off what a program may leave on (Leave)
  std::string leaveSequence_;  // what the fatal signal handler writes
  std::string enterSequence_;  // into the alternate screen, from either screen
  // Sequences of ours that go out with the next write to the terminal: those of the
  // set-up go with the first presentation, so that a start is one write.
  std::string pending_;

  bool dirty_ = true;  // everything must be drawn again
  bool showingNotice_ = false;
  Presented presented_;
  ScreenGeometry geometry_;
  std::uint8_t border_ = 0;
  // What the terminal shows now. It outlives a redraw, which draws it again as it
  // is: blanks keep what colours they were drawn in.
  std::vector<Cell> frame_;
  // Whether the terminal shows its cursor; unknown after the terminal was given
  // back or stopped, so the next presentation says it either way.
  std::optional<bool> cursorVisible_;
};

}  // namespace tessary::platform
