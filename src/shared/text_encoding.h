#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessary::text {

// How a document's bytes are read: each byte as its code page 437 glyph, or as UTF-8.
enum class TextEncoding { Cp437, Utf8 };

// Decides a document's encoding from its bytes, fed in the pieces they are held in
// (the chunks of a memory file): UTF-8 when the document begins with the byte-order
// mark EF BB BF, or when all of it is well-formed UTF-8 with at least one
// multi-byte sequence; code page 437 otherwise (plain ASCII included, which reads
// the same either way). A sequence may be split across two pieces.
//
// Fast: ASCII is passed over 16 bytes at a time, and the scan stops at the mark or at
// the first ill-formed sequence, as the answer is known then.
class EncodingDetector {
 public:
  void Feed(std::span<const std::uint8_t> bytes);
  // True once the answer cannot change whatever follows: further pieces are ignored.
  bool Decided() const { return byteOrderMark_ || illFormed_; }
  // The encoding of everything fed, taken as the whole document.
  TextEncoding Result() const;

 private:
  void FeedPending(std::span<const std::uint8_t>& bytes);

  std::uint64_t fed_ = 0;
  bool startsWithMark_ = true;    // the bytes so far, up to three, are the start of the mark
  std::uint8_t pending_[4] = {};  // a sequence begun at the end of the last piece
  std::size_t pendingLength_ = 0;
  bool byteOrderMark_ = false;
  bool illFormed_ = false;
  bool multiByte_ = false;
};

// The same for bytes held in one piece.
TextEncoding DetectEncoding(std::span<const std::uint8_t> bytes);

}  // namespace tessary::text
