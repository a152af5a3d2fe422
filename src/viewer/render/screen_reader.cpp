#include "viewer/render/screen_reader.h"

#include "document/document_encoding.h"
#include "document/document_format.h"
#include "viewer/render/document_text.h"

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

// How much of a line stays on its row: what fills the window's width in cells. When the character
// after that is ">", it closes a link and is not shown, so it stays.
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
  text = text.substr(0, CutToWindow(text, layout_.windowWidth, encoding_));
  // An empty line never counts as a page line; it shows as an empty row.
  if (document::IsPageLine(text)) {
    complete_ = true;
    endedOnPageLine_ = true;
    return std::nullopt;
  }
  const ScreenLine shown{text, offset, bytes, linesShown_};
  bytesShown_ += bytes;
  ++linesShown_;
  return shown;
}

bool ScreenReader::PageGoesOn() {
  while (NextLine()) {
  }
  if (endedOnPageLine_) return false;
  const std::int32_t offset = NextScreenOffset();
  const std::int32_t bytes = ReadLineAt(file_, offset, line_);
  if (bytes == 0 || document::IsPageLine(line_.View())) return false;
  // The end-of-file mark after the last line end reads as one more, empty, line
  // that takes the reader one past the document's size: the document's end, not a
  // line of the page.
  const bool finalMark = line_.View().empty() && OffsetPlus(offset, bytes) > file_.Size();
  return !finalMark;
}

ScreenExtent MeasureScreen(const document::MemoryFile& file, const ScreenLayout& layout,
                           std::int32_t startOffset, text::TextEncoding encoding) {
  ScreenReader reader(file, layout, startOffset, encoding);
  const bool goesOn = reader.PageGoesOn();  // reads the screen's lines first
  return ScreenExtent{reader.BytesShown(), reader.LinesShown(), goesOn};
}

}  // namespace tessary::viewer
