#pragma once

#include <ostream>
#include <string_view>

#include "tools/offscreen_machine.h"
#include "tools/tool_options.h"

namespace tessary::tools {

// What --help prints.
extern const std::string_view kHelpText;

// Runs a request other than Tool::Viewer and returns the process's exit status.
// The tools write to out and err only; they never start the terminal.
int RunTool(const ToolRequest& request, const ToolContext& context, std::ostream& out,
            std::ostream& err);

}  // namespace tessary::tools
