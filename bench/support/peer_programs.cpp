/*
 * Finds and runs other programs and reads what the kernel tells about a process. RunToExit times a
 * whole run from fork to exit. The functions that take a pid read files under /proc, so they need
 * the process to be there still, and give nullopt when the figure cannot be had. SpreadOf
 * condenses samples gathered elsewhere.
 */
#include "peer_programs.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tessary::bench {

std::optional<std::string> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string directories = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t at = 0;
  // The end position is let in so that the last directory is handled like the others. In
  // "/usr/bin:/bin", 13 characters long, the parts run from 0 to 8 and from 9 to 13; `at` then
  // becomes 14 and the loop ends.
  while (at <= directories.size()) {
    const std::size_t end = std::min(directories.find(':', at), directories.size());
    std::string candidate = directories.substr(at, end - at);
    at = end + 1;
    if (candidate.empty()) continue;
    candidate += "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// `argv[0]` must be a path, such as FindProgram returns, since execv does not search PATH.
// `mostStatus` is the highest exit status that still counts as success: 1 suits grep, which exits
// with 1 when nothing matches.
std::optional<double> RunToExit(const std::vector<std::string>& argv, Output output, int mostStatus,
                                const std::vector<std::string>& variables) {
  // Made before the fork: the child only hands them on.
  std::vector<std::string> names;
  std::vector<std::string> values;
  names.reserve(variables.size());
  values.reserve(variables.size());
  for (const std::string& variable : variables) {
    // Split at the first '=', so a value may hold more of them: "A=b=c" sets A to "b=c". Without
    // one, the variable is set to an empty value.
    const std::size_t equals = variable.find('=');
    names.push_back(variable.substr(0, equals));
    values.push_back(equals == std::string::npos ? std::string() : variable.substr(equals + 1));
  }
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  int pipe[2] = {-1, -1};
  // Close-on-exec shuts the child's two original ends at the exec. The copy that dup2 makes as its
  // standard output does not carry the flag and stays open.
  if (output == Output::Pipe && ::pipe2(pipe, O_CLOEXEC) != 0) return std::nullopt;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(output == Output::Pipe ? pipe[1] : null, 1);
    ::dup2(null, 2);
    // These change only the child's environment. If the exec then fails, the child leaves with
    // 127, which a lower `mostStatus` turns into nullopt.
    for (std::size_t n = 0; n < names.size(); ++n) ::setenv(names[n].c_str(), values[n].c_str(), 1);
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  // The parent's write end must be closed first, or the read would never see the end of the data.
  // Reading until then also keeps the program from blocking on a full pipe.
  if (output == Output::Pipe) {
    ::close(pipe[1]);
    char buffer[4096];
    while (::read(pipe[0], buffer, sizeof buffer) > 0) {
    }
    ::close(pipe[0]);
  }
  int status = 0;
  // A wait broken off by a signal is taken up again.
  while (::waitpid(pid, &status, 0) < 0) {
  }
  const double milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // A program killed by a signal gives no figure either.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > mostStatus) return std::nullopt;
  return milliseconds;
}

std::optional<double> CpuSeconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long nanoseconds = 0;
  // The first number is the time spent on the CPU in nanoseconds, much finer than the clock ticks
  // in stat, which serve as the fallback.
  if (schedstat >> nanoseconds) return static_cast<double>(nanoseconds) / 1e9;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may itself hold spaces or ')', so fields can be
  // counted only from the last one.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  // After the command: state (field 3) ... utime (14), stime (15).
  std::size_t at = close + 2;
  // `at` starts on the state, past the ") ". Each of the eleven rounds moves it to the start of
  // the next field, from 3 to 14.
  for (int field = 3; field < 14 && at != std::string::npos; ++field) at = text.find(' ', at) + 1;
  unsigned long long user = 0, system = 0;
  if (std::sscanf(text.c_str() + at, "%llu %llu", &user, &system) != 2) return std::nullopt;
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::optional<std::uint64_t> PeakResidentBytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string name;
  while (status >> name) {
    if (name == "VmHWM:") {
      std::uint64_t kilobytes = 0;
      if (status >> kilobytes) return kilobytes * 1024;
      return std::nullopt;
    }
    // Drops the rest of the line, so that the next word read is again a name at the start of a
    // line.
    std::getline(status, name);
  }
  return std::nullopt;
}

std::optional<pid_t> ChildRunning(pid_t parent, const std::string& program) {
  std::error_code error;
  // The exe links under /proc hold resolved paths, so a program reached through a symbolic link
  // must be resolved too before the two can be equal.
  const std::filesystem::path wanted = std::filesystem::canonical(program, error);
  if (error) return std::nullopt;
  const std::string task = "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent);
  std::ifstream children(task + "/children");
  long child = 0;
  while (children >> child) {
    const std::filesystem::path exe =
        std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", error);
    // A child that has ended, or that has not yet exec'd the program, does not match and is passed
    // over.
    if (!error && exe == wanted) return static_cast<pid_t>(child);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> BytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  std::uint64_t value = 0;
  while (io >> name >> value) {
    // Counts the bytes that read calls returned, including those served from the page cache, so it
    // can exceed what came from the disk.
    if (name == "rchar:") return value;
  }
  return std::nullopt;
}

Spread SpreadOf(std::vector<double> samples) {
  Spread spread;
  if (samples.empty()) return spread;
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  spread.median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  // The nearest rank, without interpolation: 150 samples give 148.5, rounded up to 149, the second
  // largest. With 15 samples the rank is 15, so the largest one stands for the 99th percentile.
  const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n)));
  spread.percentile99 = samples[std::max<std::size_t>(rank, 1) - 1];
  return spread;
}

}  // namespace tessary::bench
