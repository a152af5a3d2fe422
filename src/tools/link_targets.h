#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/page_lookup.h"
#include "platform/machine.h"
#include "viewer/launch_command.h"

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
  std::string found;  // the file the search finds, as tried; empty when none
  std::optional<viewer::LaunchCommand> command;  // none: nothing would start
};

ProgramLinkTarget ResolveProgramLink(platform::Machine& machine, std::string_view text);

}  // namespace tessary::tools
