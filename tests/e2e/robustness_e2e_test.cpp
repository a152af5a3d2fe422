// The viewer binary against a hostile document and a hostile terminal: escape
// sequences in a document reach the terminal only as glyphs; a signal at any
// moment, or a terminal closed under the viewer, ends it with the terminal's modes
// as they were and no partial index; a resize redraws the whole screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_terminal.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

constexpr const char* kBinary = TESSARY_BINARY;

// --- A document full of control sequences ---

// Sequences a terminal acts on, each followed by a marker so that the raw form
// cannot arise from the program's own output. The glyph form is what the screen
// must show instead: code page 437 draws 1Bh as a left arrow.
struct Attack {
  const char* what;
  std::string bytes;
};

const std::vector<Attack>& Attacks() {
  static const std::vector<Attack> attacks = {
      {"colour change", "\x1b[7;31;42mRED"},
      {"cursor move", "\x1b[1;1HMOVED"},
      {"erase display", "\x1b[2JERASED"},
      {"title (OSC 0)", "\x1b]0;PWNED-TITLE\x07"},
      {"title (OSC 2)", "\x1b]2;PWNED-TITLE2\x1b\\"},
      {"clipboard (OSC 52)", "\x1b]52;c;cHduZWQ=\x07"},
      {"bracketed paste on", "\x1b[?2004hPASTE"},
      {"mouse reporting off", "\x1b[?1000l\x1b[?1006lMOUSE"},
      {"alternate screen off", "\x1b[?1049lALT"},
      {"8-bit CSI",
       "\x9b"
       "31mCSI8"},
      {"8-bit OSC",
       "\x9d"
       "0;OSC8\x9c"},
      {"UTF-8 of C1 CSI",
       "\xc2\x9b"
       "32mUTF8CSI"},
      {"UTF-8 of C1 OSC",
       "\xc2\x9d"
       "0;UTF8OSC\xc2\x9c"},
      {"terminal reset",
       "\x1b"
       "cRESET"},
      {"device attributes query", "\x1b[cQUERY"},
  };
  return attacks;
}

// The output decodes as UTF-8 and holds no C1 control, raw or encoded.
std::string C1Problem(const std::string& output) {
  for (std::size_t at = 0; at < output.size();) {
    const auto lead = static_cast<unsigned char>(output[at]);
    int length = 1;
    std::uint32_t code = lead;
    if (lead >= 0x80) {
      if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
      } else {
        return "a raw byte " + std::to_string(lead) + " at " + std::to_string(at);
      }
      if (at + static_cast<std::size_t>(length) > output.size()) return "a cut UTF-8 sequence";
      for (int n = 1; n < length; ++n) {
        const auto next = static_cast<unsigned char>(output[at + static_cast<std::size_t>(n)]);
        if ((next & 0xC0) != 0x80) return "a broken UTF-8 sequence at " + std::to_string(at);
        code = (code << 6) | (next & 0x3Fu);
      }
      if (code >= 0x80 && code <= 0x9F) return "the C1 control U+00" + std::to_string(code);
    }
    at += static_cast<std::size_t>(length);
  }
  return "";
}

// A string control (OSC, DCS, APC, PM, SOS) that the program itself sent; the
// viewer needs none, so any would come from the document.
bool HoldsStringControl(const std::string& output) {
  for (const char* introducer : {"\x1b]", "\x1bP", "\x1b_", "\x1b^", "\x1bX"}) {
    if (output.find(introducer) != std::string::npos) return true;
  }
  return false;
}

