/*
 * Reads a loaded document into a list of lines and fits the index records onto it. Each line keeps
 * the text the reader delivers beside measurements of its raw bytes, which go past the point where
 * the reader cuts. A map from start offset to line position then joins the two halves: the first
 * loop fills it, and the second uses it to find where each record's text begins.
 */
#include "tools/document_outline.h"

#include <unordered_map>

#include "document/document_encoding.h"
#include "document/document_format.h"
#include "document/line_end.h"
#include "shared/utf8_text.h"
#include "viewer/document_text.h"

namespace tessary::tools {

namespace {

// What the raw bytes of the line that starts at `start` say about it.
void ReadRawLine(std::string_view bytes, text::TextEncoding encoding, DocumentLine& line) {
  const auto start = static_cast<std::size_t>(line.start);
  std::size_t end = start;
  while (end < bytes.size() && !document::IsLineEnd(static_cast<std::uint8_t>(bytes[end]))) ++end;
  const std::size_t before = end - start;
  // An empty line has no last byte; 0 stands in so that the byte before the line is not read.
  const auto last = static_cast<std::uint8_t>(before > 0 ? bytes[end - 1] : 0);
  std::string_view raw = bytes.substr(start, static_cast<std::size_t>(document::LineTextLength(
                                                 static_cast<std::int64_t>(before), last)));
  line.rawLength = raw.size();
  line.rawBytes = raw.size();
  line.rawCells = viewer::CellCount(encoding, raw);
  // The size test comes first and guarantees that bytes[end] exists. The mark counts only as the
  // document's very last byte with nothing before it on its line.
  line.endOfFileLine = before == 0 && end + 1 == bytes.size() &&
                       static_cast<std::uint8_t>(bytes[end]) == document::kEndOfFileMark;
  // In code page 437 a byte is a character, so the counts above stand and invalidColumn stays
  // empty.
  if (encoding != text::TextEncoding::Utf8) return;
  line.rawLength = 0;
  while (!raw.empty()) {
    const text::DecodedCharacter decoded = text::DecodeCharacter(raw);
    ++line.rawLength;
    // rawLength already includes this character, which makes the column 1-based: a bad byte after
    // one letter gives 2.
    if (!decoded.valid && !line.invalidColumn) line.invalidColumn = line.rawLength;
    raw.remove_prefix(decoded.length);
  }
}

}  // namespace

DocumentOutline OutlineDocument(ToolViewer& viewer) {
  DocumentOutline outline;
  document::MemoryFile& file = viewer.state.DocumentFile;
  const std::string_view bytes = viewer.Bytes();
  std::unordered_map<std::int32_t, std::size_t> lineAt;
  const text::TextEncoding encoding = viewer.state.documentEncoding;
  TextLine asRead;
  document::LineCursor cursor(file, document::FirstLineOffset(file));
  while (!cursor.AtEnd()) {
    DocumentLine line;
    line.number = static_cast<int>(outline.lines.size()) + 1;
    line.start = cursor.Position();
    // This call also moves the cursor on, so it is needed for UTF-8 lines too, where its text is
    // not used.
    cursor.ReadLine(asRead);
    if (encoding == text::TextEncoding::Utf8) {
      document::ReadUtf8Line(file, line.start, line.text);
    } else {
      line.text = asRead.View();
    }
    ReadRawLine(bytes, encoding, line);
    lineAt.emplace(line.start, outline.lines.size());
    if (!outline.firstPageLine && document::IsPageLine(line.text)) {
      outline.firstPageLine = outline.lines.size();
    }
    outline.lines.push_back(line);
  }
  // A page line read last leaves the reader at the end: no record starts after it.
  if (!outline.lines.empty() && document::IsPageLine(outline.lines.back().text)) {
    outline.lastPageLine = outline.lines.size() - 1;
  }

  const std::size_t lineCount = outline.lines.size();
  for (std::uint32_t n = 0; n < viewer.PageCount(); ++n) {
    DocumentPage page;
    page.record = n;
    page.index = viewer.Page(n);
    // A record's text begins right after its page line, so its offset is the start
    // of the line after that page line.
    const auto found = lineAt.find(page.index.textOffset);
    // A page line must come before the text, so position 0 is skipped; pageLine would wrap around
    // below it.
    if (found == lineAt.end() || found->second == 0) continue;
    page.firstText = found->second;
    page.pageLine = page.firstText - 1;
    page.endText = page.firstText;
    while (page.endText < lineCount && !document::IsPageLine(outline.lines[page.endText].text)) {
      ++page.endText;
    }
    const std::size_t read = page.endText - page.firstText;
    // With text lines at positions 5 to 8, read is 4. If a page line follows, the count is 4; if
    // the document ends there, it is 3.
    page.countedLines =
        static_cast<std::uint32_t>(page.endText < lineCount ? read : (read > 0 ? read - 1 : 0));
    outline.pages.push_back(page);
  }
  return outline;
}

}  // namespace tessary::tools
