#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tool_viewer.h"

namespace tessary::tools {

struct SiteFile {
  std::string name;  // a plain file name, never a path
  std::string content;
};

// The static site of a loaded document: one HTML page per index record (the home
// page as index.html), the stylesheet beside them. Each page shows its name as a
// heading, its text lines as the reader delivers them in a <pre>, page links as
// links to the page the viewer's lookup finds (the home page when it finds none),
// program links as code, and a link home on every page but the home page.
std::vector<SiteFile> BuildSite(ToolViewer& viewer);

// --html: writes the site into the directory, made when missing; files of the same
// names are replaced, each by a new file renamed into place (a link of that name
// is replaced, never written through). Returns 0; 1 when the document has no page; 2 when it cannot
// be read or a file cannot be written.
int RunHtml(const ToolContext& context, std::string_view name, std::string_view directory,
            std::ostream& err);

}  // namespace tessary::tools
