#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/page_record.h"
#include "text/short_string.h"
#include "tools/tool_viewer.h"

namespace tessary::tools {

// One line of a document as the viewer's reader delivers it, with what the raw
// bytes say about it.
struct DocumentLine {
  int number = 0;          // 1-based, counting the lines the reader delivers
  std::int32_t start = 0;  // document offset of its first byte
  // As read: at most 80 characters (bytes in a code page 437 document). It views
  // the document's bytes (or the outline's own copy), which outlive the outline's
  // use: an outline of a large document holds no copy of each line.
  std::string_view text;
  // A line is shorter than the document's 2 GiB.
  std::uint32_t rawLength = 0;  // characters before its line end, however many
  std::uint32_t rawBytes = 0;   // the bytes they take
  std::uint32_t rawCells = 0;   // the cells they take on one row
  // In a UTF-8 document, the 1-based column of its first ill-formed sequence.
  std::optional<std::uint32_t> invalidColumn;
  // The empty line that a final end-of-file mark forms.
  bool endOfFileLine = false;
};

// One page: its index record and where its lines are among the document's lines.
struct DocumentPage {
  std::uint32_t record = 0;
  document::PageRecord index;
  std::size_t pageLine = 0;   // the line that starts it
  std::size_t firstText = 0;  // its text lines are [firstText, endText)
  std::size_t endText = 0;
  // The one page of a document without page lines: all of its lines, no page line.
  bool wholeText = false;
};

struct DocumentOutline {
  // Views the loaded document's bytes: the outline is used while its ToolViewer lives.
  std::vector<DocumentLine> lines;
  // The text of a line that is not as it stands in the document's bytes.
  std::deque<std::string> ownTexts;
  std::vector<DocumentPage> pages;  // in record order
  // A page line that is the document's last line: it starts no page.
  std::optional<std::size_t> lastPageLine;
  // The first page line, where the preamble ends (none: no page line at all).
  std::optional<std::size_t> firstPageLine;
};

// Reads the loaded document line by line from its start (after a byte-order mark),
// as the index builder does, and lays the index records over the lines.
DocumentOutline OutlineDocument(ToolViewer& viewer);

}  // namespace tessary::tools
