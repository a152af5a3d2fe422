#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "text/terminal_text.h"
#include "tools/tool_viewer.h"

namespace tessary::tools {

// The screens of a page as the viewer lays them out at 25 rows, in UTF-8: each row
// of the text window with its trailing blanks dropped, every link marked by its
// number in brackets before its first character, "--- screen i of n ---" before
// each screen of a page of several, and then "Links:" with one line a link:
// "[n] page "NAME"", "[n] program "NAME"", "[n] next screen" or "[n] previous
// screen", each followed by where it leads in parentheses.
//
// The page is the one a link with the text `heading` leads to (the home page when
// none is given). The paths and command words of program links are written for
// the sink the text goes to (escaped for a terminal). Precondition: the document
// has a page.
std::string DumpPage(ToolViewer& viewer, std::uint32_t record, PageName heading,
                     text::MessageSink sink = text::MessageSink::File);

// --dump: returns 0; 1 when the document has no page or no page of that name can
// be shown; 2 when it cannot be read.
int RunDump(const ToolContext& context, std::string_view name,
            const std::optional<std::string>& page, std::ostream& out, std::ostream& err);

}  // namespace tessary::tools
