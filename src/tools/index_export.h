#pragma once

#include <ostream>
#include <string>

#include "tools/offscreen_machine.h"

namespace tessary::tools {

// Writes the page index of a document, byte for byte as the viewer builds it, into
// indexFile: the build prepares the installed guide's index this way, so that the
// guide opens at once where the viewer cannot write. The file appears whole or not
// at all (written beside itself under another name, then renamed). Returns the exit
// status: 0, or 2 with a line on err when the document cannot be read or the index
// not written.
int RunWriteIndex(const ToolContext& context, const std::string& document,
                  const std::string& indexFile, std::ostream& err);

}  // namespace tessary::tools
