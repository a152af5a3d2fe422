#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "viewer/search/byte_finder.h"

namespace tessary::viewer {

// The link marks "<", ">" and "|", which the screen drops.
const ByteSet& LinkMarkBytes();

// Why the anchored scan stopped.
enum class AnchorStop : std::uint8_t {
  // The pair stands side by side.
  Pair,
  // The pair's first byte stands before a link mark, which the screen drops.
  MarkedPair,
  // A link opener where the screen may leave out text that is no mark: a link text
  // of 40 bytes or more (one that no ">" or line end closes within 40 bytes), which
  // is shown cut. A place may run across such a gap. (A line longer than the
  // window leaves none: the screen cuts it before it splits it into links.)
  GappedLink,
};

// Looks through a page's bytes 64 at a time for where a place of a search text
// may stand: the two characters of its anchor pair side by side, or apart only by
// link marks, or a line where the screen may leave a gap. Everywhere else the
// screen shows a line's bytes as they stand but for its marks, so a place there
// holds the pair as raw bytes.
class AnchorScan {
 public:
  AnchorScan(const ByteSet& first, const ByteSet& second);

  // For each of 64 bytes, bit n for the byte at n.
  struct Masks {
    std::uint64_t first = 0;  // a byte of the pair's first character
    // followed by a byte of its second or a link mark (or now and then a "~")
    std::uint64_t secondAfter = 0;
    std::uint64_t openers = 0;  // "<" or "|"
  };

  // Where the scan has come: the block it stopped in, so that the next call goes on
  // from there. One for each page.
  struct Cursor {
    bool valid = false;
    std::size_t base = 0;  // the block's first byte
    Masks block;
    std::optional<std::uint64_t> gapped;  // the block's openers that may leave a gap
  };

  // The first stop in [at, end) of the document's `size` bytes at `data`, why in
  // `stop`; end when there is none.
  std::size_t Find(const std::uint8_t* data, std::size_t size, std::size_t at, std::size_t end,
                   AnchorStop& stop, Cursor& cursor) const;

  // For each of 64 bytes, bit n for the byte at n.

  // A set that one compare finds: its byte, with bit 5 set for a letter in both
  // cases (which the bytes compared then get too).
  struct OneCompare {
    std::uint8_t value = 0;
    std::uint8_t fold = 0;
  };

 private:
  // Bit n for a ">" or a line feed at offset + n, or for a place past the end.
  static std::uint64_t ClosersAt(const std::uint8_t* data, std::size_t size, std::size_t offset);
  // The masks of the 64 bytes at `at`.
  Masks MasksAt(const std::uint8_t* at, const std::uint8_t* limit) const;
  Masks MasksOfBytes(const std::uint8_t* at) const;

  ByteSet first_;
  ByteSet second_;
  ByteSet marks_;
  PairFinder::Compares firstCompares_;
  PairFinder::Compares secondCompares_;
  bool vectors_;
  // Each set is one compare, which a faster loop makes.
  bool simple_ = false;
  OneCompare simpleFirst_;
  OneCompare simpleSecond_;
};

}  // namespace tessary::viewer
