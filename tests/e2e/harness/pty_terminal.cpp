#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/cp437.h"
#include "vterm_cell.h"

extern char** environ;

namespace tessary::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// The stand-in shell's terminal and program, for its SIGUSR1 handler (`fg`).
int shellTerminal = -1;
pid_t shellProgram = -1;

// A handler gets only the signal number, so both values come through globals. They are set in the
// session leader after the fork; the test process's own copies stay -1. The leader calls this from
// the background, which would raise SIGTTOU if it did not ignore that signal.
void GiveTerminalToProgram(int) {
  ::tcsetpgrp(shellTerminal, shellProgram);
}

// Never negative, because poll takes a negative time-out as "wait for ever". Fractions are cut
// off: 0.9 ms left gives 0, which the callers treat as expired.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Death by signal 11 gives signal 11 and code 139; exit code 3 gives code 3 and signal 0. A status
// that is neither leaves the code at -1.
ExitStatus StatusOf(int status) {
  ExitStatus result;
  if (WIFEXITED(status)) {
    result.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
    result.code = 128 + result.signal;
  }
  return result;
}

// The environment for the child: ours, less what would change how it draws, plus
// the options.
std::vector<std::string> ChildEnvironment(const PtyOptions& options) {
  std::vector<std::pair<std::string, std::optional<std::string>>> changes = {
      {"TERM", options.term},     {"LINES", std::nullopt},     {"COLUMNS", std::nullopt},
      {"NO_COLOR", std::nullopt}, {"COLORTERM", std::nullopt}, {"TESSARY_PALETTE", std::nullopt},
      {"TMUX", std::nullopt}};
  // Added after the defaults so that a test can override them: a TERM entry here beats
  // options.term.
  changes.insert(changes.end(), options.environment.begin(), options.environment.end());
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const std::string name = text.substr(0, text.find('='));
    bool changed = false;
    for (const auto& change : changes) changed = changed || change.first == name;
    if (!changed) result.push_back(text);
  }
  for (const auto& change : changes) {
    // The last change of a name wins. (Named, not bound: clang 14 lambdas cannot
    // capture structured bindings.)
    const std::string& name = change.first;
    // Erasing before each push leaves one entry per changed name. The "=" belongs to the prefix so
    // that a change to TERM does not also remove TERMINFO.
    std::erase_if(result, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
    if (change.second) result.push_back(name + "=" + *change.second);
  }
  return result;
}

// Builds the null-terminated array that the exec calls expect. The pointers lead into the given
// strings, so that vector must stay alive and unchanged until the exec.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

// Static members fit libvterm's C function pointers, and as a friend of PtyTerminal the struct can
// reach its private fields. The user pointer is the PtyTerminal given at registration, which is
// why that object must not move.
struct PtyCallbacks {
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* terminal = static_cast<PtyTerminal*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        terminal->cursorVisible_ = value->boolean != 0;
        break;
      case VTERM_PROP_ALTSCREEN:
        terminal->alternateScreen_ = value->boolean != 0;
        break;
      case VTERM_PROP_MOUSE:
        terminal->mouseMode_ = value->number;
        break;
      default:
        break;
    }
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<PtyTerminal*>(user)->bells_;
    return 1;
  }
  // The emulator's answers to the program's queries go back as input.
  static void Output(const char* bytes, std::size_t count, void* user) {
    auto* terminal = static_cast<PtyTerminal*>(user);
    if (::write(terminal->master_, bytes, count) < 0) return;
  }
};

namespace {
// The slots go by position. Only property changes and the bell are hooked; cells and the cursor
// position are asked of libvterm when a test reads them.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, PtyCallbacks::TermProp, PtyCallbacks::Bell,
    nullptr, nullptr, nullptr,
};
}  // namespace

