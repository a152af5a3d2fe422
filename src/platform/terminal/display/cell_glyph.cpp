/*
 * Decides what each cell draws and fits runs of cells to that. WholeCharacterRuns asks GlyphOf
 * about both ends of a run, so runs and glyphs agree on which characters are wide.
 */
#include "platform/terminal/display/cell_glyph.h"

#include <algorithm>
#include <cwchar>

#include "platform/cp437.h"
#include "text/utf8_text.h"

namespace tessary::platform {

namespace {

bool IsCharacter(char32_t extra) {
  return extra != kNoExtraCharacter && extra != kWideContinuation;
}

// The width the terminal library gives the character; -1 for one it will not show.
int TerminalWidth(char32_t character) {
  if (text::ShownCharacter(character) != character) return -1;
  return ::wcwidth(static_cast<wchar_t>(character));
}

CellGlyph CharacterGlyph(std::span<const Cell> frame, std::size_t index) {
  const char32_t character = frame[index].extra;
  const std::size_t column = index % kScreenColumns;
  // A character in the last column is never wide, even when the next row starts with a
  // continuation.
  const bool wide = column + 1 < kScreenColumns && index + 1 < frame.size() &&
                    frame[index + 1].extra == kWideContinuation;
  // A wide character without its continuation fails here, as does a narrow one that has it.
  if (TerminalWidth(character) == (wide ? 2 : 1)) return CellGlyph{character, wide ? 2 : 1};
  return CellGlyph{text::kReplacementCharacter, 1};
}

}  // namespace

CellGlyph GlyphOf(std::span<const Cell> frame, std::size_t index) {
  const Cell& cell = frame[index];
  if (IsCharacter(cell.extra)) return CharacterGlyph(frame, index);
  // If the character before was replaced by a one-cell glyph, this cell must draw its own byte.
  if (cell.extra == kWideContinuation && index % kScreenColumns != 0 &&
      IsCharacter(frame[index - 1].extra) && CharacterGlyph(frame, index - 1).cells == 2) {
    return CellGlyph{U' ', 0};
  }
  return CellGlyph{Cp437Glyph(cell.character), 1};
}

std::vector<CellRun> WholeCharacterRuns(std::span<const CellRun> runs,
                                        std::span<const Cell> frame) {
  std::vector<CellRun> whole;
  const auto at = [](int row, int column) {
    return static_cast<std::size_t>(row) * kScreenColumns + static_cast<std::size_t>(column);
  };
  for (CellRun run : runs) {
    if (run.length <= 0 || at(run.row, run.column + run.length - 1) >= frame.size()) continue;
    if (GlyphOf(frame, at(run.row, run.column)).cells == 0) {
      // Zero cells never occur in column 0, so the run stays in its row.
      --run.column;
      ++run.length;
    }
    if (GlyphOf(frame, at(run.row, run.column + run.length - 1)).cells == 2) ++run.length;
    // Only the last kept run is compared, so joining relies on runs ordered by row and column.
    // With a wide character at columns 3 and 4, one-cell runs at each both grow to 3-4 and become
    // one.
    if (!whole.empty() && whole.back().row == run.row &&
        whole.back().column + whole.back().length >= run.column) {
      CellRun& before = whole.back();
      before.length = std::max(before.length, run.column + run.length - before.column);
      continue;
    }
    whole.push_back(run);
  }
  return whole;
}

}  // namespace tessary::platform
