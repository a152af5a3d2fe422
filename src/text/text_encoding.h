#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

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
  // True when a whole multi-byte sequence came among the bytes fed.
  bool SawMultiByte() const { return multiByte_; }
  // True when the bytes fed hold an ill-formed sequence (no mark before it).
  bool FoundIllFormed() const { return illFormed_; }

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

// The same decision from parts of the bytes scanned in any order, at the same time
// on different threads: each part as it is read, while it is still in the cache.
// Each part is scanned on its own; the few bytes of a sequence that runs across the
// end of a part are kept and matched up with the next part's when the result is
// asked for. Gives what DetectEncoding gives over the parts put together.
class EncodingByParts {
 public:
  // Scans the part at `offset`. Parts must not overlap; may be called from several
  // threads at once.
  void Scan(std::size_t offset, std::span<const std::uint8_t> bytes);
  // The encoding of `total` bytes scanned as parts; code page 437 when the parts do
  // not cover them exactly.
  TextEncoding Result(std::size_t total) const;

 private:
  struct Part {
    std::size_t offset = 0;
    std::size_t size = 0;
    bool illFormed = false;
    bool multiByte = false;
    std::uint8_t start[3] = {};  // its first bytes, for the mark
    // The continuation bytes it begins with, which end a sequence begun before it.
    std::uint8_t head[3] = {};
    std::size_t headLength = 0;
    // The sequence its end cuts short.
    std::uint8_t tail[3] = {};
    std::size_t tailLength = 0;
  };
  mutable std::mutex mutex_;
  std::vector<Part> parts_;
};

}  // namespace tessary::text