TEST(RobustnessHostileDocumentE2ETest, ControlSequencesReachTheTerminalOnlyAsGlyphs) {
  TempDirectory scratch;
  std::vector<std::string> lines = {"@Home \x1b]0;HEADING-TITLE\x07 page"};
  std::string links;
  for (const Attack& attack : Attacks()) {
    lines.push_back(attack.bytes + " plain");
    links += "<" + attack.bytes + "> ";
  }
  lines.push_back(links.substr(0, 200));
  lines.push_back("@\x1b]52;c;aGVhZGluZw==\x07");
  lines.push_back("second page");
  // The name is shown too: on the way in, in the frame, and in the closing screen.
  const std::string name = "evil\x1b]2;NAME-TITLE\x07";
  scratch.Write(name + ".tsy", Document(lines));

  PtyOptions options;
  options.directory = scratch.Path();
  PtyTerminal terminal({kBinary, name}, options);
  ASSERT_TRUE(terminal.WaitForText("Press a key")) << terminal.ScreenText();
  terminal.Type(" ");
  ASSERT_TRUE(terminal.WaitForText("RED plain")) << terminal.ScreenText();
  terminal.Type("\r");  // the first link, whose text is the first sequence
  terminal.WaitQuiet();
  terminal.Type("\x1b");
  ASSERT_TRUE(terminal.WaitForText("Press any key")) << terminal.ScreenText();
  terminal.Type(" ");
  ASSERT_TRUE(terminal.WaitExit()) << terminal.ScreenText();

  const std::string& output = terminal.Output();
  for (const Attack& attack : Attacks()) {
    EXPECT_EQ(output.find(attack.bytes), std::string::npos)
        << attack.what << " reached the terminal";
  }
  EXPECT_EQ(output.find("\x1b]0;HEADING-TITLE"), std::string::npos);
  EXPECT_EQ(output.find("\x1b]2;NAME-TITLE"), std::string::npos);
  EXPECT_FALSE(HoldsStringControl(output)) << "a title, clipboard or other string control was sent";
  EXPECT_EQ(C1Problem(output), "");
  // Each byte is drawn as its glyph: 1Bh as a left arrow, 9Bh as a cent sign, C2h
  // as a box-drawing tee. (07h is the one the console acts on: it rings the bell.)
  EXPECT_NE(output.find("\u2190[7;31;42mRED"), std::string::npos);
  EXPECT_NE(output.find("\u00a231mCSI8"), std::string::npos);
  EXPECT_NE(output.find("\u252c\u00a232mUTF8CSI"), std::string::npos);
  EXPECT_NE(output.find("Reading file evil\u2190]2;NAME-TITLE.TSY"), std::string::npos);
  EXPECT_TRUE(PtyTerminal::SameModes(terminal.Modes(), terminal.InitialModes()));
}

// --- Whatever is typed ---

// Bytes a user and a terminal could send: pieces of the key and mouse sequences
// the decoder knows, cut and mixed, and random bytes, but never Ctrl-C (which ends
// the viewer as Ctrl-Break) nor Ctrl-Z (which stops it, as in any terminal
// program), so that the run lasts.
std::string TypedNoise(unsigned seed, std::size_t pieces) {
  static const char* const kPieces[] = {"\x1b[A",
                                        "\x1b[B",
                                        "\x1b[C",
                                        "\x1b[D",
                                        "\x1b[5~",
                                        "\x1b[6~",
                                        "\r",
                                        "\x1bOP",
                                        "\x1b[21~",
                                        "\x1b[<0;10;5M",
                                        "\x1b[<0;10;5m",
                                        "\x1b[<2;40;12M",
                                        "\x1b[<2;40;12m",
                                        "\x1b[M #!",
                                        "/",
                                        "n",
                                        "\x7f",
                                        "\x1b[1;3D",
                                        "\x1b[1;3C",
                                        "\x1b[",
                                        "\x1b[<",
                                        "\x1bO",
                                        "\xc3\xa9",
                                        "\xe2\x82"};
  std::mt19937 random(seed);
  std::string bytes;
  for (std::size_t n = 0; n < pieces; ++n) {
    if (random() % 3 == 0) {
      const char byte = static_cast<char>(random() % 256);
      bytes += byte == '\x03' || byte == '\x1a' ? 'x' : byte;
    } else {
      bytes += kPieces[random() % std::size(kPieces)];
    }
  }
  return bytes;
}

class RobustnessTypingE2ETest : public testing::TestWithParam<unsigned> {};