PtyTerminal::PtyTerminal(std::vector<std::string> argv, PtyOptions options)
    : columns_(options.columns), rows_(options.rows) {
  winsize size{};
  size.ws_col =
      static_cast<unsigned short>(options.reportedSize ? options.reportedSize->first : columns_);
  size.ws_row =
      static_cast<unsigned short>(options.reportedSize ? options.reportedSize->second : rows_);
  // The slave side stays open here for the object's whole life: Modes and SetModes work through it
  // even after the program ended, and while it is open a read of the master does not fail for want
  // of a slave.
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  ::tcgetattr(slave_, &initialModes_);

  // The callbacks go in before the reset so that they hear of the properties it sets. libvterm
  // refuses the alternate screen unless it is enabled, and AlternateScreen() would then stay
  // false.
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, PtyCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  // Everything that allocates is prepared before the fork, since the child may not safely use the
  // heap; it works on these ready-made copies.
  std::vector<std::string> environment = ChildEnvironment(options);
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> environmentPointers = Pointers(environment);
  const int slave = slave_;
  const std::string directory = options.directory;
  const std::vector<int> ignoredSignals = options.ignoredSignals;
  const bool takesTerminal = options.shellTakesTerminalOnStop;
  int report[2];  // the program's pid, from the session leader to us
  int go[2];      // the session leader lets the program start
  if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // The session leader, as a shell is: the terminal is its controlling terminal
    // and the program runs as its foreground job, in a process group of its own.
    // So the program's group is not orphaned, and job control (SIGTSTP) works.
    // Only async-signal-safe calls from here on.
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    const pid_t program = ::fork();
    if (program == 0) {
      ::setpgid(0, 0);
      // Holds the program back until the leader has made its group the foreground one. Otherwise
      // it could reach for the terminal as a background job and be stopped.
      char ready = 0;
      if (::read(go[0], &ready, 1) != 1) ::_exit(126);
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      ::dup2(slave, 2);
      if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
      // A crash test leaves no core file behind.
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      // Ignored signals stay ignored across execve, and so does the signal mask, which is why the
      // mask is cleared just above.
      for (const int signal : ignoredSignals) ::signal(signal, SIG_IGN);
      ::execve(argvPointers[0], argvPointers.data(), environmentPointers.data());
      ::_exit(127);
    }
    ::signal(SIGTTOU, SIG_IGN);
    ::setpgid(program, program);
    ::tcsetpgrp(slave, program);
    // Both are set before the handler is installed, so the handler never sees them at -1.
    shellTerminal = slave;
    shellProgram = program;
    ::signal(SIGUSR1, GiveTerminalToProgram);
    // The pid is reported only once the SIGUSR1 handler is in place. The constructor waits for it,
    // so a later GiveTerminalBack cannot kill the leader through the signal's default action.
    if (::write(report[1], &program, sizeof program) != sizeof program) ::_exit(126);
    if (::write(go[1], "g", 1) != 1) ::_exit(126);
    // Mirror how the program ends: its exit code, or death by its signal.
    int status = 0;
    // Leaves only when the program has ended. A stop is reported only with WUNTRACED; the leader
    // then puts its own group in the foreground and waits again.
    for (;;) {
      if (::waitpid(program, &status, takesTerminal ? WUNTRACED : 0) < 0) {
        if (errno != EINTR) ::_exit(126);
        continue;
      }
      if (!WIFSTOPPED(status)) break;
      ::tcsetpgrp(slave, ::getpgrp());
    }
    // The leader dies by the same signal, so the test's waitpid on the leader yields the program's
    // own fate. Its core limit is zeroed too, or it would leave a core file itself.
    if (WIFSIGNALED(status)) {
      ::signal(WTERMSIG(status), SIG_DFL);
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      ::kill(::getpid(), WTERMSIG(status));
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
  }
  ::close(report[1]);
  ::close(go[0]);
  ::close(go[1]);
  if (::read(report[0], &program_, sizeof program_) != sizeof program_) program_ = -1;
  ::close(report[0]);
}

