#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tool_viewer.h"

namespace tessary::tools {

// The page names of a loaded document as a shell completion offers them: each
// name once, in the order of the document, as the bytes a link or --dump takes.
// A name that could not be typed as it stands, or that would act on a terminal if
// printed (a control character, bytes that are no UTF-8 in a UTF-8 document, any
// byte beyond ASCII in a code page 437 one) is left out, as is the empty name.
std::vector<std::string> CompletablePageNames(ToolViewer& viewer);

// --list-pages: the names above, one a line. Like the other tools it reads the
// document only and never writes an index. Returns 0; 1 when the document has no
// page; 2 when it cannot be read.
int RunListPages(const ToolContext& context, std::string_view name, std::ostream& out,
                 std::ostream& err);

}  // namespace tessary::tools
