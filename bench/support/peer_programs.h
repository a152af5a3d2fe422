#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessary::bench {

// The program's path on PATH, or nullopt when it is not installed.
std::optional<std::string> FindProgram(const std::string& name);

// Where a program's standard output goes.
enum class Output { Null, Pipe };

// Runs the program (argv[0] a path) with input from /dev/null and its output to
// /dev/null or to a pipe that is read and dropped (GNU grep stops at its first
// match when its output is /dev/null), and returns the milliseconds from the start
// to its end; nullopt when it did not start or ended with a code above
// `mostStatus` (grep ends with 1 when it found nothing). `variables` ("NAME=value")
// are set in its environment.
std::optional<double> RunToExit(const std::vector<std::string>& argv, Output output,
                                int mostStatus = 0, const std::vector<std::string>& variables = {});

// The CPU time a process has used so far, in seconds: from the scheduler's
// nanosecond count where there is one, else from the tick counts of /proc/PID/stat.
std::optional<double> CpuSeconds(pid_t pid);

// The most memory the process has had resident so far (VmHWM), in bytes.
std::optional<std::uint64_t> PeakResidentBytes(pid_t pid);

// A child of the process that runs the program at that path (a pipeline's last
// command under sh), or nullopt when there is none.
std::optional<pid_t> ChildRunning(pid_t parent, const std::string& program);

// The bytes the process has read so far, through any descriptor (rchar of
// /proc/PID/io).
std::optional<std::uint64_t> BytesRead(pid_t pid);

// The median and the 99th percentile (the value that 99% of the samples do not
// exceed) of some samples.
struct Spread {
  double median = 0;
  double percentile99 = 0;
};
Spread SpreadOf(std::vector<double> samples);

// How long some work takes in this process, in milliseconds.
template <typename Work>
double MillisecondsOf(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace tessary::bench
