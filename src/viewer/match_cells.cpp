#include "viewer/match_cells.h"

#include <algorithm>
#include <cstdint>

namespace tessary::viewer {

namespace {

constexpr int kNoMatch = -1;

// The window's cells, each holding the number of the found text's character written
// there last, or kNoMatch; the cursor moves as the console moves it.
class WindowModel {
 public:
  explicit WindowModel(const WindowArea& window)
      : window_(window),
        cells_(static_cast<std::size_t>(std::max(0, window.width * window.height)), kNoMatch) {}

  void Write(std::string_view text, std::size_t matchFrom, std::size_t matchLength,
             bool holdsMatch) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const bool inMatch = holdsMatch && i >= matchFrom && i < matchFrom + matchLength;
      Put(static_cast<std::uint8_t>(text[i]), inMatch ? static_cast<int>(i - matchFrom) : kNoMatch);
    }
  }
  void LineEnd() {
    column_ = 0;
    LineFeed();
  }

  // The cells that still show a character of the found text, row by row.
  std::vector<MarkedCell> Marked(std::string_view match) const {
    std::vector<MarkedCell> marked;
    for (int row = 0; row < window_.height; ++row) {
      for (int column = 0; column < window_.width; ++column) {
        const int n = cells_[Index(column, row)];
        if (n == kNoMatch) continue;
        marked.push_back(MarkedCell{window_.left + column, window_.top + row,
                                    static_cast<std::uint8_t>(match[static_cast<std::size_t>(n)])});
      }
    }
    return marked;
  }

 private:
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(window_.width) +
           static_cast<std::size_t>(column);
  }

  // As the console's output of one byte.
  void Put(std::uint8_t byte, int matchIndex) {
    switch (byte) {
      case 0x0D:
        column_ = 0;
        return;
      case 0x0A:
        LineFeed();
        return;
      case 0x08:
        if (column_ > 0) --column_;
        return;
      case 0x07:
        return;
      default:
        break;
    }
    cells_[Index(column_, row_)] = matchIndex;
    if (++column_ >= window_.width) {
      column_ = 0;
      LineFeed();
    }
  }
  void LineFeed() {
    if (row_ + 1 < window_.height) {
      ++row_;
      return;
    }
    // The window scrolls up one row; the new bottom row is blank.
    std::copy(cells_.begin() + window_.width, cells_.end(), cells_.begin());
    std::fill(cells_.end() - window_.width, cells_.end(), kNoMatch);
  }

  WindowArea window_;
  std::vector<int> cells_;
  int column_ = 0;
  int row_ = 0;
};

}  // namespace

std::vector<MarkedCell> CellsOfMatch(const WindowArea& window, std::string_view heading,
                                     const std::vector<std::string>& lines, std::size_t lineIndex,
                                     std::size_t column, std::size_t length) {
  if (window.width <= 0 || window.height <= 0 || lineIndex >= lines.size()) return {};
  WindowModel model(window);
  model.Write(heading, 0, 0, false);
  model.LineEnd();
  for (std::size_t n = 0; n < lines.size(); ++n) {
    model.Write(lines[n], column, length, n == lineIndex);
    model.LineEnd();
  }
  const std::string& line = lines[lineIndex];
  if (column >= line.size()) return {};
  return model.Marked(std::string_view(line).substr(column, length));
}

}  // namespace tessary::viewer