PtyTerminal::~PtyTerminal() {
  // Once exit_ is set the leader has been reaped and its pid may belong to another process. Both
  // processes are killed, because the program can outlive the leader, for instance when it ignores
  // SIGHUP.
  if (pid_ > 0 && !exit_) {
    if (program_ > 0) ::kill(program_, SIGKILL);
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (vterm_ != nullptr) vterm_free(vterm_);
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

// The terminal may accept only part of the bytes, so the rest is sent in further writes. Returning
// does not mean that the program has read them.
void PtyTerminal::Type(std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(master_, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      return;
    }
    written += static_cast<std::size_t>(count);
  }
}

namespace {
// Button 0 at column 5, row 3 gives ESC[<0;5;3M for a press; the release differs only in its final
// m.
std::string SgrReport(int code, int column, int row, char final) {
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" +
         std::to_string(row) + final;
}
}  // namespace

void PtyTerminal::MousePress(int button, int column, int row) {
  Type(SgrReport(button, column, row, 'M'));
}

void PtyTerminal::MouseRelease(int button, int column, int row) {
  Type(SgrReport(button, column, row, 'm'));
}

void PtyTerminal::MouseMove(int column, int row) {
  // In xterm's mouse protocol 35 is 32 for motion plus 3 for no button held.
  Type(SgrReport(35, column, row, 'M'));
}

void PtyTerminal::MouseClick(int button, int column, int row) {
  Type(SgrReport(button, column, row, 'M') + SgrReport(button, column, row, 'm'));
}

void PtyTerminal::Signal(int signal) {
  if (program_ > 0 && !exit_) ::kill(program_, signal);
}

void PtyTerminal::GiveTerminalBack() {
  if (pid_ > 0 && !exit_) ::kill(pid_, SIGUSR1);
}

bool PtyTerminal::WaitForeground(bool program, int timeoutMs) {
  // Each process leads a group of its own, so its pid is also its group's id.
  const pid_t wanted = program ? program_ : pid_;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // The master side answers for the terminal's foreground group too.
  while (::tcgetpgrp(master_) != wanted) {
    if (MillisecondsLeft(deadline) == 0) return false;
    // A change of foreground brings no output to wake poll, so the wait goes in slices of at most
    // 10 ms.
    Pump(std::min(10, MillisecondsLeft(deadline)));
  }
  return true;
}

void PtyTerminal::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  // Output that the program wrote earlier but that no Pump has read yet will be drawn at the new
  // size.
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void PtyTerminal::ReportSize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void PtyTerminal::WriteFromOutside(std::string_view bytes) {
  // To the emulator only: Output() stays what the program wrote.
  vterm_input_write(vterm_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void PtyTerminal::SetModes(const termios& modes) {
  ::tcsetattr(slave_, TCSANOW, &modes);
}

// Does one read at most, so true means some bytes were fed, not that all were. False covers
// silence, an error and an interrupted poll alike; a time-out of 0 takes only what is already
// there.
bool PtyTerminal::Pump(int timeoutMs) {
  pollfd descriptor{master_, POLLIN, 0};
  if (::poll(&descriptor, 1, timeoutMs) <= 0 || (descriptor.revents & POLLIN) == 0) return false;
  char buffer[65536];
  const ssize_t count = ::read(master_, buffer, sizeof buffer);
  if (count <= 0) return false;
  Feed(buffer, static_cast<std::size_t>(count));
  return true;
}

void PtyTerminal::Feed(const char* bytes, std::size_t count) {
  output_.append(bytes, count);
  // The rewriter carries an unfinished sequence over to the next call, so pieces must pass through
  // it in the order they were read.
  const std::string fed = colonForm_.Rewrite(std::string_view(bytes, count));
  vterm_input_write(vterm_, fed.data(), fed.size());
  vterm_screen_flush_damage(screen_);
}

bool PtyTerminal::WaitQuiet(int quietMs, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const int left = MillisecondsLeft(deadline);
    if (left == 0) return false;
    // Each piece of output starts the quiet period anew. Silence counts only if a full quietMs was
    // available: with quietMs 30 and 12 ms left, a silent Pump(12) still returns false.
    if (!Pump(std::min(quietMs, left))) return quietMs <= left;
  }
}

bool PtyTerminal::WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (MillisecondsLeft(deadline) == 0) return false;
    Pump(std::min(20, MillisecondsLeft(deadline)));
  }
  // The condition has held, so the outcome of this settling wait is ignored. It gets at least 100
  // ms even at the deadline, so the call may overrun timeoutMs by about that much.
  WaitQuiet(30, std::max(MillisecondsLeft(deadline), 100));
  return true;
}

void PtyTerminal::Drain(int milliseconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (MillisecondsLeft(deadline) > 0) Pump(MillisecondsLeft(deadline));
}

// Text already on the screen satisfies this at once, so wait for something that the awaited step
// newly draws.
bool PtyTerminal::WaitForText(std::string_view text, int timeoutMs) {
  return WaitUntil([&] { return Contains(text); }, timeoutMs);
}

// A process can be reaped only once, so the status is kept in exit_ and later calls answer from
// it.
bool PtyTerminal::Reap(int options) {
  if (exit_) return true;
  int status = 0;
  if (::waitpid(pid_, &status, options) != pid_) return false;
  exit_ = StatusOf(status);
  return true;
}

char PtyTerminal::ProgramState() const {
  std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The line reads like "42 (name) S 1 ...", and the name may itself hold spaces or parentheses,
  // so the last ')' is the one that ends it. The state letter is two characters further on; '?'
  // stands for a file that could not be read.
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
}

