#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/page_lookup.h"
#include "platform/machine.h"
#include "viewer/launch/launch_command.h"

namespace tessary::tools {

// Where a page link leads, by the viewer's lookup.
struct PageLinkTarget {
  // The record the lookup finds; none means the link leads to the home page.
  std::optional<std::uint32_t> record;
};

// text is the link's text as the link table keeps it (cut to 40 characters).
PageLinkTarget ResolvePageLink(const document::PageLookup& pages, std::string_view text);

// What a program link would start, by the viewer's program search from the
// machine's current directory and along its PATH.
struct ProgramLinkTarget {
  // The text holds a NUL byte, which no file name can: nothing is looked up and
  // nothing would start.
  bool holdsNul = false;
  std::string found;  // the file the search finds, as tried; empty when none
  std::optional<viewer::LaunchCommand> command;  // none: nothing would start
  // What the search found before (or instead of) it but would not run, in the
  // order met; for a batch file also what the interpreter's search passed over.
  std::vector<viewer::PassedOver> passedOver;
};

ProgramLinkTarget ResolveProgramLink(platform::Machine& machine, std::string_view text);

// A passed-over file for a message: its path in double quotes, as the screen would
// show its characters (no byte of it reaches the output as a control), a colon and
// the reason, e.g. "/tmp/DATE.BAT": owned by another user.
std::string DescribePassedOver(const viewer::PassedOver& passed);

}  // namespace tessary::tools
