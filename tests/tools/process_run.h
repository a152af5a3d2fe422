#pragma once

#include <string>
#include <vector>

namespace tessary::tools::testing {

struct ProcessResult {
  bool started = false;
  bool timedOut = false;
  int status = -1;  // the exit status; -1 when it ended by a signal
  std::string out;
  std::string err;
};

// Runs a program with an argument vector (argument 0 included), no standard input,
// and collects what it writes. A run that outlasts the timeout is killed, with its
// process group.
ProcessResult RunProcess(const std::vector<std::string>& arguments, int timeoutSeconds);

// The first executable of that name along PATH, or empty.
std::string FindOnPath(const std::string& name);

}  // namespace tessary::tools::testing
