/*
 * Tells whether a document has page lines and, for one without, makes an index of a single packed
 * record.
 */
#include "viewer/startup/whole_file_page.h"

#include "document/document_encoding.h"
#include "document/document_format.h"
#include "document/page_record.h"

namespace tessary::viewer {

bool HasPageLine(const document::MemoryFile& document) {
  document::LineCursor cursor(document, 0);
  TextLine line;
  while (!cursor.AtEnd()) {
    // A read that returns 0 ends the scan even where AtEnd was false, so the loop cannot spin on
    // it.
    if (cursor.ReadLine(line) == 0) break;
    if (document::IsPageLine(line.View())) return true;
  }
  return false;
}

std::vector<std::uint8_t> WholeFilePageRecords(const document::MemoryFile& document,
                                               std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of('/');
  document::PageRecord page;
  // Without a slash the whole name is taken; docs/notes.txt gives notes.txt.
  page.name = PageName(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
  // A byte-order mark is no text: the page starts after it.
  page.textOffset = document::FirstLineOffset(document);
  const document::PackedPageRecord packed = document::PackPageRecord(page);
  return {packed.begin(), packed.end()};
}

}  // namespace tessary::viewer
