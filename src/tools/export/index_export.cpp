#include "tools/export/index_export.h"

#include <cstdint>
#include <vector>

#include "document/new_index_file.h"
#include "document/page_record.h"
#include "text/terminal_text.h"
#include "tools/tool_viewer.h"

namespace tessary::tools {

int RunWriteIndex(const ToolContext& context, const std::string& document,
                  const std::string& indexFile, std::ostream& err) {
  ToolViewer viewer(context, 25);
  std::string reason;
  if (!viewer.Load(document, reason)) {
    err << "tessary: cannot read " << text::OutsideText(err, viewer.FileName()) << ": " << reason
        << '\n';
    return 2;
  }
  std::vector<std::uint8_t> records;
  for (std::uint32_t n = 0; n < viewer.PageCount(); ++n) {
    const document::PackedPageRecord packed = document::PackPageRecord(viewer.Page(n));
    records.insert(records.end(), packed.begin(), packed.end());
  }
  // Written as the viewer writes its own: a new file of its own name, never through
  // a link, renamed over the old index once whole.
  document::NewIndexFile file(viewer.machine.Files(), indexFile);
  file.Write(records);
  if (!file.Commit(viewer.state.DocumentFile.Times())) {
    err << "tessary: cannot write " << text::OutsideText(err, indexFile) << '\n';
    return 2;
  }
  return 0;
}

}  // namespace tessary::tools
