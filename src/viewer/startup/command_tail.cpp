/*
 * Turns the program's arguments into one command tail, the document's name first and a start page
 * split off, and tells whether a name or tail means standard input.
 */
#include "viewer/startup/command_tail.h"

#include "viewer/startup/settings.h"

namespace tessary::viewer {

std::string CommandTailFrom(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments) {
    // Tests the tail, not the position: after an empty first argument the next still gets no
    // blank.
    if (!tail.empty() && !argument.starts_with('/')) tail += ' ';
    tail += argument;
  }
  return tail;
}

ViewerArguments SplitViewerArguments(const std::vector<std::string>& arguments) {
  // The document's name leads the tail, wherever it was given.
  std::vector<std::string> document;
  std::vector<std::string> others;
  ViewerArguments read;
  // A flag of its own, since an empty argument also counts as the page.
  bool pageNamed = false;
  for (const std::string& argument : arguments) {
    const bool isName = !argument.starts_with('/');
    if (isName && document.empty()) {
      document.push_back(argument);
    } else if (isName && !pageNamed) {
      read.startPage = argument;
      pageNamed = true;
    } else {
      others.push_back(argument);
    }
  }
  // From `/n1f guide intro /l1e` the tail becomes "guide/n1f/l1e", the page "intro".
  document.insert(document.end(), others.begin(), others.end());
  read.commandTail = CommandTailFrom(document);
  return read;
}

bool IsStandardInputName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // "- " matches here, " -" does not.
  return name == kStandardInputName;
}

bool TailNamesStandardInput(std::string_view tail) {
  std::string rest(tail);
  return IsStandardInputName(NextCommandWord(rest));
}

}  // namespace tessary::viewer
