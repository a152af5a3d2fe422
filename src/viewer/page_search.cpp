#include "viewer/page_search.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "document/document_format.h"
#include "viewer/match_cells.h"
#include "viewer/screen_layout.h"
#include "viewer/screen_reader.h"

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
      : file_(state.DocumentFile), layout_(LayoutForRows(state.ScreenRows)) {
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
    for (;;) {
      const ScreenExtent screen = ReadScreen(walk.page.textOffset);
      for (std::size_t n = 0; n < offsets_.size(); ++n) {
        const std::int32_t lineOffset = offsets_[n];
        if (from && lineOffset < from->lineOffset) continue;
        const std::size_t firstColumn = from && lineOffset == from->lineOffset ? from->column : 0;
        if (FindInLine(walk, n, firstColumn)) return walk;
      }
      // Next leads on only from a full screen that is not the page's last.
      if (screen.linesShown < layout_.linesPerScreen || screen.linesShown >= walk.page.lineCount) {
        return std::nullopt;
      }
      walk.page.lineCount = static_cast<std::uint8_t>(walk.page.lineCount - layout_.linesPerScreen);
      walk.screens.Push(walk.page.textOffset);
      walk.page.textOffset = OffsetPlus(walk.page.textOffset, screen.bytesShown);
    }
  }

 private:
  // Reads the screen at offset into the lines as drawn and their offsets. Each
  // screen is read once, and every place found on it is placed among these lines.
  ScreenExtent ReadScreen(std::int32_t offset) {
    drawnLines_.clear();
    offsets_.clear();
    ScreenReader reader(file_, layout_, offset);
    TextLine drawn;
    while (const std::optional<ScreenLine> line = reader.NextLine()) {
      DrawnText(line->text, drawn);
      drawnLines_.push_back(drawn.Str());
      offsets_.push_back(line->offset);
    }
    return ScreenExtent{reader.BytesShown(), reader.LinesShown()};
  }

  // Takes the first place of line n of the screen read last, from firstColumn on,
  // whose text shows on the screen into the match.
  bool FindInLine(SearchMatch& walk, std::size_t n, std::size_t firstColumn) {
    const std::string& drawn = drawnLines_[n];
    std::array<char, TextLine::kCapacity> buffer{};
    for (std::size_t i = 0; i < drawn.size(); ++i) buffer[i] = Folded(drawn[i]);
    const std::string_view folded(buffer.data(), drawn.size());
    for (std::size_t at = folded.find(folded_, firstColumn); at != std::string_view::npos;
         at = folded.find(folded_, at + 1)) {
      walk.cells = CellsOfMatch(window_, walk.heading.View(), drawnLines_, n, at, folded_.size());
      if (!walk.cells.empty()) {
        walk.at = TextPosition{offsets_[n], at};
        return true;
      }
    }
    return false;
  }

  document::MemoryFile& file_;
  ScreenLayout layout_;
  WindowArea window_;
  std::string folded_;
  // The screen read last: its lines as drawn and where each starts.
  std::vector<std::string> drawnLines_;
  std::vector<std::int32_t> offsets_;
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
  ScreenReader reader(state.DocumentFile, LayoutForRows(state.ScreenRows), screen.textOffset);
  const std::optional<ScreenLine> top = reader.NextLine();
  return TextPosition{OffsetPlus(screen.textOffset, top ? top->bytes : 0), 0};
}

}  // namespace tessary::viewer
