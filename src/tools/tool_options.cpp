/*
 * Parses the command line in two steps. ParseToolOptions strips the leading --watch and
 * --no-watch, the last of which counts, and ParseAfterWatchOptions picks the tool by exact name
 * from a table and checks its operand count. The watch choice is then put on the finished request,
 * or refused for a tool that cannot use it. Mistakes come back as a UsageError request with its
 * message, not as an exception.
 */
#include "tools/tool_options.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace tessary::tools {

namespace {

struct ToolOption {
  std::string_view name;
  Tool tool;
  std::size_t fewest;  // operands
  std::size_t most;
  std::string_view operands;  // as the usage names them
};

// For --check the upper limit is the largest size_t, so its count is never too high. An empty
// operand text selects the "takes no operand" message.
constexpr ToolOption kOptions[] = {
    {"--check", Tool::Check, 1, static_cast<std::size_t>(-1), "DOC..."},
    {"--dump", Tool::Dump, 1, 2, "DOC [PAGE]"},
    {"--html", Tool::Html, 2, 2, "DOC DIR"},
    // The build's step that prepares the installed guide's index; not in --help.
    {"--write-index", Tool::WriteIndex, 2, 2, "DOC NDX"},
    // What the shell's completion asks for the page names of a document; not in --help.
    {"--list-pages", Tool::ListPages, 1, 1, "DOC"},
    {"--help", Tool::Help, 0, 0, ""},
    {"--version", Tool::Version, 0, 0, ""},
};

constexpr std::string_view kShortHelp = "-h";

bool IsOption(std::string_view argument) {
  return argument.starts_with("--");
}

ToolRequest UsageError(std::string error) {
  return ToolRequest{Tool::UsageError, {}, std::move(error), std::nullopt};
}

constexpr std::string_view kWatch = "--watch";
constexpr std::string_view kNoWatch = "--no-watch";

// --watch or --no-watch: what it asks for; none for any other argument.
std::optional<bool> WatchOption(std::string_view argument) {
  if (argument == kWatch) return true;
  if (argument == kNoWatch) return false;
  return std::nullopt;
}

// The request after the leading --watch and --no-watch.
ToolRequest ParseAfterWatchOptions(const std::vector<std::string>& arguments) {
  // "-h" is --help, as nearly every program takes it; "--" before it names a document.
  if (!arguments.empty() && arguments.front() == kShortHelp) {
    // Recurses once at most, since the copy no longer begins with "-h". Messages then name the
    // long form: "-h x" reports that --help takes no operand.
    std::vector<std::string> spelledOut = arguments;
    spelledOut.front() = "--help";
    return ParseAfterWatchOptions(spelledOut);
  }
  if (arguments.empty() || !IsOption(arguments.front())) {
    return ToolRequest{Tool::Viewer, arguments, {}, std::nullopt};
  }
  const std::string& option = arguments.front();
  if (option == "--") {
    return ToolRequest{Tool::Viewer, {arguments.begin() + 1, arguments.end()}, {}, std::nullopt};
  }
  for (const ToolOption& known : kOptions) {
    if (option != known.name) continue;
    ToolRequest request{known.tool, {}, {}, std::nullopt};
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
      const std::string& argument = arguments[i];
      if (!optionsEnded && argument == "--") {
        optionsEnded = true;
      } else if (const std::optional<bool> watch = WatchOption(argument);
                 !optionsEnded && watch && known.tool == Tool::Check && request.operands.empty()) {
        // Only before the first operand: "--check --watch a" sets the choice, while "--check a
        // --watch" drops to the next branch and is refused. After "--" every argument is an
        // operand, even a second "--".
        request.watch = watch;
      } else if (!optionsEnded && IsOption(argument)) {
        std::string error = '"' + argument;
        error += "\" cannot follow " + option;
        error += " (only one option at a time; \"--\" ends the options)";
        return UsageError(std::move(error));
      } else {
        request.operands.push_back(argument);
      }
    }
    const std::size_t count = request.operands.size();
    // "--dump a b c" has three operands where two are the most, and gets "usage: tessary --dump
    // DOC [PAGE]".
    if (count < known.fewest || count > known.most) {
      return UsageError(known.operands.empty()
                            ? option + " takes no operand"
                            : "usage: tessary " + option + ' ' + std::string(known.operands));
    }
    return request;
  }
  return UsageError("unknown option \"" + option + "\"");
}

}  // namespace

ToolRequest ParseToolOptions(const std::vector<std::string>& arguments) {
  std::size_t first = 0;
  std::optional<bool> watch;
  while (first < arguments.size()) {
    const std::optional<bool> asked = WatchOption(arguments[first]);
    if (!asked) break;
    watch = asked;
    ++first;
  }
  ToolRequest request = ParseAfterWatchOptions(
      {arguments.begin() + static_cast<std::ptrdiff_t>(first), arguments.end()});
  // An error found while parsing keeps its own message rather than being replaced by the one about
  // watching.
  if (!watch || request.tool == Tool::UsageError) return request;
  if (request.tool != Tool::Viewer && request.tool != Tool::Check) {
    return UsageError(std::string(*watch ? kWatch : kNoWatch) +
                      " goes with the viewer or --check only");
  }
  // A choice made before the option replaces one given after --check.
  request.watch = watch;
  return request;
}

}  // namespace tessary::tools
