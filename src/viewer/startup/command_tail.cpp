#include "viewer/startup/command_tail.h"

#include "viewer/startup/settings.h"

namespace tessary::viewer {

std::string CommandTailFrom(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments) {
    if (!tail.empty() && !argument.starts_with('/')) tail += ' ';
    tail += argument;
  }
  return tail;
}

ViewerArguments SplitViewerArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> tailWords;
  ViewerArguments read;
  bool documentNamed = false;
  bool pageNamed = false;
  for (const std::string& argument : arguments) {
    if (!argument.starts_with('/') && documentNamed && !pageNamed) {
      read.startPage = argument;
      pageNamed = true;
      continue;
    }
    if (!argument.starts_with('/')) documentNamed = true;
    tailWords.push_back(argument);
  }
  read.commandTail = CommandTailFrom(tailWords);
  return read;
}

bool IsStandardInputName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name == kStandardInputName;
}

bool TailNamesStandardInput(std::string_view tail) {
  std::string rest(tail);
  return IsStandardInputName(NextCommandWord(rest));
}

}  // namespace tessary::viewer
