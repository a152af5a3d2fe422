/*
 * Turns the program's arguments into one command line and tests whether its first word asks for
 * standard input.
 */
#include "viewer/command_tail.h"

#include "viewer/settings.h"

namespace tessary::viewer {

std::string CommandTailFrom(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments) {
    // Empty arguments at the front add no blank, as the tail is still empty; a later empty one
    // adds its blank.
    if (!tail.empty() && !argument.starts_with('/')) tail += ' ';
    tail += argument;
  }
  return tail;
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
