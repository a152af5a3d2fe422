#pragma once

#include <string>
#include <vector>

namespace tessary::tools {

enum class Tool { Viewer, Check, Dump, Html, WriteIndex, ListPages, Help, Version, UsageError };

// What the command line asks for. Options beginning with "--" come first; the
// viewer gets every argument as it stands when the first is not such an option,
// and the arguments after a lone "--" otherwise (so a document whose name begins
// with "--" can still be opened).
struct ToolRequest {
  Tool tool = Tool::Viewer;
  // The tool's operands, or the viewer's arguments.
  std::vector<std::string> operands;
  // For a UsageError: what is wrong, one line.
  std::string error;
};

ToolRequest ParseToolOptions(const std::vector<std::string>& arguments);

}  // namespace tessary::tools
