#pragma once

#include <cstdint>

// Where a document line ends, what of it is text and where the next line begins.
// ReadLine, the fast page-line scan and the tools all read lines by these, so a
// change of the rule is made here and nowhere else.

namespace tessary::document {

inline constexpr std::uint8_t kLineFeed = 0x0A;
inline constexpr std::uint8_t kEndOfFileMark = 0x1A;
inline constexpr std::uint8_t kCarriageReturn = 0x0D;

// A line ends at the first line feed or end-of-file mark.
constexpr bool IsLineEnd(std::uint8_t byte) {
  return byte == kLineFeed || byte == kEndOfFileMark;
}

// Readers that search for the two bytes themselves (memchr, vector compares)
// assert this, so that a change of the set of line ends stops their build.
constexpr bool LineEndsAreLineFeedAndMarkOnly() {
  for (int byte = 0; byte < 256; ++byte) {
    const auto value = static_cast<std::uint8_t>(byte);
    if (IsLineEnd(value) != (value == kLineFeed || value == kEndOfFileMark)) return false;
  }
  return true;
}

// The text of a line: the `before` bytes ahead of its end (or of the end of the
// data), less the last of them when that, `last`, is a carriage return. So CR LF,
// LF alone and a mark after a CR or after text all end a line where it was written.
constexpr std::int64_t LineTextLength(std::int64_t before, std::uint8_t last) {
  return before > 0 && last == kCarriageReturn ? before - 1 : before;
}

// How far the reader moves over a line of `before` bytes ended by `end`: just past
// the end. An end-of-file mark that begins its line takes the byte after it along,
// so after a document's final mark the position is one past its size, and after
// anything else it is where the next line really starts.
constexpr std::int64_t LineAdvance(std::int64_t before, std::uint8_t end) {
  return before == 0 && end == kEndOfFileMark ? 2 : before + 1;
}

// Whether the line after an empty line ended by `end` starts right after it, as
// it does after every line that holds a byte before its end.
constexpr bool NextLineFollowsEmptyLine(std::uint8_t end) {
  return LineAdvance(0, end) == 1;
}

}  // namespace tessary::document
