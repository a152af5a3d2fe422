/*
 * Turns video memory into a flat grid of cells and works out how little of it has to be drawn
 * again, or writes it out as text. Nothing is kept between calls: each result is a plain vector,
 * run list or string that can feed another function here. Cells lie row after row, so a cell's
 * index is row * columns + column. One notion of sameness, the look of a cell at a given colour
 * depth, decides both which changes are dropped and which attributes blanks may borrow.
 */
#include "platform/terminal/display/screen_frame.h"

#include "platform/cp437.h"
#include "platform/terminal/display/cell_glyph.h"
#include "text/utf8_text.h"

namespace tessary::platform {

std::vector<Cell> ScreenCells(const VideoState& video) {
  std::vector<Cell> cells;
  cells.reserve(static_cast<std::size_t>(video.Rows()) * kScreenColumns);
  for (int row = 0; row < video.Rows(); ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      cells.push_back(video.ReadCell(column, row));
    }
  }
  return cells;
}

std::vector<Cell> ComposeFrame(const VideoState& video, const MouseDriver& mouse) {
  const int rows = video.Rows();
  std::vector<Cell> frame = ScreenCells(video);
  if (mouse.PointerVisible() && mouse.PointerType() == 0) {
    const int column = mouse.X() / 8;
    const int row = mouse.Y() / 8;
    // A position past the last column or row leaves the frame without a pointer; the index below
    // would otherwise run into the next row or off the end.
    if (column < kScreenColumns && row < rows) {
      Cell& cell = frame[static_cast<std::size_t>(row) * kScreenColumns + column];
      // The attribute goes in the high byte and the character in the low one: 41h in attribute 1Fh
      // is passed as 1F41h, and the result is split the same way.
      const auto shown =
          mouse.PointerCell(static_cast<std::uint16_t>(cell.attribute << 8 | cell.character));
      const auto character = static_cast<std::uint8_t>(shown & 0xFF);
      // A pointer that keeps the character keeps the extra character too.
      cell = Cell{character, static_cast<std::uint8_t>(shown >> 8),
                  character == cell.character ? cell.extra : kNoExtraCharacter};
    }
  }
  return frame;
}

namespace {
bool IsBlank(std::uint8_t character) {
  return character == ' ' || character == 0x00 || character == 0xFF;
}
}  // namespace

CellLook LookOf(Cell cell, ColourDepth depth) {
  CellLook look{cell.character, StyleOf(cell.attribute, depth), cell.extra};
  // Being hidden outweighs an extra character: such a cell still falls through to the blank form.
  if (!look.style.hidden && (cell.extra != kNoExtraCharacter || !IsBlank(cell.character))) {
    return look;
  }
  look.character = ' ';
  look.extra = kNoExtraCharacter;
  look.style.hidden = false;
  look.style.bold = false;
  look.style.blink = false;
  if (!look.style.reverse) look.style.foreground = CellStyle{}.foreground;
  return look;
}

std::vector<Cell> KeptLooks(std::span<const Cell> shown, std::vector<Cell> wanted,
                            ColourDepth depth) {
  if (shown.size() != wanted.size()) return wanted;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    // Keeping the shown cell makes the two compare equal in ChangedRuns, which looks at raw cells
    // and not at looks.
    if (shown[i] != wanted[i] && LookOf(shown[i], depth) == LookOf(wanted[i], depth)) {
      wanted[i] = shown[i];
    }
  }
  return wanted;
}

std::vector<CellRun> ChangedRuns(std::span<const Cell> before, std::span<const Cell> after,
                                 int columns) {
  std::vector<CellRun> runs;
  if (columns <= 0) return runs;
  const bool whole = before.size() != after.size();
  const int rows = static_cast<int>(after.size()) / columns;
  for (int row = 0; row < rows; ++row) {
    int start = -1;
    // One step past the last column, where nothing counts as changed, closes a run that reaches
    // the right edge: with 80 columns and changes at 78 and 79, column 80 yields start 78, length
    // 2.
    for (int column = 0; column <= columns; ++column) {
      const std::size_t at = static_cast<std::size_t>(row) * columns + column;
      const bool changed = column < columns && (whole || before[at] != after[at]);
      if (changed && start < 0) start = column;
      if (!changed && start >= 0) {
        runs.push_back(CellRun{row, start, column - start});
        start = -1;
      }
    }
  }
  return runs;
}

std::vector<CellRun> JoinRuns(std::span<const CellRun> runs, int gap) {
  std::vector<CellRun> joined;
  for (const CellRun& run : runs) {
    if (!joined.empty()) {
      CellRun& last = joined.back();
      // Needs the runs in screen order. Runs at 5 (length 3) and 10 (length 2) are 2 cells apart,
      // so a gap of 2 joins them into 5, length 7.
      if (last.row == run.row && run.column - (last.column + last.length) <= gap) {
        last.length = run.column + run.length - last.column;
        continue;
      }
    }
    joined.push_back(run);
  }
  return joined;
}

std::vector<std::uint8_t> DrawingAttributes(std::span<const Cell> cells, ColourDepth depth) {
  const std::size_t count = cells.size();
  std::vector<CellLook> looks(count);
  for (std::size_t i = 0; i < count; ++i) looks[i] = LookOf(cells[i], depth);
  // From each cell on, the attribute of the next cell that is not a blank.
  constexpr int kNone = -1;
  // The extra last entry lets next[i + 1] be read for the final cell.
  std::vector<int> next(count + 1, kNone);
  for (std::size_t i = count; i-- > 0;) {
    next[i] = looks[i].character != ' ' ? cells[i].attribute : next[i + 1];
  }
  const auto blankIn = [depth](int attribute) {
    return LookOf(Cell{' ', static_cast<std::uint8_t>(attribute)}, depth);
  };
  std::vector<std::uint8_t> attributes(count);
  for (std::size_t i = 0; i < count; ++i) {
    attributes[i] = cells[i].attribute;
    if (looks[i].character != ' ') continue;
    // Compares with the attribute already chosen for the cell before, not its original one, so one
    // attribute can carry through a whole stretch of blanks.
    if (i > 0 && blankIn(attributes[i - 1]) == looks[i]) {
      attributes[i] = attributes[i - 1];
    } else if (next[i + 1] != kNone && blankIn(next[i + 1]) == looks[i]) {
      attributes[i] = static_cast<std::uint8_t>(next[i + 1]);
    }
  }
  return attributes;
}

std::string ScreenText(std::span<const Cell> cells, int columns) {
  if (columns <= 0) return {};
  const int rows = static_cast<int>(cells.size()) / columns;
  std::string text;
  std::string pendingLines;  // blank rows, kept until a later row shows something
  for (int row = 0; row < rows; ++row) {
    const Cell* line = cells.data() + static_cast<std::size_t>(row) * columns;
    int end = columns;
    // Attributes play no part here, so trailing spaces on a coloured background are trimmed too.
    while (end > 0 && IsBlank(line[end - 1].character) && line[end - 1].extra == kNoExtraCharacter)
      --end;
    if (end == 0) {
      pendingLines += '\n';
      continue;
    }
    // Blank rows count only once a later row has text: "A", blank, "B", blank gives A, an empty
    // line and B.
    text += pendingLines;
    pendingLines.clear();
    for (int column = 0; column < end; ++column) {
      const CellGlyph glyph = GlyphOf(cells, static_cast<std::size_t>(row) * columns + column);
      if (glyph.cells != 0) text::AppendUtf8(text, glyph.character);
    }
    text += '\n';
  }
  return text;
}

}  // namespace tessary::platform
