#include "viewer/command_tail.h"

namespace tessary::viewer {

std::string CommandTailFrom(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments) {
    if (!tail.empty() && !argument.starts_with('/')) tail += ' ';
    tail += argument;
  }
  return tail;
}

}  // namespace tessary::viewer
