#pragma once

#include <span>
#include <string>
#include <vector>

namespace tessary::platform {

// Runs a program file with an argument vector (argv[0] first; an empty vector
// passes the program name alone) and this process's environment, and waits for
// it. The child starts with the default action for each of `defaultSignals` and no
// signal blocked. Meanwhile this process ignores SIGINT and SIGQUIT, as a shell
// does for a foreground job: a Ctrl-C typed to the child is the child's; and
// SIGTSTP stops this process too, so that Ctrl-Z stops the whole job.
// Returns the exit code, 128 + the signal when a signal ended the child, and -1
// when it could not be started.
int RunChild(const std::string& program, const std::vector<std::string>& arguments,
             std::span<const int> defaultSignals);

}  // namespace tessary::platform
