/*
 * RunMeasured forks, runs a program with its standard streams on the null device, and reads time,
 * peak memory and exit code once the child has been reaped. WriteChainDocument produces a document
 * of linked pages, streamed page by page so that its size never has to fit in memory.
 */
#include "check_speed.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

namespace tessary::bench {

std::optional<MeasuredRun> RunMeasured(const std::vector<std::string>& argv,
                                       const std::string& directory) {
  // execv wants a null-terminated array of char*. The pointers borrow the strings of argv, which
  // outlive the call.
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // The directory is changed before execv, so a relative argv[0] is resolved from there. 127
    // reports either step failing.
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return std::nullopt;
  MeasuredRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakBytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // A program that itself exits with 127 also counts as not started.
  if (run.status == 127) return std::nullopt;
  return run;
}

bool WriteChainDocument(const std::string& path, std::uint32_t pages) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::uint32_t n = 1; n <= pages; ++n) {
    // With 3 pages the links run 1 to 2, 2 to 3 and 3 back to 1.
    out << "@Topic " << n << "\r\nNext <Topic " << (n < pages ? n + 1 : 1) << ">.";
    if (n % 1000 == 0) out << " Run |clock|.";
    out << "\r\n";
  }
  out << '\x1a';
  // Closing flushes the buffer, so a write that fails only then still shows in the returned state.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace tessary::bench
