#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "document/page_record.h"
#include "tools/offscreen_machine.h"
#include "viewer/viewer_state.h"

namespace tessary::tools {

// The viewer's state on an off-screen machine of 25, 43 or 50 rows, with a
// document loaded as the viewer loads it: the file in its memory file, the page
// index collected in memory (the tools never write an index) and loaded as the
// index file, the frame drawn and the text window set.
class ToolViewer {
 public:
  ToolViewer(const ToolContext& context, int rows);
  ToolViewer(const ToolViewer&) = delete;
  ToolViewer& operator=(const ToolViewer&) = delete;

  // Loads the named document. The name is the file itself when one has that name,
  // otherwise what the viewer makes of it: cut at the last "." of its last
  // component, with ".tsy" added. False when it cannot be read; reason then says
  // why, in a few words.
  bool Load(std::string_view name, std::string& reason);

  // The file that was read.
  const std::string& FileName() const { return fileName_; }
  // The document's bytes as loaded.
  const std::string& Bytes() const { return bytes_; }

  std::uint32_t PageCount() const;
  // Index record n; precondition n < PageCount().
  document::PageRecord Page(std::uint32_t n) const;

  OffscreenMachine machine;
  viewer::ViewerState state{machine};

 private:
  std::string fileName_;
  std::string bytes_;
};

// Loads the named document for a tool that shows its pages. When it cannot be read
// or has no page, says so on err and returns the exit status: 2 and 1.
std::optional<int> LoadPagesOrSay(ToolViewer& viewer, std::string_view name, std::ostream& err);

}  // namespace tessary::tools
