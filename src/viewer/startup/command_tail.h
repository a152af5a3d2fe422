#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessary::viewer {

// The command tail the viewer reads, made from the program's arguments: they are
// joined by single blanks, except that an argument beginning with "/" follows the
// one before it directly. So `tessary guide /n1f /l1e` reads as the tail
// "guide/n1f/l1e", where every switch is valid, while blanks inside one (quoted)
// argument stay as typed and still spoil a switch value.
std::string CommandTailFrom(const std::vector<std::string>& arguments);

// The viewer's arguments read: the first one that does not begin with "/" names
// the document and the next such one the page to start at. The document's name
// and then the others in their order make the command tail as CommandTailFrom
// makes it, so switches may stand anywhere, and one argument "MANUAL /N70 /S07"
// is a tail of its own as before.
struct ViewerArguments {
  std::string commandTail;
  std::string startPage;  // empty: the home page
};
ViewerArguments SplitViewerArguments(const std::vector<std::string>& arguments);

// The document name that stands for the program's standard input: `tessary -`
// reads the document from a pipe. A document file named "-.tsy" is opened as "./-".
inline constexpr std::string_view kStandardInputName = "-";

// True when a document name, trailing blanks aside, is that name.
bool IsStandardInputName(std::string_view name);
// True when the first word of a command tail (up to a "/") is that name, so that
// `tessary - /43` reads standard input too.
bool TailNamesStandardInput(std::string_view tail);

}  // namespace tessary::viewer
