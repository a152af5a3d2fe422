#include "viewer/screen_reader.h"

#include "document/document_format.h"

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

// A line below the first one of a screen is cut to the window's width. When the
// character after the width is ">", it closes a link and is not shown, so it stays.
void CutToWindow(TextLine& line, std::size_t width) {
  if (line.Length() > width) line.Truncate(line[width] == '>' ? width + 1 : width);
}

}  // namespace

ScreenReader::ScreenReader(const document::MemoryFile& file, const ScreenLayout& layout,
                           std::int32_t startOffset)
    : file_(file), layout_(layout), startOffset_(startOffset) {}

std::optional<ScreenLine> ScreenReader::NextLine() {
  if (complete_ || linesShown_ >= layout_.linesPerScreen) {
    complete_ = true;
    return std::nullopt;
  }
  const std::int32_t offset = NextScreenOffset();
  const std::int32_t bytes = ReadLineAt(file_, offset, line_);
  if (linesShown_ > 0) CutToWindow(line_, layout_.windowWidth);
  // An empty line never counts as a page line; it shows as an empty row.
  if (document::IsPageLine(line_.View())) {
    complete_ = true;
    return std::nullopt;
  }
  const ScreenLine shown{line_.View(), offset, bytes, linesShown_};
  bytesShown_ += bytes;
  ++linesShown_;
  return shown;
}

ScreenExtent MeasureScreen(const document::MemoryFile& file, const ScreenLayout& layout,
                           std::int32_t startOffset) {
  ScreenReader reader(file, layout, startOffset);
  while (reader.NextLine()) {
  }
  return ScreenExtent{reader.BytesShown(), reader.LinesShown()};
}

}  // namespace tessary::viewer
