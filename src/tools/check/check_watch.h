#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/offscreen_machine.h"

namespace tessary::tools {

// What --check --watch waits on between two runs: given the files the run read,
// it returns once one of them changed (true) or when the watching is to end
// (false, as on Ctrl-C). `err` takes a line for a file whose changes cannot be
// followed.
using ChangeWait = std::function<bool(const std::vector<std::string>& files, std::ostream& err)>;

// --check --watch: RunCheck, then again after every change, its messages printed
// anew under a line that says so (on a terminal the screen is cleared first), until
// the wait ends it; the status is then 0, or 2 when no change can be followed.
int RunCheckWatching(const ToolContext& context, const std::vector<std::string>& names,
                     std::ostream& out, std::ostream& err, const ChangeWait& wait);

// RunCheckWatching as the program runs it: between runs it waits on the kernel's
// file notifications for every file, a change counting once it has settled
// (platform::FileWatch). Ctrl-C (SIGINT) is held off from the start and ends the
// next wait, so that the check ends with status 0 and no run is cut short.
int RunCheckUntilInterrupted(const ToolContext& context, const std::vector<std::string>& names,
                             std::ostream& out, std::ostream& err);

// The line printed before each run after the first.
inline constexpr std::string_view kCheckedAgainLine = "-- changed: checked again --";

}  // namespace tessary::tools