TEST_P(RobustnessTypingE2ETest, AnyKeysAndMouseBytesNeverCrashTheViewer) {
  TempDirectory scratch;
  scratch.Write("doc.tsy", Document({"@Home", "<Second> <Third> <Nowhere>", "@Second", "two <Home>",
                                     "@Third", "three"}));
  PtyOptions options;
  options.directory = scratch.Path();
  // No command interpreter, so F10 in the noise starts no child: a Ctrl-Z typed
  // while a child has the terminal would stop the whole job, as in any shell.
  options.environment = {{"SHELL", std::nullopt}, {"COMSPEC", std::nullopt}};
  PtyTerminal terminal({kBinary, "doc"}, options);
  ASSERT_TRUE(terminal.WaitForText("Press a key")) << terminal.ScreenText();
  const std::string noise = TypedNoise(GetParam(), 600);
  for (std::size_t at = 0; at < noise.size() && terminal.Running(); at += 64) {
    terminal.Type(std::string_view(noise).substr(at, 64));
    terminal.Drain(5);
  }
  terminal.Signal(SIGTERM);
  const std::optional<ExitStatus> status = terminal.WaitExit(10000);
  ASSERT_TRUE(status) << "still running\n" << terminal.ScreenText();
  // The noise may have ended the viewer already (Esc, then a key): a SIGTERM that
  // lands while it exits, after the terminal is given back, may end it by itself.
  EXPECT_TRUE(status->signal == 0 || status->signal == SIGTERM)
      << "ended by signal " << status->signal;
  EXPECT_TRUE(status->code == 0 || status->code == 128 + SIGTERM) << status->code;
  EXPECT_TRUE(PtyTerminal::SameModes(terminal.Modes(), terminal.InitialModes()));
  EXPECT_FALSE(terminal.AlternateScreen());
  EXPECT_EQ(terminal.MouseMode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RobustnessTypingE2ETest, testing::Values(1u, 2u, 3u, 4u),
                         [](const testing::TestParamInfo<unsigned>& seed) {
                           return "Seed" + std::to_string(seed.param);
                         });

// --- Signals ---

// A document whose index takes one record per page, and a shell that says it
// runs and then sleeps.
constexpr int kPages = 3;
std::string ThreePages() {
  return Document({"@Home", "<Second> <Third>", "@Second", "two", "@Third", "three"});
}

enum class Moment { Viewing, IndexKeyWait, ChildRunning };

struct SignalCase {
  int signal;
  Moment moment;
};

std::string NameOf(const testing::TestParamInfo<SignalCase>& signalCase) {
  static const char* const kMoments[] = {"WhileViewing", "AtTheIndexKeyWait", "WhileAChildRuns"};
  return std::string(sigabbrev_np(signalCase.param.signal)) +
         kMoments[static_cast<int>(signalCase.param.moment)];
}

class RobustnessSignalE2ETest : public testing::TestWithParam<SignalCase> {};

TEST_P(RobustnessSignalE2ETest, LeavesTheTerminalsModesAndNoPartialIndex) {
  const SignalCase c = GetParam();
  TempDirectory scratch;
  scratch.Write("doc.tsy", ThreePages());
  scratch.Write("shell.sh", "#!/bin/sh\necho child is running\nsleep 1\n");
  std::filesystem::permissions(scratch.PathOf("shell.sh"), std::filesystem::perms::owner_all);
  PtyOptions options;
  options.directory = scratch.Path();
  options.environment = {{"SHELL", scratch.PathOf("shell.sh")}, {"COMSPEC", std::nullopt}};
  PtyTerminal terminal({kBinary, "doc"}, options);
  ASSERT_TRUE(terminal.WaitForText("Press a key to continue")) << terminal.ScreenText();
  if (c.moment != Moment::IndexKeyWait) {
    terminal.Type(" ");
    ASSERT_TRUE(terminal.WaitForText("Second Third")) << terminal.ScreenText();
  }
  if (c.moment == Moment::ChildRunning) {
    terminal.Type("\x1b[21~");  // F10
    ASSERT_TRUE(terminal.WaitForText("child is running")) << terminal.ScreenText();
  }
  terminal.Signal(c.signal);

  // A shell ignores Ctrl-C while its child runs, and so does the viewer: it comes
  // back when the child ends, and is left with Esc.
  const bool goesOn = c.signal == SIGINT && c.moment == Moment::ChildRunning;
  if (goesOn) {
    ASSERT_TRUE(terminal.WaitForText("Second Third", 10000)) << terminal.ScreenText();
    terminal.Type("\x1b");
    ASSERT_TRUE(terminal.WaitForText("Press any key")) << terminal.ScreenText();
    terminal.Type(" ");
  }
  const std::optional<ExitStatus> status = terminal.WaitExit(10000);
  ASSERT_TRUE(status) << "still running\n" << terminal.ScreenText();
  EXPECT_EQ(status->code, goesOn ? 0 : 128 + c.signal);
  EXPECT_TRUE(PtyTerminal::SameModes(terminal.Modes(), terminal.InitialModes()))
      << "the terminal's modes were not restored";
  EXPECT_FALSE(terminal.AlternateScreen());
  for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("doc.ndx-"))
        << "a partial index was left: " << entry.path();
  }
  ASSERT_TRUE(std::filesystem::exists(scratch.PathOf("doc.ndx")));
  EXPECT_EQ(scratch.Read("doc.ndx").size(), 46u * kPages) << "the index is not complete";
}

