/*
 * Loads a document into the viewer's state on an off-screen machine, so that tools can lay out its
 * pages. Load settles the file name, opens the file, collects the page records in memory, loads
 * them as the index and selects the first as home and current page; each step uses what the one
 * before left in the state. LoadPagesOrSay wraps this for the tools and turns a failed load or a
 * document without pages into a message and an exit status.
 */
#include "tools/tool_viewer.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "document/document_encoding.h"
#include "document/page_index.h"
#include "text/terminal_text.h"
#include "viewer/render/screen_layout.h"
#include "viewer/render/viewer_screen.h"
#include "viewer/startup/document_name.h"
#include "viewer/startup/whole_file_page.h"

namespace tessary::tools {

namespace {

// The chunks' bytes in file order.
std::string ContentsOf(const document::MemoryFile& file) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(file.Size()));
  for (std::size_t n = 0; n < file.ChunkCount(); ++n) {
    const document::MemoryChunk& chunk = file.Chunk(n);
    bytes.append(reinterpret_cast<const char*>(chunk.data.get()), chunk.size);
  }
  return bytes;
}

// True for whatever stat can reach, directories and devices included. It follows symbolic links,
// so a link whose target is gone counts as missing.
bool Exists(const platform::DosFiles& files, const std::string& name) {
  struct stat info {};
  return ::stat(files.Resolve(name).c_str(), &info) == 0;
}

// The directory test comes first, so that a directory is named as such whatever error the load
// gave.
std::string ReasonNotRead(platform::DosFiles& files, const std::string& name,
                          document::LoadError error) {
  if (files.IsDirectory(name)) return "it is a directory";
  return std::string(document::DescribeLoadError(error));
}

}  // namespace

// The class declares machine before state, so the machine is already constructed when state's
// initializer takes it; the two members must keep that order.
ToolViewer::ToolViewer(const ToolContext& context, int rows) : machine(context, rows) {
  state.ScreenRows = static_cast<std::uint8_t>(rows);
  state.BottomLinkRow = static_cast<std::uint8_t>(viewer::LayoutForRows(rows).bottomLinkRow);
}

bool ToolViewer::Load(std::string_view name, std::string& reason) {
  platform::DosFiles& files = machine.Files();
  fileName_ = std::string(name);
  // The name as the viewer completes it, when the name itself is nothing: a FIFO or
  // a device there is then reported as what it is, not as missing.
  if (!Exists(files, fileName_)) {
    // "guide" becomes "guide.tsy" only if that file exists. When neither does, fileName_ stays as
    // typed, and the message names what the user wrote.
    const std::string viewerName = viewer::DocumentBaseName(files, name) + ".tsy";
    if (Exists(files, viewerName)) fileName_ = viewerName;
  }
  const document::LoadOutcome outcome =
      document::OpenDocument(state.machine, fileName_, state.DocumentFile, state.documentEncoding);
  if (!outcome) {
    reason = ReasonNotRead(files, fileName_, outcome.error);
    return false;
  }
  bytes_ = ContentsOf(state.DocumentFile);
  std::vector<std::uint8_t> records = document::CollectPageRecords(state.DocumentFile);
  // Without any page line the whole document is one page, as the viewer shows it:
  // named after a document without its ".tsy", after any other file as it is named.
  if (records.empty() && !viewer::HasPageLine(state.DocumentFile)) {
    constexpr std::string_view kExtension = ".tsy";
    const std::string_view file = fileName_;
    // "guide.tsy" gives the page name "guide" and "notes.txt" stays whole. The length test keeps a
    // file called just ".tsy" from ending up with an empty name.
    const bool document = file.size() > kExtension.size() && file.ends_with(kExtension);
    records = viewer::WholeFilePageRecords(
        state.DocumentFile, document ? file.substr(0, file.size() - kExtension.size()) : file);
  }
  // The records have to be in IndexFile before Pages.Build reads them from there.
  state.IndexFile.Load(state.machine, records, document::kPageRecordSize);
  state.Pages.Build(state.IndexFile);
  state.documentPath = viewer::WithoutExtension(fileName_);
  state.DocumentName.Assign(state.documentPath);
  viewer::DrawViewerScreen(state);
  if (PageCount() > 0) {
    state.CurrentPage = Page(0);
    state.HomePageName = state.CurrentPage.name;
    state.CurrentPageName = state.HomePageName;
  }
  return true;
}

std::uint32_t ToolViewer::PageCount() const {
  // A negative record count is raised to 0 before the cast, which would turn -1 into 4294967295
  // pages.
  return static_cast<std::uint32_t>(std::max(state.IndexFile.RecordCount(), 0));
}

document::PageRecord ToolViewer::Page(std::uint32_t n) const {
  return document::ReadPageRecord(state.IndexFile, n);
}

// An empty result means the pages are ready and the tool can go on; a value is the status to end
// with.
std::optional<int> LoadPagesOrSay(ToolViewer& viewer, std::string_view name, std::ostream& err) {
  std::string reason;
  if (!viewer.Load(name, reason)) {
    // FileName() is usable after a failed load too, because Load sets it before its first step
    // that can fail.
    err << "tessary: cannot read " << text::OutsideText(err, viewer.FileName()) << ": " << reason
        << '\n';
    return 2;
  }
  if (viewer.PageCount() == 0) {
    err << "tessary: " << text::OutsideText(err, viewer.FileName())
        << ": the document has no page\n";
    return 1;
  }
  return std::nullopt;
}

}  // namespace tessary::tools
