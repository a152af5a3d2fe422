#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessary::tools {

enum class Tool { Viewer, Check, Dump, Html, WriteIndex, ListPages, Help, Version, UsageError };

// What the command line asks for. Options beginning with "--" come first; the
// viewer gets every argument as it stands when the first is not such an option,
// and the arguments after a lone "--" otherwise (so a document whose name begins
// with "--" can still be opened). --watch and --no-watch may come before the option
// (or before the viewer's arguments), and after --check.
struct ToolRequest {
  Tool tool = Tool::Viewer;
  // The tool's operands, or the viewer's arguments.
  std::vector<std::string> operands;
  // For a UsageError: what is wrong, one line.
  std::string error;
  // --watch (true) or --no-watch (false), before the option or just after --check;
  // none when neither was given. The viewer follows changes to its document unless
  // told not to; --check runs again after each change with --watch.
  std::optional<bool> watch;
};

ToolRequest ParseToolOptions(const std::vector<std::string>& arguments);

}  // namespace tessary::tools
