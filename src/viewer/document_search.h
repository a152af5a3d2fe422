#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace tessary::viewer {

// The variable that lists the directories of the document path, ":"-separated.
inline constexpr std::string_view kDocumentPathVariable = "TESSARYPATH";

// Where a document named without a directory is looked for when the current
// directory has none, in order: the non-empty entries of TESSARYPATH, then the
// guide directory of the installation the program runs from (the program's
// directory, up one, then share/tessary), when the machine knows its own file.
std::vector<std::string> DocumentDirectories(platform::Machine& machine);

// The path to open the document basePath (a name without its extension) by.
// A name that holds a "/", the empty name and a name whose ".tsy" file is in the
// current directory stand as they are; otherwise the first directory above that
// holds the ".tsy" file gives "directory/basePath". When none does the name stays
// as it is, so that the message about the missing document names what was typed.
std::string FindDocument(platform::Machine& machine, std::string_view basePath);

}  // namespace tessary::viewer
