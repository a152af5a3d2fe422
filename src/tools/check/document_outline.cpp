#include "tools/check/document_outline.h"

#include <algorithm>

#include "document/document_encoding.h"
#include "document/document_format.h"
#include "document/line_end.h"
#include "text/utf8_text.h"
#include "viewer/render/document_text.h"

namespace tessary::tools {

namespace {

// What the raw bytes of the line that starts at `start` say about it.
void ReadRawLine(std::string_view bytes, text::TextEncoding encoding, DocumentLine& line) {
  const auto start = static_cast<std::size_t>(line.start);
  std::size_t end = start;
  while (end < bytes.size() && !document::IsLineEnd(static_cast<std::uint8_t>(bytes[end]))) ++end;
  const std::size_t before = end - start;
  const auto last = static_cast<std::uint8_t>(before > 0 ? bytes[end - 1] : 0);
  std::string_view raw = bytes.substr(start, static_cast<std::size_t>(document::LineTextLength(
                                                 static_cast<std::int64_t>(before), last)));
  line.rawLength = static_cast<std::uint32_t>(raw.size());
  line.rawBytes = static_cast<std::uint32_t>(raw.size());
  line.rawCells = static_cast<std::uint32_t>(viewer::CellCount(encoding, raw));
  line.endOfFileLine = before == 0 && end + 1 == bytes.size() &&
                       static_cast<std::uint8_t>(bytes[end]) == document::kEndOfFileMark;
  if (encoding != text::TextEncoding::Utf8) return;
  line.rawLength = 0;
  while (!raw.empty()) {
    const text::DecodedCharacter decoded = text::DecodeCharacter(raw);
    ++line.rawLength;
    if (!decoded.valid && !line.invalidColumn) line.invalidColumn = line.rawLength;
    raw.remove_prefix(decoded.length);
  }
}

}  // namespace

DocumentOutline OutlineDocument(ToolViewer& viewer) {
  DocumentOutline outline;
  document::MemoryFile& file = viewer.state.DocumentFile;
  const std::string_view bytes = viewer.Bytes();
  // Each line ends at a line feed or an end-of-file mark: room for them all at once,
  // so that the outline of a large document is never copied while it grows.
  outline.lines.reserve(static_cast<std::size_t>(
      std::count_if(
          bytes.begin(), bytes.end(),
          [](char byte) { return document::IsLineEnd(static_cast<std::uint8_t>(byte)); }) +
      1));
  const text::TextEncoding encoding = viewer.state.documentEncoding;
  TextLine asRead;
  std::string utf8Line;
  document::LineCursor cursor(file, document::FirstLineOffset(file));
  while (!cursor.AtEnd()) {
    DocumentLine line;
    line.number = static_cast<int>(outline.lines.size()) + 1;
    line.start = cursor.Position();
    cursor.ReadLine(asRead);
    std::string_view text = asRead.View();
    if (encoding == text::TextEncoding::Utf8) {
      document::ReadUtf8Line(file, line.start, utf8Line);
      text = utf8Line;
    }
    // The text read is the start of the line's bytes; should it ever differ, the
    // outline keeps a copy.
    const std::string_view inPlace =
        bytes.substr(std::min(static_cast<std::size_t>(line.start), bytes.size()), text.size());
    line.text = inPlace == text ? inPlace : outline.ownTexts.emplace_back(text);
    ReadRawLine(bytes, encoding, line);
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
  outline.pages.reserve(viewer.PageCount());
  for (std::uint32_t n = 0; n < viewer.PageCount(); ++n) {
    DocumentPage page;
    page.record = n;
    page.index = viewer.Page(n);
    // Without any page line the one page is the whole text.
    if (!outline.firstPageLine) {
      page.wholeText = true;
      page.endText = lineCount;
      outline.pages.push_back(page);
      continue;
    }
    // A record's text begins right after its page line, so its offset is the start
    // of the line after that page line. The lines are in offset order.
    const auto found = std::lower_bound(
        outline.lines.begin(), outline.lines.end(), page.index.textOffset,
        [](const DocumentLine& line, std::int32_t offset) { return line.start < offset; });
    if (found == outline.lines.end() || found->start != page.index.textOffset ||
        found == outline.lines.begin()) {
      continue;
    }
    page.firstText = static_cast<std::size_t>(found - outline.lines.begin());
    page.pageLine = page.firstText - 1;
    page.endText = page.firstText;
    while (page.endText < lineCount && !document::IsPageLine(outline.lines[page.endText].text)) {
      ++page.endText;
    }
    outline.pages.push_back(page);
  }
  return outline;
}

}  // namespace tessary::tools
