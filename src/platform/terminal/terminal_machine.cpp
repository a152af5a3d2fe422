#include "platform/terminal/terminal_machine.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/cleanup_paths.h"
#include "platform/terminal/display/colour_setup.h"
#include "platform/terminal/display/screen_frame.h"
#include "platform/terminal/host/child_process.h"
#include "platform/terminal/host/foreground_job.h"
#include "platform/terminal/host/host_environment.h"
#include "platform/terminal/host/host_memory.h"
#include "platform/terminal/host/program_screen.h"
#include "platform/terminal/host/signal_watch.h"
#include "platform/terminal/host/terminal_write.h"
#include "platform/terminal/input/piped_input.h"
#include "text/terminal_text.h"

extern char** environ;

namespace tessary::platform {

namespace {

// The screen heights the terminal's rows give: the 8x8 font's 50 rows on a VGA
// from 50 rows, its 43 rows on an EGA from 43, and the text modes' 25 rows, or 24
// in a terminal of 24 rows (or fewer, where the notice asks for 24).
constexpr int kVgaRowsWith8x8Font = 50;
constexpr int kEgaRowsWith8x8Font = 43;
constexpr int kTextModeRows = 25;
// The vector of the mouse driver that the terminal's mouse reporting stands for.
constexpr MouseDriver::Vector kMouseDriverVector{0x0010, 0xC800, 0xEA};

// A line on standard error. What it names (a file, the terminal's type) comes from
// outside: on a terminal its control bytes show as escapes.
void WriteReportLine(const std::string& report) {
  const text::MessageSink sink =
      ::isatty(STDERR_FILENO) != 0 ? text::MessageSink::Terminal : text::MessageSink::File;
  const std::string line = "tessary: " + text::OutsideText(sink, report) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

[[noreturn]] void Refuse(const std::string& reason) {
  WriteReportLine(reason);
  std::exit(1);
}

// The document's descriptor, taken off standard input, whose place the controlling
// terminal takes (and that of standard output where it is no terminal); -1 when
// the document comes from files.
int TakeStandardInput(TerminalMachine::DocumentSource source) {
  if (source != TerminalMachine::DocumentSource::StandardInput) return -1;
  if (::isatty(STDIN_FILENO) != 0) {
    Refuse("standard input is a terminal: \"-\" reads a document piped to it");
  }
  const int document = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  if (document < 0) Refuse(std::string("standard input: ") + std::strerror(errno));
  const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) {
    Refuse(std::string("no terminal for the keys: /dev/tty: ") + std::strerror(errno));
  }
  // dup2 leaves the copies inheritable: a child program gets the terminal.
  ::dup2(terminal, STDIN_FILENO);
  if (::isatty(STDOUT_FILENO) == 0) ::dup2(terminal, STDOUT_FILENO);
  ::close(terminal);
  return document;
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

// A colour VGA, or a VGA with a monochrome display where the terminal has no
// colours; an EGA in a terminal of 43 to 49 rows, whose 8x8 font gives 43 rows.
VideoBiosAnswers AnswersFor(const TerminalScreen& screen) {
  VideoBiosAnswers answers;
  const bool monochrome = screen.Depth() == ColourDepth::Monochrome;
  const int rows = screen.Rows();
  const bool ega = rows >= kEgaRowsWith8x8Font && rows < kVgaRowsWith8x8Font;
  if (ega) {
    answers.activeDisplay = monochrome ? 0x05 : 0x04;
  } else {
    answers.activeDisplay = monochrome ? 0x07 : 0x08;
  }
  answers.egaColourMode = monochrome ? 1 : 0;
  answers.equipmentWord = monochrome ? 0x0030 : 0x0020;
  answers.font8x8Available = rows >= kEgaRowsWith8x8Font;
  answers.rowsWith8x8Font = ega ? kEgaRowsWith8x8Font : kVgaRowsWith8x8Font;
  answers.textModeRows = rows < kTextModeRows ? kTextModeRows - 1 : kTextModeRows;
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

TerminalMachine::TerminalMachine(DocumentSource source)
    : documentFd_(TakeStandardInput(source)),
      screen_(OpenTerminal()),
      video_(AnswersFor(*screen_), StartupModeFor(*screen_),
             screen_->Rows() >= kVgaRowsWith8x8Font),
      mouse_(video_.Rows()),
      input_(STDIN_FILENO) {
  if (screen_->MouseReporting()) mouse_.InstallDriver(kMouseDriverVector);
  workEndedFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (documentFd_ >= 0) {
    document_ =
        std::make_unique<PipedInput>(documentFd_, [this](int fd) { return WaitForDocument(fd); });
  }
  activeMachine = this;
  static const bool hooked = std::atexit(RestoreAtExit) == 0;
  (void)hooked;
}

TerminalMachine::~TerminalMachine() {
  if (activeMachine == this) activeMachine = nullptr;
  if (workEndedFd_ >= 0) ::close(workEndedFd_);
  if (finished_) return;
  screen_.reset();
  SignalWatch::Uninstall();
}

void TerminalMachine::Present() {
  screen_->Present(video_, mouse_);
  pace_.Presented();
}

void TerminalMachine::PresentBeforeLongWork() {
  Present();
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
    const bool decoded = DecodePending();
    if (BreakEndsDocument()) return;
    if (decoded || !keyboard_.Empty() || ConsumedSinceLastWait()) return;
    if (displayChange_ && !displayChangeWoken_) {
      displayChangeWoken_ = true;
      return;
    }
    if (documentChange_ && !documentChangeWoken_) {
      documentChangeWoken_ = true;
      return;
    }
    Present();
    // Beside the terminal: the watch of the followed document, the word that work
    // on another thread ended, and a document still coming until the viewer takes
    // what came. A descriptor of -1 (none of them) is passed over by poll. It sleeps
    // without a limit unless a noted change is still settling.
    const int document = document_ && !documentArrived_ ? document_->Descriptor() : -1;
    pollfd ready[4] = {{STDIN_FILENO, POLLIN, 0},
                       {documentWatch_.Descriptor(), POLLIN, 0},
                       {workEndedFd_, POLLIN, 0},
                       {document, POLLIN, 0}};
    const int count =
        SignalWatch::Poll(ready, 4, documentWatch_.MsUntilSettled(FileWatch::NowMs()));
    const int pollError = errno;
    pace_.WorkResumed();
    ++inputWakeUps_;
    const std::int64_t now = FileWatch::NowMs();
    if (ready[1].revents != 0) documentWatch_.ReadEvents(now);
    if (documentWatch_.TakeSettled(now)) {
      documentChange_ = true;
      documentChangeWoken_ = false;
    }
    if (count < 0 && pollError != EINTR) Finish(128 + SIGHUP);
    if (document >= 0 && count > 0 && ready[3].revents != 0) {
      documentArrived_ = true;
      return;
    }
    if (count > 0 && (ready[2].revents & POLLIN) != 0) {
      // Work ended on another thread: the wait returns for its result to be taken.
      eventfd_t ended = 0;
      ::eventfd_read(workEndedFd_, &ended);
      return;
    }
    // A hang-up with nothing left to read is found by the read in DecodePending.
  }
}

void TerminalMachine::BackgroundWorkEnded() {
  if (workEndedFd_ >= 0) ::eventfd_write(workEndedFd_, 1);
}

void TerminalMachine::DeliverArrivedInput() {
  HandleSignals();
  DecodePending();
  BreakEndsDocument();
}

bool TerminalMachine::BreakEndsDocument() {
  if (!keyboard_.BreakPending() || !document_ || document_->Descriptor() < 0) return false;
  keyboard_.ClearBreak();
  // The keys typed before it go with the break's own empty entry; those after stay.
  while (!keyboard_.Empty() && keyboard_.Take() != Keystroke{}) {
  }
  document_->Stop();
  documentArrived_ = true;
  return true;
}

void TerminalMachine::AttendDuringWork() {
  // Often enough that a signal or a typed Ctrl-Z acts within a tenth of a second;
  // the look itself costs a few system calls.
  constexpr std::int64_t kAttendIntervalMs = 10;
  const std::int64_t now = ProgressPace::CoarseMonotonicMs();
  if (now - attendedAtMs_ < kAttendIntervalMs) return;
  attendedAtMs_ = now;
  // Nothing reads the keys during the work: a Ctrl-Z or Ctrl-C typed behind one
  // already waiting must still be found, so everything that came is decoded.
  HandleSignals();
  DecodePending(InputDecoder::Extent::Everything);
}

bool TerminalMachine::WaitForDocument(int fd) {
  for (;;) {
    HandleSignals();
    pollfd ready[2] = {{fd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    int count = ::poll(ready, 2, 0);
    if (count == 0) {
      // The writer is slow: show what has come, then sleep until more comes, the
      // user types, or the progress is due to be shown again.
      if (pace_.Due()) Present();
      count = SignalWatch::Poll(ready, 2, static_cast<int>(ProgressPace::kIntervalMs));
    }
    if (count < 0) {
      if (errno == EINTR) continue;
      return true;  // the read reports it
    }
    if (ready[1].revents != 0) {
      // Keys typed meanwhile wait for the screens that follow; Ctrl-C ends the
      // input where it is, so it is looked for behind them.
      DecodePending(InputDecoder::Extent::Everything);
      if (keyboard_.BreakPending()) {
        keyboard_.ClearBreak();
        return false;
      }
    }
    if (ready[0].revents != 0) return true;
  }
}

bool TerminalMachine::DecodePending(InputDecoder::Extent extent) {
  if (extent == InputDecoder::Extent::OneKey && !keyboard_.Empty()) return false;
  events_.clear();
  const bool consumed = decoder_.DecodePending(input_, events_, extent);
  for (const InputEvent& event : events_) Deliver(event);
  if (input_.Closed()) Finish(128 + SIGHUP);  // the terminal is gone
  return consumed;
}

void TerminalMachine::Deliver(const InputEvent& event) {
  if (const auto* key = std::get_if<Keystroke>(&event)) {
    keyboard_.Push(*key);
  } else if (std::holds_alternative<BreakRequest>(event)) {
    keyboard_.PushBreak();
  } else if (std::holds_alternative<RedrawRequest>(event)) {
    // Whatever else wrote to the terminal meanwhile: the next presentation draws
    // every cell from video memory again, on a cleared terminal.
    screen_->Restore();
  } else if (std::holds_alternative<SuspendRequest>(event)) {
    if (SignalWatch::CanStop()) Suspend(true);
  } else if (const auto* report = std::get_if<MouseReport>(&event)) {
    DeliverMouse(*report);
  }
}

void TerminalMachine::DeliverMouse(const MouseReport& report) {
  if (!mouse_.Installed()) return;
  const ScreenGeometry geometry{screen_->Columns(), screen_->Rows(), video_.Rows()};
  mouse_.MoveTo(geometry.DriverX(report.column), geometry.DriverY(report.row));
  if (report.action == MouseReport::Action::WheelUp) mouse_.WheelTurned(-1);
  if (report.action == MouseReport::Action::WheelDown) mouse_.WheelTurned(1);
  // The pointer follows the mouse within its limits anywhere, but a press counts
  // only on a cell of the window the program writes in: outside it (the frame,
  // the rows below, the margin round a centred screen) the real cell is known to
  // show nothing to act on, and the pointer's clipped cell would hit what is not
  // under the mouse.
  const bool inWindow =
      window_.Contains(geometry.ScreenColumn(report.column), geometry.ScreenRow(report.row));
  if (report.action == MouseReport::Action::Press && inWindow) mouse_.ButtonDown(report.button);
  if (report.action == MouseReport::Action::Release) mouse_.ButtonUp(report.button);
}

void TerminalMachine::Suspend(bool wholeJob) {
  Present();
  screen_->Leave();
  SignalWatch::StopProcess(wholeJob);
  StopWhileInBackground();
  screen_->Return();
}

// Continued in the background (bg, or a kill that sends SIGCONT after its signal),
// or left running while another job took the terminal, the viewer would be stopped
// again by the first setting of the terminal's modes or read of its keys, and
// stopped there for good: a signal to end it waits for a return to user space that
// never comes. So it stops itself where it can still take that signal.
bool TerminalMachine::StopWhileInBackground() {
  bool stopped = false;
  while (SignalWatch::CanStop() && !InForegroundJob(STDIN_FILENO)) {
    SignalWatch::DeliverPending();
    if (const int signal = SignalWatch::TakeTermination()) Finish(128 + signal);
    SignalWatch::TakeStop();                 // it is stopping anyway
    if (!SignalWatch::StopProcess()) break;  // no shell could continue it
    stopped = true;
  }
  return stopped;
}

void TerminalMachine::HandleSignals() {
  SignalWatch::DeliverPending();
  if (const int signal = SignalWatch::TakeTermination()) Finish(128 + signal);
  const bool wasInBackground = StopWhileInBackground();
  if (SignalWatch::TakeStop()) Suspend(false);
  // Whoever had the terminal meanwhile may have changed it.
  if (SignalWatch::TakeContinue() || wasInBackground) screen_->Restore();
  if (SignalWatch::TakeResize()) {
    screen_->Resize();
    NoteDisplayChange();
  }
}

void TerminalMachine::NoteDisplayChange() {
  const VideoBiosAnswers answers = AnswersFor(*screen_);
  if (answers == video_.Answers()) return;
  video_.ReplaceAnswers(answers);
  const bool font8x8 = screen_->Rows() >= kVgaRowsWith8x8Font && answers.font8x8Available;
  displayChange_ = static_cast<std::uint16_t>((font8x8 ? 0x100 : 0) | StartupModeFor(*screen_));
  displayChangeWoken_ = false;
}

bool TerminalMachine::TakeDocumentArrival() {
  return std::exchange(documentArrived_, false);
}

std::optional<std::uint16_t> TerminalMachine::TakeDisplayChange() {
  const std::optional<std::uint16_t> change = displayChange_;
  displayChange_.reset();
  return change;
}

bool TerminalMachine::WatchDocument(const std::string& path) {
  documentChange_ = false;
  return documentWatch_.Watch(path);
}

bool TerminalMachine::TakeDocumentChange() {
  const bool change = documentChange_;
  documentChange_ = false;
  return change;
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

int TerminalMachine::Execute(const std::string& program, const std::vector<std::string>& arguments,
                             const ProgramScreen& screen) {
  Present();
  screen_->Leave();
  // Only a terminal that takes ANSI sequences is asked where its cursor is; on
  // another a program's output is always waited for.
  const bool ansi = TerminfoString("cup").starts_with("\x1b[");
  const bool waits = !screen.returnPrompt.empty();
  if (waits && ansi) ClearForProgram(STDOUT_FILENO);
  if (!screen.banner.empty()) {
    const std::string line = text::EscapedForTerminal(screen.banner) + "\r\n";
    WriteAll(STDOUT_FILENO, line.data(), line.size());
  }
  const int code = RunChild(program, arguments, SignalWatch::Watched());
  if (waits && code != -1) {
    // A program that drew on the alternate screen leaves the cleared one as it was.
    constexpr std::chrono::milliseconds kAnswerWait{100};
    const std::optional<CursorPosition> cursor =
        ansi ? AskCursorPosition(STDIN_FILENO, STDOUT_FILENO, kAnswerWait) : std::nullopt;
    if (ProgramLeftOutput(cursor)) {
      WaitForKeyAfterProgram(STDIN_FILENO, STDOUT_FILENO, screen_->Rows(), cursor,
                             text::EscapedForTerminal(screen.returnPrompt));
    }
  }
  screen_->Return();
  Present();
  return code;
}

std::size_t TerminalMachine::LargestFreeBlock() {
  return LargestFreeBlockFrom(ReadMemoryFigures(availableMemory_));
}

void TerminalMachine::ExitWithReport(int code, const std::string& report) {
  Finish(code, report);
}

void TerminalMachine::Finish(int code, const std::string& report) {
  if (!finished_) {
    finished_ = true;
    // Ended from the background, the viewer still gives the terminal its modes
    // back, but draws nothing and prints no screen into the job that has it now.
    const bool foreground = InForegroundJob(STDOUT_FILENO);
    {
      const TerminalStopsHeld held;
      if (foreground) Present();
      screen_->Leave();
    }
    SignalWatch::Uninstall();
    RemoveCleanupPaths();
    if (foreground) {
      const std::string text = ScreenText(ScreenCells(video_), kScreenColumns);
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fflush(stdout);
    }
    if (!report.empty()) {
      const TerminalStopsHeld held;
      WriteReportLine(report);
    }
  }
  std::exit(code);
}

}  // namespace tessary::platform