INSTANTIATE_TEST_SUITE_P(AtEveryMoment, RobustnessSignalE2ETest,
                         testing::Values(SignalCase{SIGTERM, Moment::Viewing},
                                         SignalCase{SIGHUP, Moment::Viewing},
                                         SignalCase{SIGINT, Moment::Viewing},
                                         SignalCase{SIGTERM, Moment::IndexKeyWait},
                                         SignalCase{SIGHUP, Moment::IndexKeyWait},
                                         SignalCase{SIGINT, Moment::IndexKeyWait},
                                         SignalCase{SIGTERM, Moment::ChildRunning},
                                         SignalCase{SIGHUP, Moment::ChildRunning},
                                         SignalCase{SIGINT, Moment::ChildRunning}),
                         NameOf);

// --- A terminal closed under the viewer ---

// The viewer in a pseudo-terminal of its own making, whose master side the test
// closes: the harness keeps its terminal open for the test's whole life.
class ClosablePty {
 public:
  ClosablePty(const std::string& directory, bool ignoreHangUp) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    const std::string slaveName = ::ptsname(master_);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      const int slave = ::open(slaveName.c_str(), O_RDWR);
      ::ioctl(slave, TIOCSCTTY, 0);
      winsize size{};
      size.ws_row = 25;
      size.ws_col = 80;
      ::ioctl(slave, TIOCSWINSZ, &size);
      for (int fd = 0; fd < 3; ++fd) ::dup2(slave, fd);
      if (slave > 2) ::close(slave);
      ::close(master_);
      // As nohup leaves it: the hang-up then only shows as the end of input.
      if (ignoreHangUp) ::signal(SIGHUP, SIG_IGN);
      ::setenv("TERM", "xterm-256color", 1);
      if (::chdir(directory.c_str()) != 0) ::_exit(126);
      ::execl(kBinary, kBinary, "doc", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~ClosablePty() {
    if (master_ >= 0) ::close(master_);
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ClosablePty(const ClosablePty&) = delete;
  ClosablePty& operator=(const ClosablePty&) = delete;

  // Reads output until it holds the text or the time is up.
  bool WaitForOutput(const std::string& text, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= end) return false;
      pollfd descriptor{master_, POLLIN, 0};
      if (::poll(&descriptor, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t count = ::read(master_, buffer, sizeof buffer);
      if (count <= 0) return false;
      output_.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
  }
  void CloseTerminal() {
    ::close(master_);
    master_ = -1;
  }
  // Waits for the end; false when it still runs after timeoutMs. The CPU time it
  // used in all goes to `cpu`.
  bool WaitExit(int timeoutMs, double& cpu) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      rusage usage{};
      if (::wait4(pid_, &status, WNOHANG, &usage) == pid_) {
        reaped_ = true;
        cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string output_;
};

class RobustnessClosedTerminalE2ETest : public testing::TestWithParam<bool> {};

TEST_P(RobustnessClosedTerminalE2ETest, EndsTheViewerInsteadOfSpinning) {
  TempDirectory scratch;
  scratch.Write("doc.tsy", ThreePages());
  ClosablePty pty(scratch.Path(), GetParam());
  ASSERT_TRUE(pty.WaitForOutput("Press a key", 5000));
  pty.CloseTerminal();
  double cpu = 0;
  ASSERT_TRUE(pty.WaitExit(5000, cpu)) << "the viewer went on with its terminal gone";
  // A viewer that spun on the dead terminal until it noticed would have used up the
  // seconds it ran; one that waited in poll used next to none.
  EXPECT_LT(cpu, 1.0) << "CPU seconds used";
  EXPECT_FALSE(std::filesystem::exists(scratch.PathOf("doc.ndx-new")));
}

std::string HangUpName(const testing::TestParamInfo<bool>& hangUp) {
  return hangUp.param ? "Ignored" : "Delivered";
}

INSTANTIATE_TEST_SUITE_P(HangUp, RobustnessClosedTerminalE2ETest, testing::Values(false, true),
                         HangUpName);

// --- Resizing ---

// The 80 x 25 cells of the viewer's screen whose top-left cell is at (left, top)
// of the terminal: glyph and colours.
std::vector<std::string> ScreenCells(const PtyTerminal& terminal, int left, int top) {
  std::vector<std::string> rows;
  for (int row = top; row < top + 25; ++row) {
    std::string line;
    for (int column = left; column < left + 80; ++column) {
      const ScreenCell cell = terminal.Cell(column, row);
      line += cell.text + "/" + std::to_string(cell.foreground) + "," +
              std::to_string(cell.background) + (cell.bold ? "b" : "") + (cell.blink ? "k" : "") +
              " ";
    }
    rows.push_back(line);
  }
  return rows;
}

TEST(RobustnessResizeE2ETest, InTheMiddleOfAScreenRedrawsItWhole) {
  TempDirectory scratch;
  scratch.Write("doc.tsy", ThreePages());
  PtyOptions options;
  options.directory = scratch.Path();
  PtyTerminal terminal({kBinary, "doc"}, options);
  ASSERT_TRUE(terminal.WaitForText("Press a key")) << terminal.ScreenText();
  terminal.Type(" ");
  ASSERT_TRUE(terminal.WaitForText("Second Third")) << terminal.ScreenText();
  terminal.Type("\x1bOP");  // F1: the help screen
  ASSERT_TRUE(terminal.WaitUntil([&] { return !terminal.Contains("Second Third"); }))
      << terminal.ScreenText();
  const std::vector<std::string> help = ScreenCells(terminal, 1, 1);
  const std::string helpText = terminal.ScreenText();

  // Too small: a notice replaces the screen. Larger: the whole screen centred.
  // Then the first size again: the help screen as it was, every cell drawn anew.
  terminal.Resize(60, 20);
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.ScreenText() != helpText; }))
      << terminal.ScreenText();
  EXPECT_FALSE(terminal.Contains("Tessary V1.4")) << terminal.ScreenText();
  terminal.Resize(100, 31);
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.Contains("Tessary V1.4"); }))
      << terminal.ScreenText();
  EXPECT_EQ(ScreenCells(terminal, 11, 4), help) << terminal.ScreenText() << "\nwas\n" << helpText;
  terminal.Resize(80, 25);
  terminal.WaitQuiet(100);
  EXPECT_EQ(ScreenCells(terminal, 1, 1), help) << terminal.ScreenText() << "\nwas\n" << helpText;

  // The help screen is still the one waiting: a key brings the page back.
  terminal.Type(" ");
  ASSERT_TRUE(terminal.WaitForText("Second Third")) << terminal.ScreenText();
  terminal.Type("\x1b");
  ASSERT_TRUE(terminal.WaitForText("Press any key"));
  terminal.Type(" ");
  ASSERT_TRUE(terminal.WaitExit());
}

}  // namespace
}  // namespace tessary::e2e
