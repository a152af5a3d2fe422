#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessary::viewer {

// A few byte values looked for together, as the search looks for the first byte of
// its text in either case and for line ends in one pass.
class ByteSet {
 public:
  void Add(std::uint8_t byte);
  bool Has(std::uint8_t byte) const { return member_[byte]; }
  std::size_t Count() const { return count_; }
  std::uint8_t operator[](std::size_t n) const { return values_[n]; }

 private:
  std::array<bool, 256> member_{};
  std::array<std::uint8_t, 256> values_{};
  std::size_t count_ = 0;
};

// The first byte in [begin, end) that the set holds; end when there is none. Looks
// at 32 bytes at a time with vector compares where the processor has them, for a
// set of up to eight values (a larger one is looked up byte by byte).
const std::uint8_t* FindAnyOf(const std::uint8_t* begin, const std::uint8_t* end,
                              const ByteSet& set);

// The first p in [begin, end) where *p is one of `first` and p[1], read while it
// lies before `limit`, one of `second`; end when there is none. Two bytes of a text
// side by side stop a scan far less often than its first byte alone.
const std::uint8_t* FindPairOf(const std::uint8_t* begin, const std::uint8_t* end,
                               const std::uint8_t* limit, const ByteSet& first,
                               const ByteSet& second);

}  // namespace tessary::viewer
