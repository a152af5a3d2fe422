/*
 * Finds the first byte, or the first two neighbouring bytes, whose values lie in small sets.
 * FindAnyOf picks a vector scan by the size of the set and leaves the last few bytes to a table
 * lookup. PairFinder turns its two sets into compares once, then joins the hits of two loads that
 * lie one byte apart. Built without SSE2, both searches go byte by byte and give the same places.
 */
#include "viewer/search/byte_finder.h"

#include "viewer/search/vector_compares.h"

namespace tessary::viewer {

// A value added twice is kept once, so count_ is the number of distinct values and cannot run past
// the 256 places of values_.
void ByteSet::Add(std::uint8_t byte) {
  if (member_[byte]) return;
  member_[byte] = true;
  values_[count_++] = byte;
}

namespace {

const std::uint8_t* FindByTable(const std::uint8_t* at, const std::uint8_t* end,
                                const ByteSet& set) {
  while (at < end && !set.Has(*at)) ++at;
  return at;
}

#if defined(__SSE2__)

// The set's first N values, each in every byte of a vector.
template <std::size_t N>
struct Wanted {
  __m128i values[N];
};

// Bit n set: byte n of the 16 at `at` is one of the wanted values.
template <std::size_t N>
inline unsigned HitsIn(const std::uint8_t* at, const Wanted<N>& wanted) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  __m128i hits = _mm_cmpeq_epi8(block, wanted.values[0]);
  for (std::size_t n = 1; n < N; ++n) {
    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, wanted.values[n]));
  }
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

template <std::size_t N>
const std::uint8_t* FindVector(const std::uint8_t* at, const std::uint8_t* end,
                               const ByteSet& set) {
  Wanted<N> wanted{};
  for (std::size_t n = 0; n < N; ++n) wanted.values[n] = _mm_set1_epi8(static_cast<char>(set[n]));
  while (end - at >= 32) {
    const unsigned low = HitsIn(at, wanted);
    const unsigned high = HitsIn(at + 16, wanted);
    if ((low | high) != 0) {
      // The second block's hits go above the first's 16 bits, so the lowest set bit is the
      // earliest byte: a lone hit at byte 2 of the second block is bit 18, which gives at + 18.
      return at + __builtin_ctz(low | (high << 16));
    }
    at += 32;
  }
  // With 16 to 31 bytes left one more block fits; the table then gets 15 at most, so no load reads
  // past end.
  if (end - at >= 16) {
    if (const unsigned hits = HitsIn(at, wanted); hits != 0) return at + __builtin_ctz(hits);
    at += 16;
  }
  return FindByTable(at, end, set);
}

// Bit n set: byte n of the 16 at `at` is one of the set's values.
inline unsigned HitsIn(const std::uint8_t* at, const PairFinder::Compares& compares) {
  return CompareHits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), compares);
}

#endif

bool PairAt(const std::uint8_t* at, const std::uint8_t* limit, const ByteSet& first,
            const ByteSet& second) {
  return first.Has(at[0]) && at + 1 < limit && second.Has(at[1]);
}

}  // namespace

PairFinder::Compares::Compares(const ByteSet& set) {
  for (std::size_t n = 0; n < set.Count(); ++n) {
    const std::uint8_t byte = set[n];
    const auto lower = static_cast<std::uint8_t>(byte | 0x20);
    const bool bothCases =
        lower >= 'a' && lower <= 'z' && set.Has(static_cast<std::uint8_t>(byte ^ 0x20));
    // With both 'A' and 'a' in the set, 'A' is skipped here and 'a' takes one row of letters; 'a'
    // alone goes to others and is compared exactly.
    if (bothCases && byte != lower) continue;  // the lower case stands for both
    std::size_t& count = bothCases ? letterCount : otherCount;
    if (count == kMostCompares) {
      usable = false;
      return;
    }
    (bothCases ? letters : others)[count++].fill(byte);
  }
}

// The sets are held by reference, so both must outlive the finder.
PairFinder::PairFinder(const ByteSet& first, const ByteSet& second)
    : first_(first), second_(second), firstCompares_(first), secondCompares_(second) {}

const std::uint8_t* PairFinder::Find(const std::uint8_t* begin, const std::uint8_t* end,
                                     const std::uint8_t* limit) const {
  const std::uint8_t* at = begin;
#if defined(__SSE2__)
  if (firstCompares_.usable && secondCompares_.usable && first_.Count() > 0 &&
      second_.Count() > 0) {
    // Blocks of 16 whose following byte may be read too.
    while (end - at >= 16 && limit - at >= 17) {
      // Bit n stays set only if byte n is in the first set and byte n + 1 in the second. The
      // second load ends at byte 16, hence the 17 bytes asked for before limit.
      const unsigned hits = HitsIn(at, firstCompares_) & HitsIn(at + 1, secondCompares_);
      if (hits != 0) return at + __builtin_ctz(hits);
      at += 16;
    }
  }
#endif
  while (at < end && !PairAt(at, limit, first_, second_)) ++at;
  return at;
}

const std::uint8_t* FindAnyOf(const std::uint8_t* begin, const std::uint8_t* end,
                              const ByteSet& set) {
#if defined(__SSE2__)
  // Makes the count a template argument, which must equal the set's size, as FindVector reads
  // exactly N values from it.
  switch (set.Count()) {
    case 0:
      return end;
    case 1:
      return FindVector<1>(begin, end, set);
    case 2:
      return FindVector<2>(begin, end, set);
    case 3:
      return FindVector<3>(begin, end, set);
    case 4:
      return FindVector<4>(begin, end, set);
    case 5:
      return FindVector<5>(begin, end, set);
    case 6:
      return FindVector<6>(begin, end, set);
    case 7:
      return FindVector<7>(begin, end, set);
    case 8:
      return FindVector<8>(begin, end, set);
    default:
      break;
  }
#endif
  return FindByTable(begin, end, set);
}

}  // namespace tessary::viewer
