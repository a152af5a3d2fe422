// Figures of the viewer in a pseudo-terminal at 80x25, side by side with less, grep,
// cat and the GNU info reader on the same input in the same run: the CPU it uses
// while it waits, the bytes it writes, how soon it answers keys, starts and shows a
// pipe, how fast it searches and builds the page index, and the memory it holds.
// Prints one table with the goal beside each figure; asserts nothing.
//
//   tessary_bench path/to/tessary [GROUP]...
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "bench_programs.h"
#include "figure_table.h"
#include "peer_programs.h"
#include "rows/rows.h"

namespace tessary::bench {
namespace {

// Each adds its rows to the table; a new figure is one more entry here.
struct Measurement {
  const char* name;  // to run it alone: tessary_bench BINARY NAME...
  std::function<void(const Setup&, FigureTable&)> measure;
};
const std::vector<Measurement> kMeasurements = {
    {"idle", MeasureIdle},
    {"bytes", MeasureBytes},
    {"latency", MeasureLatency},
    {"start", MeasureStart},
    {"pipe", MeasurePipe},
    {"search", MeasureSearch},
    {"search-core", MeasureSearchInProcess},
    {"index", MeasureIndex},
    {"encoding", MeasureEncoding},
    {"lookup", MeasureLookup},
    {"other", MeasureOther},
    {"check", MeasureChecks},
    {"author", MeasureAuthorLoop},
};

std::string GroupNames() {
  std::string names;
  for (const Measurement& m : kMeasurements)
    names += std::string(names.empty() ? "" : "|") + m.name;
  return names;
}

// The worked example is built before anything is measured, so that its index is
// kept by every run.
bool Prepare(const Setup& setup) {
  WriteFile(Path(setup, "worked.tsy"), WorkedExample());
  WriteFile(Path(setup, "worked.info"), WorkedExampleInfo("worked.info"));
  if (!WriteGeneratedDocument(Path(setup, "next.tsy"), std::uint64_t{64} << 10)) return false;
  std::unique_ptr<e2e::PtyTerminal> terminal = StartTessary(setup, "worked");
  if (!terminal->WaitForText("Press a key")) return false;
  terminal->Type(" ");
  if (!terminal->WaitForText("Welcome. Pick a topic:")) return false;
  EndTessary(*terminal);
  return true;
}

std::string Machine() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line, model = "unknown processor";
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) {
      // Skips the colon and the space after it: \"model name : Some CPU\" gives \"Some CPU\".
      // Where no such line is found the text stays \"unknown processor\".
      model = line.substr(line.find(':') + 2);
      break;
    }
  }
  // Counts the processors online as the system sees them, so with two threads to a core it is
  // twice the number of physical cores.
  return model + ", " + std::to_string(::sysconf(_SC_NPROCESSORS_ONLN)) + " cores";
}

// Runs every group asked for and prints the table; the exit status.
int Measure(const Setup& setup, const std::vector<std::string>& only) {
  FigureTable table;
  if (Prepare(setup)) {
    for (const Measurement& m : kMeasurements) {
      if (only.empty() || std::find(only.begin(), only.end(), m.name) != only.end()) {
        std::cerr << "tessary_bench: " << m.name << "\n";  // the run takes minutes
        m.measure(setup, table);
      }
    }
  } else {
    table.Missing("all figures", "the viewer did not show the worked example");
  }
  table.Print(std::cout);
  std::cout.flush();
  return 0;
}

volatile std::sig_atomic_t workerPid = 0;

void PassOn(int signal) {
  if (workerPid > 0) ::kill(static_cast<pid_t>(workerPid), signal);
}

// Runs the work in a child process and waits for it, passing on the signals that
// end a run, so that the documents written (a gigabyte of them) are removed
// however it ends. Its exit status, or 128 + the signal that ended it.
int InWorker(const std::function<int()>& work) {
  const pid_t worker = ::fork();
  if (worker < 0) return work();
  if (worker == 0) {
    const int status = work();
    std::_Exit(status);
  }
  workerPid = worker;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signal, PassOn);
  int status = 0;
  while (::waitpid(worker, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace
}  // namespace tessary::bench

int main(int argc, char** argv) {
  using namespace tessary::bench;
  if (argc < 2) {
    std::cerr << "usage: tessary_bench path/to/tessary [" << GroupNames() << "]...\n";
    return 2;
  }
  const std::vector<std::string> only(argv + 2, argv + argc);
  for (const std::string& name : only) {
    if (std::none_of(kMeasurements.begin(), kMeasurements.end(),
                     [&](const Measurement& m) { return name == m.name; })) {
      std::cerr << "tessary_bench: no group " << name << " (" << GroupNames() << ")\n";
      return 2;
    }
  }
  Setup setup;
  setup.binary = std::filesystem::absolute(argv[1]).string();
  setup.less = FindProgram("less");
  setup.info = FindProgram("info");
  setup.cat = FindProgram("cat");
  setup.grep = FindProgram("grep");
  setup.env = FindProgram("env");
  std::string pattern = (std::filesystem::temp_directory_path() / "tessary-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::cerr << "tessary_bench: cannot make a temporary directory\n";
    return 1;
  }
  setup.directory = pattern;

  std::cout << "Tessary " << setup.binary << "\non " << Machine() << "; peers: less "
            << setup.less.value_or("n/a") << ", grep " << setup.grep.value_or("n/a") << ", info "
            << setup.info.value_or("n/a") << "\n"
            << std::endl;
  const int status = InWorker([&] { return Measure(setup, only); });
  std::error_code ignored;
  std::filesystem::remove_all(setup.directory, ignored);
  if (status >= 128) {
    std::signal(status - 128, SIG_DFL);
    std::raise(status - 128);
  }
  return status;
}
