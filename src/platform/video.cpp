/*
 * Keeps one text page as character and attribute byte pairs, with a parallel array of one extra
 * character per cell, and answers adapter queries from a stored set of values. SetMode fixes the
 * row count and the segment, against which byte and cell accesses are checked. Code that writes a
 * character byte also settles its extra entry, or the cell would go on showing the old character.
 * Writes that pass their range checks raise the generation count.
 */
#include "platform/video.h"

#include <algorithm>

#include "platform/cp437.h"

namespace tessary::platform {

char32_t CellText(const Cell& cell, const Cell* before) {
  if (cell.extra != kWideContinuation) {
    return cell.extra != kNoExtraCharacter ? cell.extra : Cp437Glyph(cell.character);
  }
  // A right half shows nothing only after a cell with an extra character of its own. At the row's
  // start, after a plain byte or after another right half it stands alone and its byte shows.
  const bool afterCharacter =
      before != nullptr && before->extra != kNoExtraCharacter && before->extra != kWideContinuation;
  return afterCharacter ? 0 : Cp437Glyph(cell.character);
}

namespace {
bool IsTextMode(std::uint8_t mode) {
  return mode <= 3 || mode == 7;
}
}  // namespace

VideoState::VideoState(const VideoBiosAnswers& answers, std::uint8_t startupMode,
                       bool startupFont8x8)
    : answers_(answers) {
  SetMode(startupMode, startupFont8x8 && answers.font8x8Available);
}

void VideoState::ReadDisplayCombination(std::uint8_t& al, std::uint8_t& bl) const {
  if (answers_.hasDisplayCombination) {
    al = 0x1A;
    bl = answers_.activeDisplay;
  }
}

void VideoState::ReadEgaInformation(std::uint16_t& bx) const {
  if (answers_.hasEgaInformation) {
    // BX ends as 0003h for colour or 0103h for monochrome, so it differs from the 0010h a caller
    // passes in. An unchanged BX tells the caller there is no EGA.
    bx = static_cast<std::uint16_t>((answers_.egaColourMode << 8) | 0x03);  // BL: 256K memory
  }
}

void VideoState::SetBorderColour(std::uint8_t colour) {
  border_ = static_cast<std::uint8_t>(colour & 0x0F);
  ++generation_;
}

void VideoState::BlankRectangle(int x1, int y1, int x2, int y2, std::uint8_t attribute) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kScreenColumns - 1);
  y2 = std::min(y2, rows_ - 1);
  // A rectangle wholly off the screen turns inside out when clamped, as with x1 = 90 against x2 =
  // 79. Going on would wrap the unsigned width to a huge count.
  if (x1 > x2 || y1 > y2) return;
  // Row by row in place: a page screen clears its window at every draw.
  const auto left = static_cast<std::size_t>(x1);
  const auto width = static_cast<std::size_t>(x2) - left + 1;
  for (int row = y1; row <= y2; ++row) {
    const std::size_t first = static_cast<std::size_t>(row) * kScreenColumns + left;
    for (std::size_t cell = first; cell < first + width; ++cell) {
      memory_[cell * 2] = ' ';
      memory_[cell * 2 + 1] = attribute;
    }
    std::fill_n(extras_.begin() + static_cast<std::ptrdiff_t>(first), width, kNoExtraCharacter);
  }
  ++generation_;
}

void VideoState::SetCursorPosition(int column, int row) {
  cursorColumn_ = column;
  cursorRow_ = row;
  ++generation_;
}

void VideoState::SetMode(std::uint8_t mode, bool font8x8) {
  mode_ = IsTextMode(mode) ? mode : 3;
  font8x8_ = font8x8 && answers_.font8x8Available;
  // The row count comes from the current answers, so one given to ReplaceAnswers takes effect
  // here.
  rows_ = font8x8_ ? answers_.rowsWith8x8Font : answers_.textModeRows;
  segment_ = mode_ == 7 ? kMonochromeSegment : kColourSegment;
  for (std::size_t i = 0; i < memory_.size(); i += 2) {
    memory_[i] = ' ';
    memory_[i + 1] = 0x07;
  }
  extras_.fill(kNoExtraCharacter);
  cursor_ = CursorShape{};
  cursorColumn_ = 0;
  cursorRow_ = 0;
  ++generation_;
}

void VideoState::ReadBytes(std::uint16_t segment, std::uint16_t offset,
                           std::span<std::uint8_t> out) const {
  const std::size_t pageBytes = static_cast<std::size_t>(rows_) * kScreenColumns * 2;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Added as size_t, the sum runs past FFFFh without wrapping back into the page. With 25 rows
    // the page ends at 4000 bytes.
    const std::size_t at = offset + i;
    out[i] = (segment == segment_ && at < pageBytes) ? memory_[at] : 0;
  }
}

void VideoState::WriteBytes(std::uint16_t segment, std::uint16_t offset,
                            std::span<const std::uint8_t> in) {
  if (segment != segment_) return;
  const std::size_t pageBytes = static_cast<std::size_t>(rows_) * kScreenColumns * 2;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const std::size_t at = offset + i;
    if (at >= pageBytes) continue;
    memory_[at] = in[i];
    // A character byte written as a byte shows as its glyph.
    if (at % 2 == 0) extras_[at / 2] = kNoExtraCharacter;
  }
  ++generation_;
}

Cell VideoState::ReadCell(int column, int row) const {
  if (column < 0 || column >= kScreenColumns || row < 0 || row >= rows_) return Cell{};
  // Two bytes per cell: column 3 of row 2 gives (2 * 80 + 3) * 2 = 326, with the attribute at 327
  // and the extra at 163.
  const std::size_t at = (static_cast<std::size_t>(row) * kScreenColumns + column) * 2;
  return Cell{memory_[at], memory_[at + 1], extras_[at / 2]};
}

void VideoState::WriteCell(int column, int row, Cell cell) {
  if (column < 0 || column >= kScreenColumns || row < 0 || row >= rows_) return;
  const std::size_t at = (static_cast<std::size_t>(row) * kScreenColumns + column) * 2;
  memory_[at] = cell.character;
  memory_[at + 1] = cell.attribute;
  extras_[at / 2] = cell.extra;
  ++generation_;
}

void VideoState::ReadExtraCharacters(int column, int row, std::span<char32_t> out) const {
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = ReadCell(column + static_cast<int>(i), row).extra;
  }
}

void VideoState::WriteExtraCharacters(int column, int row, std::span<const char32_t> in) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    const int at = column + static_cast<int>(i);
    // Skips rather than stops, so a run starting at column -2 still puts its third character in
    // column 0.
    if (at < 0 || at >= kScreenColumns || row < 0 || row >= rows_) continue;
    extras_[static_cast<std::size_t>(row) * kScreenColumns + static_cast<std::size_t>(at)] = in[i];
  }
  ++generation_;
}

}  // namespace tessary::platform
