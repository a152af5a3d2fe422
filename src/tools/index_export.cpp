#include "tools/index_export.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "document/page_record.h"
#include "platform/dos_files.h"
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
  // The viewer trusts an index only when written strictly after the document last
  // changed, and a file system stamps from a coarse clock: a guide copied into place
  // just before would carry the same time. The index is stamped past it.
  const std::optional<platform::DosFiles::Times>& times = viewer.state.DocumentFile.Times();
  if (written && times) {
    platform::DosFiles& files = viewer.machine.Files();
    const std::optional<platform::DosFiles::Handle> handle = files.Open(
        partial.string(), platform::DosFiles::Access::Read, platform::DosFiles::Match::Exact);
    written = handle && files.StampAfter(*handle, *times);
    if (handle) files.Close(*handle);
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
