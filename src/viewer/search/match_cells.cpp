#include "viewer/search/match_cells.h"

#include <algorithm>
#include <cstdint>

#include "screen/character_cell.h"
#include "text/utf8_text.h"
#include "viewer/render/document_text.h"

namespace tessary::viewer {

namespace {

constexpr int kNoMatch = -1;
// The right half of a wide character.
constexpr std::uint8_t kBlank = ' ';
using screen::kStandInByte;

// One cell of the window: the number of the found text's byte written there last
// (kNoMatch for none) and what the cell shows.
struct ModelCell {
  int matchIndex = kNoMatch;
  platform::Cell cell{kBlank, 0, platform::kNoExtraCharacter};
};

// The window's cells as the console fills them; the cursor moves as the console
// moves it.
class WindowModel {
 public:
  WindowModel(const WindowArea& window, bool utf8)
      : window_(window),
        utf8_(utf8),
        cells_(static_cast<std::size_t>(std::max(0, window.width * window.height))) {}

  void Write(std::string_view text, const PieceEnds& pieceEnds, std::size_t matchFrom,
             std::size_t matchLength, bool holdsMatch) {
    const auto matchIndex = [&](std::size_t i) {
      const bool inMatch = holdsMatch && i >= matchFrom && i < matchFrom + matchLength;
      return inMatch ? static_cast<int>(i - matchFrom) : kNoMatch;
    };
    if (!utf8_) {
      for (std::size_t i = 0; i < text.size(); ++i) {
        PutByte(static_cast<std::uint8_t>(text[i]), matchIndex(i));
      }
      return;
    }
    // Read as the renderer reads it, piece by piece: the bytes the console acts on
    // act here too.
    auto pieceEnd = pieceEnds.begin();
    for (std::size_t i = 0; i < text.size();) {
      while (pieceEnd != pieceEnds.end() && *pieceEnd <= i) ++pieceEnd;
      const std::size_t end = pieceEnd == pieceEnds.end() ? text.size() : *pieceEnd;
      const DrawnCharacter drawn =
          NextDrawnCharacter(text::TextEncoding::Utf8, text.substr(i, end - i));
      if (drawn.consoleControl) {
        PutByte(static_cast<std::uint8_t>(text[i]), matchIndex(i));
      } else {
        PutCharacter(drawn.shown, matchIndex(i));
      }
      i += drawn.length;
    }
  }
  void LineEnd() {
    column_ = 0;
    LineFeed();
  }
  // As the renderer ends a page line that began on row `startRow`: the cursor goes
  // to the start of the row below it, which a line that filled its row has already
  // reached; only the window's last row ends with a line end.
  void PageLineEnd(int startRow) {
    if (startRow + 1 < window_.height) {
      column_ = 0;
      row_ = startRow + 1;
      return;
    }
    LineEnd();
  }
  int Row() const { return row_; }

  // The cells that still show a character of the found text, row by row.
  std::vector<MarkedCell> Marked() const {
    std::vector<MarkedCell> marked;
    for (int row = 0; row < window_.height; ++row) {
      for (int column = 0; column < window_.width; ++column) {
        const ModelCell& cell = cells_[Index(column, row)];
        if (cell.matchIndex == kNoMatch) continue;
        marked.push_back(MarkedCell{window_.left + column, window_.top + row, cell.cell.character});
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
  void PutByte(std::uint8_t byte, int matchIndex) {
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
    PutCell(byte, matchIndex);
  }

  // As the console's output of one character as it shows: a character of no width
  // joins the cell before, a wide one takes two cells and never splits over the
  // window's edge.
  void PutCharacter(char32_t shown, int matchIndex) {
    const int width = text::CharacterWidth(shown);
    if (width == 0) {
      // A mark joins the character before it where the two compose into one.
      if (column_ > 0) screen::JoinMark(cells_[Index(column_ - 1, row_)].cell, shown);
      return;
    }
    if (width == 1) {
      PutCell(screen::CellShowing(shown, 0), matchIndex);
    } else if (window_.width == 1) {
      PutCell(platform::Cell{kStandInByte, 0, text::kReplacementCharacter}, matchIndex);
    } else {
      if (column_ == window_.width - 1) PutCell(kBlank, kNoMatch);
      PutCell(platform::Cell{kStandInByte, 0, shown}, matchIndex);
      PutCell(platform::Cell{kBlank, 0, platform::kWideContinuation}, matchIndex);
    }
  }

  void PutCell(std::uint8_t byte, int matchIndex) {
    PutCell(platform::Cell{byte, 0, platform::kNoExtraCharacter}, matchIndex);
  }
  void PutCell(const platform::Cell& cell, int matchIndex) {
    cells_[Index(column_, row_)] = ModelCell{matchIndex, cell};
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
    std::fill(cells_.end() - window_.width, cells_.end(), ModelCell{});
  }

  WindowArea window_;
  bool utf8_;
  std::vector<ModelCell> cells_;
  int column_ = 0;
  int row_ = 0;
};

}  // namespace

std::vector<MarkedCell> CellsOfMatch(const WindowArea& window, std::string_view heading,
                                     const std::vector<std::string>& lines,
                                     const std::vector<PieceEnds>& pieceEnds, std::size_t lineIndex,
                                     std::size_t column, std::size_t length, bool utf8) {
  if (window.width <= 0 || window.height <= 0 || lineIndex >= lines.size()) return {};
  WindowModel model(window, utf8);
  const PieceEnds onePiece;
  model.Write(heading, onePiece, 0, 0, false);
  model.LineEnd();
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const int startRow = model.Row();
    model.Write(lines[n], n < pieceEnds.size() ? pieceEnds[n] : onePiece, column, length,
                n == lineIndex);
    model.PageLineEnd(startRow);
  }
  if (column >= lines[lineIndex].size()) return {};
  return model.Marked();
}

}  // namespace tessary::viewer
