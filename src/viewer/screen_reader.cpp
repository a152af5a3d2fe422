#include "viewer/screen_reader.h"

#include "document/document_encoding.h"
#include "document/document_format.h"
#include "viewer/document_text.h"

namespace tessary::viewer {

namespace {

// Reads the line at `offset` and returns how far it moves the position. The end of
// the document and an offset before its start read as a page line.
std::int32_t ReadLineAt(const document::MemoryFile& file, std::int32_t offset, TextLine& line) {
  document::LineCursor cursor(file, offset);
  if (offset < 0 || cursor.AtEnd()) {
    line.Assign("@");
    return 0;
  }
  return cursor.ReadLine(line);
}

// How much of a line below the first one of a screen stays: what fills the
// window's width in cells. When the character after that is ">", it closes a link
// and is not shown, so it stays.
std::size_t CutToWindow(std::string_view line, std::size_t width, text::TextEncoding encoding) {
  const std::size_t kept = BytesWithinCells(encoding, line, width);
  return kept < line.size() && line[kept] == '>' ? kept + 1 : kept;
}

}  // namespace

ScreenReader::ScreenReader(const document::MemoryFile& file, const ScreenLayout& layout,
                           std::int32_t startOffset, text::TextEncoding encoding)
    : file_(file), layout_(layout), startOffset_(startOffset), encoding_(encoding) {}

std::optional<ScreenLine> ScreenReader::NextLine() {
  if (complete_ || linesShown_ >= layout_.linesPerScreen) {
    complete_ = true;
    return std::nullopt;
  }
  const std::int32_t offset = NextScreenOffset();
  const std::int32_t bytes = ReadLineAt(file_, offset, line_);
  std::string_view text = line_.View();
  if (encoding_ == text::TextEncoding::Utf8 && bytes > 0) {
    document::ReadUtf8Line(file_, offset, utf8Line_);
    text = utf8Line_;
  }
  if (linesShown_ > 0) text = text.substr(0, CutToWindow(text, layout_.windowWidth, encoding_));
  // An empty line never counts as a page line; it shows as an empty row.
  if (document::IsPageLine(text)) {
    complete_ = true;
    return std::nullopt;
  }
  const ScreenLine shown{text, offset, bytes, linesShown_};
  bytesShown_ += bytes;
  ++linesShown_;
  return shown;
}

ScreenExtent MeasureScreen(const document::MemoryFile& file, const ScreenLayout& layout,
                           std::int32_t startOffset, text::TextEncoding encoding) {
  ScreenReader reader(file, layout, startOffset, encoding);
  while (reader.NextLine()) {
  }
  return ScreenExtent{reader.BytesShown(), reader.LinesShown()};
}

}  // namespace tessary::viewer
