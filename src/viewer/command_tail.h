#pragma once

#include <string>
#include <vector>

namespace tessary::viewer {

// The command tail the viewer reads, made from the program's arguments: they are
// joined by single blanks, except that an argument beginning with "/" follows the
// one before it directly. So `tessary guide /n1f /l1e` reads as the tail
// "guide/n1f/l1e", where every switch is valid, while blanks inside one (quoted)
// argument stay as typed and still spoil a switch value.
std::string CommandTailFrom(const std::vector<std::string>& arguments);

}  // namespace tessary::viewer