std::optional<ExitStatus> PtyTerminal::WaitExit(int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!Reap(WNOHANG)) {
    if (MillisecondsLeft(deadline) == 0) return std::nullopt;
    // Pumping is part of waiting for the end: a program blocked on a full terminal buffer would
    // never exit.
    Pump(std::min(10, MillisecondsLeft(deadline)));
  }
  // All it wrote is in the terminal's buffer by now.
  while (Pump(0)) {
  }
  return exit_;
}

bool PtyTerminal::WaitStopped(int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // The program is the leader's child, not ours, so waitpid cannot report its stop here and /proc
  // is asked instead.
  while (ProgramState() != 'T') {
    if (Reap(WNOHANG) || MillisecondsLeft(deadline) == 0) return false;
    Pump(std::min(10, MillisecondsLeft(deadline)));
  }
  while (Pump(0)) {
  }
  return true;
}

// May reap the leader as a side effect; the status is kept, so a later WaitExit still returns it.
bool PtyTerminal::Running() {
  return !Reap(WNOHANG);
}

ScreenCell PtyTerminal::Cell(int column, int row) const {
  ScreenCell result;
  VTermScreenCell cell{};
  // A position off the screen reads as a blank in default colours, not as an error. Column 1, row
  // 1 is libvterm's row 0, column 0.
  if (column < 1 || row < 1 || column > columns_ || row > rows_ ||
      vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell) == 0) {
    result.text.assign(1, ' ');
    return result;
  }
  return CellFrom(cell);
}

// The count is in columns, not characters or bytes: a wide glyph adds its text once and nothing
// for its right half.
std::string PtyTerminal::Text(int column, int row, int count) const {
  std::string text;
  for (int c = column; c < column + count; ++c) text += Cell(c, row).text;
  return text;
}

std::string PtyTerminal::Row(int row) const {
  std::string text = Text(1, row, columns_);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string PtyTerminal::ScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += Row(row) + "\n";
  return text;
}

// Looks at one row at a time, so text wrapped onto the next row is not found. Trailing blanks are
// kept and a part matches: "keys 1" is also found in "keys 12", while "keys 1 " is not.
bool PtyTerminal::Contains(std::string_view text) const {
  for (int row = 1; row <= rows_; ++row) {
    if (Text(1, row, columns_).find(text) != std::string::npos) return true;
  }
  return false;
}

int PtyTerminal::CursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

ScreenCell PtyTerminal::Pen() const {
  return PenOf(vterm_obtain_state(vterm_));
}

int PtyTerminal::CursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

termios PtyTerminal::Modes() const {
  termios modes{};
  ::tcgetattr(slave_, &modes);
  return modes;
}

bool PtyTerminal::SameModes(const termios& a, const termios& b) {
  // Compared field by field, since a memcmp of the whole struct would take in padding and the line
  // discipline as well.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b) && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

DetachedRun RunDetached(const std::vector<std::string>& argv, int timeoutMs) {
  int output[2];
  int error[2];
  if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(error, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> arguments = argv;
  std::vector<char*> pointers = Pointers(arguments);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(output[1], 1);
    ::dup2(error[1], 2);
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  ::close(output[1]);
  ::close(error[1]);
  DetachedRun run;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  pollfd descriptors[2] = {{output[0], POLLIN, 0}, {error[0], POLLIN, 0}};
  int open = 2;
  while (open > 0 && MillisecondsLeft(deadline) > 0) {
    if (::poll(descriptors, 2, MillisecondsLeft(deadline)) <= 0) break;
    for (pollfd& descriptor : descriptors) {
      // A hang-up counts as well as data: the read then returns 0, which closes that pipe below.
      if (descriptor.fd < 0 || descriptor.revents == 0) continue;
      char buffer[4096];
      const ssize_t count = ::read(descriptor.fd, buffer, sizeof buffer);
      if (count <= 0) {
        ::close(descriptor.fd);
        // poll skips entries with a negative descriptor, so the other pipe can go on alone.
        descriptor.fd = -1;
        --open;
        continue;
      }
      (descriptor.fd == output[0] ? run.output : run.error)
          .append(buffer, static_cast<std::size_t>(count));
    }
  }
  for (pollfd& descriptor : descriptors) {
    if (descriptor.fd >= 0) ::close(descriptor.fd);
  }
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) != pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  run.status = StatusOf(status);
  return run;
}

}  // namespace tessary::e2e
