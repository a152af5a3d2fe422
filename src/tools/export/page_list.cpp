/*
 * Lists the page names that can be offered for completion, one a line. Records are read in index
 * order, and a name passes only if it is not empty, can be typed and has not been seen before.
 */
#include "tools/export/page_list.h"

#include <set>

#include "text/utf8_text.h"

namespace tessary::tools {

namespace {

bool IsPrintableAscii(char byte) {
  return byte >= 0x20 && byte < 0x7F;
}

// ASCII is tested before the encoding, so plain names pass in either one. An empty name returns
// true, which is why the caller tests for it separately.
bool CanBeTyped(text::TextEncoding encoding, std::string_view name) {
  while (!name.empty()) {
    if (IsPrintableAscii(name.front())) {
      name.remove_prefix(1);
      continue;
    }
    if (encoding != text::TextEncoding::Utf8) return false;
    const text::DecodedCharacter decoded = text::DecodeCharacter(name);
    // A character that would be shown as a different one is refused, since the printed name would
    // not match its bytes.
    if (!decoded.valid || text::ShownCharacter(decoded.character) != decoded.character) {
      return false;
    }
    name.remove_prefix(decoded.length);
  }
  return true;
}

}  // namespace

std::vector<std::string> CompletablePageNames(ToolViewer& viewer) {
  std::vector<std::string> names;
  std::set<std::string, std::less<>> seen;
  for (std::uint32_t n = 0; n < viewer.PageCount(); ++n) {
    const document::PageRecord record = viewer.Page(n);
    const std::string_view name = record.name.View();
    if (name.empty() || !CanBeTyped(viewer.state.documentEncoding, name)) continue;
    // insert reports true only the first time. The comparison is by exact bytes, so "Index" and
    // "INDEX" are both listed.
    if (seen.insert(std::string(name)).second) names.emplace_back(name);
  }
  return names;
}

int RunListPages(const ToolContext& context, std::string_view name, std::ostream& out,
                 std::ostream& err) {
  ToolViewer viewer(context, 25);
  if (const std::optional<int> status = LoadPagesOrSay(viewer, name, err)) return *status;
  for (const std::string& page : CompletablePageNames(viewer)) out << page << '\n';
  return 0;
}

}  // namespace tessary::tools
