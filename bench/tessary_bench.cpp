// Figures of the viewer in a pseudo-terminal at 80x25: what it writes for its
// screens, the CPU it uses while it waits, how soon it answers keys. Prints a
// table; asserts nothing.
//
//   tessary_bench path/to/tessary
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "figure_table.h"
#include "pty_terminal.h"

namespace tessary::bench {
namespace {

using Clock = std::chrono::steady_clock;
using e2e::PtyOptions;
using e2e::PtyTerminal;

constexpr const char* kRight = "\x1b[C";
constexpr const char* kHomeText = "Welcome to the benchmark document.";
constexpr int kIdleSeconds = 5;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Setup {
  std::string binary;
  std::string directory;
};

// The CPU time a process has used so far, in seconds: from the scheduler's
// nanosecond count where there is one, else from the tick counts of /proc/PID/stat.
std::optional<double> CpuSeconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long nanoseconds = 0;
  if (schedstat >> nanoseconds) return static_cast<double>(nanoseconds) / 1e9;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  // After the command: state (field 3) ... utime (14), stime (15).
  std::size_t at = close + 2;
  for (int field = 3; field < 14 && at != std::string::npos; ++field) at = text.find(' ', at) + 1;
  unsigned long long user = 0, system = 0;
  if (std::sscanf(text.c_str() + at, "%llu %llu", &user, &system) != 2) return std::nullopt;
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A document of a home page with 20 links and 20 short pages, CR LF lines.
std::string BenchDocument() {
  std::string text = "Benchmark document\r\n@Home\r\n";
  text += std::string(kHomeText) + "\r\n\r\n";
  for (int i = 1; i <= 20; i += 2) {
    text += "  <Topic " + std::to_string(i) + ">   <Topic " + std::to_string(i + 1) + ">\r\n";
  }
  for (int i = 1; i <= 20; ++i) {
    text += "@Topic " + std::to_string(i) + "\r\n";
    for (int line = 1; line <= 10; ++line) {
      text += "Line " + std::to_string(line) + " of topic " + std::to_string(i) +
              ", plain text to fill the page.\r\n";
    }
  }
  return text;
}

std::unique_ptr<PtyTerminal> StartViewer(const Setup& setup, int columns = 80, int rows = 25) {
  PtyOptions options;
  options.directory = setup.directory;
  options.columns = columns;
  options.rows = rows;
  return std::make_unique<PtyTerminal>(std::vector<std::string>{setup.binary, "bench"}, options);
}

// Ends the viewer: Esc, then a key for the closing notice.
void EndViewer(PtyTerminal& terminal) {
  terminal.Type("\x1b");
  terminal.WaitQuiet(100, 2000);
  terminal.Type(" ");
  terminal.WaitExit(3000);
}

// Types the bytes; returns the milliseconds until the first output and the bytes
// written until the output is quiet again.
struct Answer {
  double milliseconds = -1;
  std::size_t bytes = 0;
};

Answer TypeAndAnswer(PtyTerminal& terminal, const char* bytes) {
  const std::size_t before = terminal.Output().size();
  Answer answer;
  const Clock::time_point start = Clock::now();
  terminal.Type(bytes);
  terminal.WaitUntil(
      [&] {
        if (terminal.Output().size() == before) return false;
        answer.milliseconds = MillisecondsSince(start);
        return true;
      },
      2000);
  answer.bytes = terminal.Output().size() - before;
  return answer;
}

// The first run builds the page index and waits for a key; the runs measured
// find the index in place.
bool Prepare(const Setup& setup) {
  std::ofstream(setup.directory + "/bench.tsy", std::ios::binary) << BenchDocument();
  std::unique_ptr<PtyTerminal> terminal = StartViewer(setup);
  if (!terminal->WaitForText("Press a key", 5000)) return false;
  terminal->Type(" ");
  if (!terminal->WaitForText(kHomeText, 5000)) return false;
  EndViewer(*terminal);
  return true;
}

void MeasureViewerSession(const Setup& setup, FigureTable& table) {
  const Clock::time_point start = Clock::now();
  std::unique_ptr<PtyTerminal> terminal = StartViewer(setup);
  if (!terminal->WaitForText(kHomeText, 5000)) {
    table.Missing("first screen", "did not appear");
    return;
  }
  table.Add("first screen: time until shown and quiet", MillisecondsSince(start), "ms");
  table.Add("first screen: bytes written", static_cast<double>(terminal->Output().size()), "bytes");

  const std::optional<double> before = CpuSeconds(terminal->Pid());
  terminal->Drain(kIdleSeconds * 1000);
  const std::optional<double> after = CpuSeconds(terminal->Pid());
  if (before && after) {
    table.Add("waiting " + std::to_string(kIdleSeconds) + " s for a key: CPU",
              (*after - *before) / kIdleSeconds * 100.0, "% of one core", 3);
  } else {
    table.Missing("waiting for a key: CPU", "no /proc figures");
  }

  const Answer right = TypeAndAnswer(*terminal, kRight);
  table.Add("highlight move (Right): answered after", right.milliseconds, "ms", 1);
  table.Add("highlight move (Right): bytes written", static_cast<double>(right.bytes), "bytes");

  const Answer enter = TypeAndAnswer(*terminal, "\r");
  table.Add("link followed (Enter): bytes written", static_cast<double>(enter.bytes), "bytes");

  const Answer esc = TypeAndAnswer(*terminal, "\x1b");
  table.Add("lone Esc: answered after", esc.milliseconds, "ms", 1);
  terminal->Type(" ");
  terminal->WaitExit(3000);
}

void MeasureLargeTerminal(const Setup& setup, FigureTable& table) {
  std::unique_ptr<PtyTerminal> terminal = StartViewer(setup, 160, 50);
  if (!terminal->WaitForText(kHomeText, 5000)) {
    table.Missing("first screen in 160x50", "did not appear");
    return;
  }
  table.Add("first screen in a 160x50 terminal: bytes written",
            static_cast<double>(terminal->Output().size()), "bytes");
  EndViewer(*terminal);
}

void MeasureMissingDocument(const Setup& setup, FigureTable& table) {
  const Clock::time_point start = Clock::now();
  PtyOptions options;
  options.directory = setup.directory;
  PtyTerminal terminal({setup.binary, "missing"}, options);
  if (!terminal.WaitExit(5000)) {
    table.Missing("missing document", "did not end");
    return;
  }
  table.Add("missing document: run until exit", MillisecondsSince(start), "ms", 1);
  table.Add("missing document: bytes written", static_cast<double>(terminal.Output().size()),
            "bytes");
}

// Each adds its rows to the table; a new figure is one more function here.
const std::vector<std::function<void(const Setup&, FigureTable&)>> kMeasurements = {
    MeasureViewerSession,
    MeasureLargeTerminal,
    MeasureMissingDocument,
};

}  // namespace
}  // namespace tessary::bench

int main(int argc, char** argv) {
  using namespace tessary::bench;
  if (argc != 2) {
    std::cerr << "usage: tessary_bench path/to/tessary\n";
    return 2;
  }
  Setup setup;
  setup.binary = std::filesystem::absolute(argv[1]).string();
  std::string pattern = (std::filesystem::temp_directory_path() / "tessary-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::cerr << "tessary_bench: cannot make a temporary directory\n";
    return 1;
  }
  setup.directory = pattern;

  std::cout << "Tessary in an 80x25 pseudo-terminal (TERM=xterm-256color): " << setup.binary
            << "\n\n";
  FigureTable table;
  if (Prepare(setup)) {
    for (const auto& measure : kMeasurements) measure(setup, table);
  } else {
    table.Missing("all figures", "the viewer did not show the benchmark document");
  }
  table.Print(std::cout);
  std::error_code ignored;
  std::filesystem::remove_all(setup.directory, ignored);
  return 0;
}
