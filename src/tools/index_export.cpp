#include "tools/index_export.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "document/page_record.h"
#include "tools/tool_viewer.h"

namespace tessary::tools {

int RunWriteIndex(const ToolContext& context, const std::string& document,
                  const std::string& indexFile, std::ostream& err) {
  ToolViewer viewer(context, 25);
  std::string reason;
  if (!viewer.Load(document, reason)) {
    err << "tessary: cannot read " << viewer.FileName() << ": " << reason << '\n';
    return 2;
  }
  std::filesystem::path target(indexFile);
  if (target.is_relative() && !context.baseDirectory.empty()) {
    target = std::filesystem::path(context.baseDirectory) / target;
  }
  const std::filesystem::path partial = target.string() + ".new";
  bool written = false;
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    for (std::uint32_t n = 0; out && n < viewer.PageCount(); ++n) {
      const document::PackedPageRecord packed = document::PackPageRecord(viewer.Page(n));
      out.write(reinterpret_cast<const char*>(packed.data()),
                static_cast<std::streamsize>(packed.size()));
    }
    out.close();
    written = static_cast<bool>(out);
  }
  std::error_code failure;
  if (written) std::filesystem::rename(partial, target, failure);
  if (!written || failure) {
    std::filesystem::remove(partial, failure);
    err << "tessary: cannot write " << indexFile << '\n';
    return 2;
  }
  return 0;
}

}  // namespace tessary::tools
