#include "platform/terminal/terminal_machine.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/cleanup_paths.h"
#include "platform/terminal/child_process.h"
#include "platform/terminal/host_environment.h"
#include "platform/terminal/host_memory.h"
#include "platform/terminal/screen_frame.h"
#include "platform/terminal/signal_watch.h"

extern char** environ;

namespace tessary::platform {

namespace {

// Rows the terminal needs for the 8x8 font's 50-row mode.
constexpr int kRowsWith8x8Font = 50;
// The vector of the mouse driver that the terminal's mouse reporting stands for.
constexpr MouseHardware::Vector kMouseDriverVector{0x0010, 0xC800, 0xEA};

[[noreturn]] void Refuse(const std::string& reason) {
  std::fprintf(stderr, "tessary: %s\n", reason.c_str());
  std::exit(1);
}

std::unique_ptr<TerminalScreen> OpenTerminal() {
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    Refuse("standard input and output must be a terminal");
  }
  // Before ncurses starts, so that it leaves these signals to us.
  SignalWatch::Install();
  std::string error;
  std::unique_ptr<TerminalScreen> screen = TerminalScreen::Open(error);
  if (!screen) {
    SignalWatch::Uninstall();
    Refuse(error);
  }
  return screen;
}

// A colour VGA, or a VGA with a monochrome display where the terminal has no colours.
VideoBiosAnswers AnswersFor(const TerminalScreen& screen) {
  VideoBiosAnswers answers;
  const bool monochrome = screen.Depth() == ColourDepth::Monochrome;
  answers.activeDisplay = monochrome ? 0x07 : 0x08;
  answers.egaColourMode = monochrome ? 1 : 0;
  answers.equipmentWord = monochrome ? 0x0030 : 0x0020;
  answers.font8x8Available = screen.Rows() >= kRowsWith8x8Font;
  answers.rowsWith8x8Font = kRowsWith8x8Font;
  return answers;
}

std::uint8_t StartupModeFor(const TerminalScreen& screen) {
  return screen.Depth() == ColourDepth::Monochrome ? 7 : 3;
}

// The machine of this process, for the exit hook.
TerminalMachine* activeMachine = nullptr;

}  // namespace

void TerminalMachine::RestoreAtExit() {
  // A way out that bypassed Exit: at least give the terminal back.
  if (activeMachine == nullptr || activeMachine->finished_) return;
  activeMachine->finished_ = true;
  activeMachine->screen_->Leave();
  SignalWatch::Uninstall();
  RemoveCleanupPaths();
}

TerminalMachine::TerminalMachine()
    : screen_(OpenTerminal()),
      video_(AnswersFor(*screen_), StartupModeFor(*screen_), screen_->Rows() >= kRowsWith8x8Font),
      mouse_(video_.Rows()),
      input_(STDIN_FILENO) {
  if (screen_->MouseReporting()) mouse_.InstallDriver(kMouseDriverVector);
  activeMachine = this;
  static const bool hooked = std::atexit(RestoreAtExit) == 0;
  (void)hooked;
}

TerminalMachine::~TerminalMachine() {
  if (activeMachine == this) activeMachine = nullptr;
  if (finished_) return;
  screen_.reset();
  SignalWatch::Uninstall();
}

void TerminalMachine::Present() {
  screen_->Present(video_, mouse_);
  pace_.Presented();
}

DosFiles& TerminalMachine::Files() {
  Present();
  return files_;
}

void TerminalMachine::PresentIfDue() {
  if (pace_.Due()) Present();
}

void TerminalMachine::SetActiveWindow(int left, int top, int right, int bottom) {
  window_ = Window{left, top, right, bottom};
}

void TerminalMachine::WaitForInput() {
  for (;;) {
    HandleSignals();
    if (DecodePending() || !keyboard_.Empty() || ConsumedSinceLastWait()) return;
    Present();
    pollfd terminal{STDIN_FILENO, POLLIN, 0};
    const int ready = SignalWatch::Poll(&terminal, 1, -1);
    ++inputWakeUps_;
    if (ready < 0 && errno != EINTR) Finish(128 + SIGHUP);
    // A hang-up with nothing left to read is found by the read in DecodePending.
  }
}

bool TerminalMachine::DecodePending() {
  events_.clear();
  const bool consumed = decoder_.DecodePending(input_, events_);
  for (const InputEvent& event : events_) Deliver(event);
  if (input_.Closed()) Finish(128 + SIGHUP);  // the terminal is gone
  return consumed;
}

void TerminalMachine::Deliver(const InputEvent& event) {
  if (const auto* key = std::get_if<Keystroke>(&event)) {
    keyboard_.Push(*key);
  } else if (std::holds_alternative<BreakRequest>(event)) {
    keyboard_.PushBreak();
  } else if (const auto* report = std::get_if<MouseReport>(&event)) {
    if (!mouse_.Installed()) return;
    const ScreenGeometry geometry{screen_->Columns(), screen_->Rows(), video_.Rows()};
    mouse_.MoveTo(geometry.DriverX(report->column), geometry.DriverY(report->row));
    // The pointer follows the mouse within its limits anywhere, but a press counts
    // only on a cell of the window the program writes in: outside it (the frame,
    // the rows below, the margin round a centred screen) the real cell is known to
    // show nothing to act on, and the pointer's clipped cell would hit what is not
    // under the mouse.
    const bool inWindow =
        window_.Contains(geometry.ScreenColumn(report->column), geometry.ScreenRow(report->row));
    if (report->action == MouseReport::Action::Press && inWindow) {
      mouse_.ButtonDown(report->button);
    }
    if (report->action == MouseReport::Action::Release) mouse_.ButtonUp(report->button);
  }
}

void TerminalMachine::HandleSignals() {
  SignalWatch::DeliverPending();
  if (const int signal = SignalWatch::TakeTermination()) Finish(128 + signal);
  if (SignalWatch::TakeStop()) {
    Present();
    screen_->Leave();
    SignalWatch::StopProcess();
    screen_->Return();
  }
  if (SignalWatch::TakeContinue()) screen_->Restore();
  if (SignalWatch::TakeResize()) screen_->Resize();
}

void TerminalMachine::Bell() {
  screen_->Beep();
}

std::optional<std::string> TerminalMachine::Environment(std::string_view name) {
  return FindEnvironment(environ, name);
}

std::optional<std::string> TerminalMachine::ProgramFile() {
  return RunningProgramFile();
}

int TerminalMachine::Execute(const std::string& program,
                             const std::vector<std::string>& arguments) {
  Present();
  screen_->Leave();
  const int code = RunChild(program, arguments, SignalWatch::Watched());
  screen_->Return();
  Present();
  return code;
}

std::size_t TerminalMachine::LargestFreeBlock() {
  return LargestFreeBlockFrom(ReadMemoryFigures());
}

void TerminalMachine::Exit(int code) {
  Finish(code);
}

void TerminalMachine::ExitWithReport(int code, const std::string& report) {
  Finish(code, report);
}

void TerminalMachine::Finish(int code, const std::string& report) {
  if (!finished_) {
    finished_ = true;
    Present();
    screen_->Leave();
    SignalWatch::Uninstall();
    RemoveCleanupPaths();
    const std::string text = ScreenText(ScreenCells(video_), kScreenColumns);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (!report.empty()) std::fprintf(stderr, "tessary: %s\n", report.c_str());
  }
  std::exit(code);
}

}  // namespace tessary::platform
