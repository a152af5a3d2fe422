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

// Finds the first p in [begin, end) where *p is one of `first` and p[1], read while
// it lies before `limit`, one of `second`. Two bytes of a text side by side stop a
// scan far less often than its first byte alone. The vectors it compares with are
// made once, as a search calls it again after every place it stops at; a letter in
// both cases costs one compare (its bytes with bit 5 set), so sets of up to eight
// compares each are scanned 16 bytes at a time.
class PairFinder {
 public:
  PairFinder(const ByteSet& first, const ByteSet& second);

  // The place, or end when there is none.
  const std::uint8_t* Find(const std::uint8_t* begin, const std::uint8_t* end,
                           const std::uint8_t* limit) const;

  static constexpr std::size_t kMostCompares = 8;

  // The compares that find a set's bytes in a block of 16: letters in both cases
  // (compared in lower case with bit 5 set) and other bytes, each value in every
  // byte of a row. Usable when neither list outgrows kMostCompares.
  struct Compares {
    explicit Compares(const ByteSet& set);
    alignas(16) std::array<std::array<std::uint8_t, 16>, kMostCompares> letters{};
    alignas(16) std::array<std::array<std::uint8_t, 16>, kMostCompares> others{};
    std::size_t letterCount = 0;
    std::size_t otherCount = 0;
    bool usable = true;
  };

 private:
  const ByteSet& first_;
  const ByteSet& second_;
  Compares firstCompares_;
  Compares secondCompares_;
};

}  // namespace tessary::viewer
