#include "viewer/page_search.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "document/document_format.h"
#include "viewer/match_cells.h"
#include "viewer/screen_lines.h"

namespace tessary::viewer {

namespace {

// The characters the renderer writes for a line: plain text as it stands, link
// texts without their marks and cut as the link table cuts them.
void DrawnText(std::string_view line, TextLine& drawn) {
  if (line.find_first_of("<|") == std::string_view::npos) {
    drawn.Assign(line);
    return;
  }
  drawn.Assign("");
  for (const document::LineSegment& segment : document::SplitLine(line)) {
    drawn.Append(segment.kind == document::SegmentKind::PlainText
                     ? segment.text
                     : segment.text.substr(0, std::min(segment.text.size(), PageName::kCapacity)));
  }
}

char Folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Looks through the screens of one page at a time, as Next walks them.
class PageSearch {
 public:
  PageSearch(ViewerState& state, std::string_view text)
      : document_(state.DocumentFile),
        file_(state.DocumentFile),
        linesPerScreen_(state.ScreenRows - 7) {
    for (const char c : text) folded_.push_back(Folded(c));
    const screen::TextConsole& console = state.console;
    window_ = WindowArea{console.WindowLeft(), console.WindowTop(),
                         console.WindowRight() - console.WindowLeft() + 1,
                         console.WindowBottom() - console.WindowTop() + 1};
  }

  // The first place in the page at or after `from` (anywhere in it without one)
  // whose text shows on its screen.
  std::optional<SearchMatch> Search(const document::PageRecord& page,
                                    const std::optional<TextPosition>& from) {
    SearchMatch walk;
    walk.page = page;
    walk.heading = page.name;
    TextLine line;
    TextLine drawn;
    for (;;) {
      // One screen, read as RenderScreenText reads it: the first line uncut.
      file_.Seek(walk.page.textOffset);
      std::int32_t bytesShown = 0;
      int linesShown = 0;
      std::int32_t lineBytes = ReadScreenLine(file_, line);
      while (!document::IsPageLine(line.View()) && linesShown < linesPerScreen_) {
        const std::int32_t lineOffset = OffsetPlus(walk.page.textOffset, bytesShown);
        if (!from || lineOffset >= from->lineOffset) {
          const std::size_t firstColumn = from && lineOffset == from->lineOffset ? from->column : 0;
          DrawnText(line.View(), drawn);
          if (FindInLine(walk, lineOffset, linesShown, drawn.View(), firstColumn)) return walk;
        }
        bytesShown += lineBytes;
        ++linesShown;
        lineBytes = ReadScreenLine(file_, line);
        CutToWindow(line);
      }
      // Next leads on only from a full screen that is not the page's last.
      if (linesShown < linesPerScreen_ || linesShown >= walk.page.lineCount) return std::nullopt;
      walk.page.lineCount = static_cast<std::uint8_t>(walk.page.lineCount - linesPerScreen_);
      walk.screens.Push(walk.page.textOffset);
      walk.page.textOffset = OffsetPlus(walk.page.textOffset, bytesShown);
    }
  }

 private:
  // Takes the first place of the line from firstColumn on whose text shows on the
  // screen into the match.
  bool FindInLine(SearchMatch& walk, std::int32_t lineOffset, int lineIndex, std::string_view drawn,
                  std::size_t firstColumn) {
    std::array<char, TextLine::kCapacity> buffer{};
    for (std::size_t i = 0; i < drawn.size(); ++i) buffer[i] = Folded(drawn[i]);
    const std::string_view folded(buffer.data(), drawn.size());
    bool found = false;
    std::size_t at = folded.find(folded_, firstColumn);
    while (!found && at != std::string_view::npos) {
      walk.cells = CellsOfMatch(window_, walk.heading.View(), ScreenLines(walk.page.textOffset),
                                static_cast<std::size_t>(lineIndex), at, folded_.size());
      walk.at = TextPosition{lineOffset, at};
      found = !walk.cells.empty();
      at = folded.find(folded_, at + 1);
    }
    return found;
  }

  // The lines of the screen at offset as the renderer draws them. Every place found
  // on one screen needs them, so they are read once per screen.
  const std::vector<std::string>& ScreenLines(std::int32_t offset) {
    if (screenOffset_ == offset) return screenLines_;
    screenOffset_ = offset;
    std::vector<std::string>& lines = screenLines_;
    lines.clear();
    TextLine line;
    TextLine drawn;
    document::LineCursor cursor(document_, offset);
    ReadScreenLine(cursor, line);
    while (!document::IsPageLine(line.View()) && static_cast<int>(lines.size()) < linesPerScreen_) {
      DrawnText(line.View(), drawn);
      lines.push_back(drawn.Str());
      ReadScreenLine(cursor, line);
      CutToWindow(line);
    }
    return lines;
  }

  const document::MemoryFile& document_;
  document::LineCursor file_;  // the walk through the screens
  int linesPerScreen_;
  WindowArea window_;
  std::string folded_;
  // The screen whose lines ScreenLines read last.
  std::optional<std::int32_t> screenOffset_;
  std::vector<std::string> screenLines_;
};

}  // namespace

std::optional<SearchMatch> FindText(ViewerState& state, std::string_view text, TextPosition from) {
  if (text.empty() || text.size() > TextLine::kCapacity) return std::nullopt;
  const document::MemoryFile& index = state.IndexFile;
  const auto count = static_cast<std::uint32_t>(std::max(index.RecordCount(), 0));
  PageSearch search(state, text);

  // From the page that holds `from` to the end; a page whose successor starts at
  // or before it holds nothing after it.
  for (std::uint32_t n = 0; n < count; ++n) {
    if (n + 1 < count && document::ReadPageRecord(index, n + 1).textOffset <= from.lineOffset)
      continue;
    if (auto match = search.Search(document::ReadPageRecord(index, n), from)) return match;
  }
  // Then around from the start, up to the page that holds `from`.
  for (std::uint32_t n = 0; n < count; ++n) {
    const document::PageRecord page = document::ReadPageRecord(index, n);
    if (page.textOffset > from.lineOffset) break;
    if (auto match = search.Search(page, std::nullopt)) return match;
  }
  return std::nullopt;
}

TextPosition AfterTopLine(ViewerState& state, const document::PageRecord& screen) {
  document::LineCursor file(state.DocumentFile, screen.textOffset);
  TextLine line;
  return TextPosition{OffsetPlus(screen.textOffset, ReadScreenLine(file, line)), 0};
}

}  // namespace tessary::viewer
