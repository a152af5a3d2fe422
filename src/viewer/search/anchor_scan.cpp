#include "viewer/search/anchor_scan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "document/line_end.h"
#include "viewer/search/vector_compares.h"

namespace tessary::viewer {

namespace {

// A link text this long or longer may be cut on the screen.
constexpr std::size_t kLinkTextLimit = 40;
// Bytes read for a block of 64: its own and the byte after it.
constexpr std::size_t kBlock = 64;
constexpr std::size_t kReadBeyond = kBlock + 1;

// Bit n set where a bit of `high:low` stands in (n, n + kLinkTextLimit].
std::uint64_t CloserWithinReach(std::uint64_t low, std::uint64_t high) {
  // Shifts the 128 bits right by k, keeping the low 64.
  const auto shifted = [](std::uint64_t lo, std::uint64_t hi, unsigned k) {
    return std::pair{(lo >> k) | (hi << (64 - k)), hi >> k};
  };
  auto [lo, hi] = shifted(low, high, 1);            // covers n + 1
  for (const unsigned k : {1u, 2u, 4u, 8u, 16u}) {  // then n + 1 to n + 32
    const auto [l, h] = shifted(lo, hi, k);
    lo |= l;
    hi |= h;
  }
  static_assert(kLinkTextLimit == 32 + 8);
  return lo | shifted(lo, hi, 8).first;  // n + 1 to n + 40
}

// Bits from `low` up to, not including, `high` (at most 64).
std::uint64_t BitsBetween(std::size_t low, std::size_t high) {
  if (low >= high) return 0;
  const std::uint64_t below = high >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << high) - 1;
  return below & ~((std::uint64_t{1} << low) - 1);
}

#if defined(__SSE2__)

inline unsigned EqualTo(__m128i block, char value) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(value))));
}

// "<" (3Ch) and "|" (7Ch) differ in bit 6 alone; with ">" (3Eh) the marks differ
// in bits 1 and 6 alone, and so does "~" (7Eh), which then stops the scan for
// nothing now and then.
inline unsigned OpenersIn(__m128i block) {
  return EqualTo(_mm_or_si128(block, _mm_set1_epi8(0x40)), 0x7C);
}
inline unsigned MarksIn(__m128i block) {
  return EqualTo(_mm_or_si128(block, _mm_set1_epi8(0x42)), 0x7E);
}

inline __m128i Load(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The links' bytes of 16: bit n of `openers` for "<" or "|".
inline void LinkBytes(__m128i block, std::size_t shift, AnchorScan::Masks& masks) {
  masks.openers |= std::uint64_t{OpenersIn(block)} << shift;
}

// The masks where each set is one compare: the pairs stand in `first`, and
// `secondAfter` holds them all.
inline void SimpleMasks(const std::uint8_t* at, AnchorScan::OneCompare first,
                        AnchorScan::OneCompare second, AnchorScan::Masks& masks) {
  const __m128i firstValue = _mm_set1_epi8(static_cast<char>(first.value));
  const __m128i firstFold = _mm_set1_epi8(static_cast<char>(first.fold));
  const __m128i secondValue = _mm_set1_epi8(static_cast<char>(second.value));
  const __m128i secondFold = _mm_set1_epi8(static_cast<char>(second.fold));
  for (std::size_t part = 0; part < 4; ++part) {
    const __m128i block = Load(at + part * 16);
    const __m128i after = Load(at + part * 16 + 1);
    const auto pairs = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
        _mm_cmpeq_epi8(_mm_or_si128(block, firstFold), firstValue),
        _mm_or_si128(
            _mm_cmpeq_epi8(_mm_or_si128(after, secondFold), secondValue),
            _mm_cmpeq_epi8(_mm_or_si128(after, _mm_set1_epi8(0x42)), _mm_set1_epi8(0x7E))))));
    masks.first |= std::uint64_t{pairs} << (part * 16);
    LinkBytes(block, part * 16, masks);
  }
  masks.secondAfter = ~std::uint64_t{0};
}

#endif

bool IsOpener(std::uint8_t byte) {
  return byte == '<' || byte == '|';
}

}  // namespace

const ByteSet& LinkMarkBytes() {
  static const ByteSet set = [] {
    ByteSet marks;
    for (const char mark : {'<', '>', '|'}) marks.Add(static_cast<std::uint8_t>(mark));
    return marks;
  }();
  return set;
}

AnchorScan::AnchorScan(const ByteSet& first, const ByteSet& second)
    : first_(first),
      second_(second),
      marks_(LinkMarkBytes()),
      firstCompares_(first),
      secondCompares_(second),
      vectors_(firstCompares_.usable && secondCompares_.usable) {
#if defined(__SSE2__)
  const auto one = [](const PairFinder::Compares& compares, OneCompare& compare) {
    if (compares.letterCount + compares.otherCount != 1) return false;
    compare.value = compares.letterCount == 1 ? compares.letters[0][0] : compares.others[0][0];
    compare.fold = compares.letterCount == 1 ? 0x20 : 0;
    return true;
  };
  simple_ = vectors_ && one(firstCompares_, simpleFirst_) && one(secondCompares_, simpleSecond_);
#endif
}

AnchorScan::Masks AnchorScan::MasksOfBytes(const std::uint8_t* at) const {
  Masks masks;
#if defined(__SSE2__)
  if (simple_) {
    SimpleMasks(at, simpleFirst_, simpleSecond_, masks);
    return masks;
  }
  if (vectors_) {
    for (std::size_t part = 0; part < kBlock / 16; ++part) {
      const __m128i block = Load(at + part * 16);
      const __m128i after = Load(at + part * 16 + 1);
      masks.first |= std::uint64_t{CompareHits(block, firstCompares_)} << (part * 16);
      masks.secondAfter |= std::uint64_t{CompareHits(after, secondCompares_) | MarksIn(after)}
                           << (part * 16);
      LinkBytes(block, part * 16, masks);
    }
    return masks;
  }
#endif
  for (std::size_t n = 0; n < kBlock; ++n) {
    const std::uint64_t bit = std::uint64_t{1} << n;
    const std::uint8_t byte = at[n];
    if (first_.Has(byte)) masks.first |= bit;
    if (second_.Has(at[n + 1]) || marks_.Has(at[n + 1])) masks.secondAfter |= bit;
    if (IsOpener(byte)) masks.openers |= bit;
  }
  return masks;
}

AnchorScan::Masks AnchorScan::MasksAt(const std::uint8_t* at, const std::uint8_t* limit) const {
  if (limit - at >= static_cast<std::ptrdiff_t>(kReadBeyond)) return MasksOfBytes(at);
  // Near the document's end: its bytes padded, and nothing read beyond it counted
  // but as the end that closes a link.
  std::array<std::uint8_t, kReadBeyond> padded{};
  const auto left = static_cast<std::size_t>(limit - at);
  std::memcpy(padded.data(), at, left);
  Masks masks = MasksOfBytes(padded.data());
  const std::uint64_t inside = BitsBetween(0, left);
  masks.first &= inside;
  masks.secondAfter &= BitsBetween(0, left > 0 ? left - 1 : 0);
  masks.openers &= inside;
  return masks;
}

std::uint64_t AnchorScan::ClosersAt(const std::uint8_t* data, std::size_t size,
                                    std::size_t offset) {
  if (offset >= size) return ~std::uint64_t{0};
  std::uint64_t closers = 0;
#if defined(__SSE2__)
  if (size - offset >= kBlock) {
    for (std::size_t part = 0; part < kBlock / 16; ++part) {
      const __m128i block = Load(data + offset + part * 16);
      closers |= std::uint64_t{EqualTo(block, '>') | EqualTo(block, '\n')} << (part * 16);
    }
    return closers;
  }
#endif
  for (std::size_t n = 0; n < kBlock; ++n) {
    // The document's end closes a link too.
    const bool closes =
        offset + n >= size || data[offset + n] == '>' || data[offset + n] == document::kLineFeed;
    if (closes) closers |= std::uint64_t{1} << n;
  }
  return closers;
}

std::size_t AnchorScan::Find(const std::uint8_t* data, std::size_t size, std::size_t at,
                             std::size_t end, AnchorStop& stop, Cursor& cursor) const {
  const auto masksAt = [&](std::size_t offset) {
    return offset < size ? MasksAt(data + offset, data + size) : Masks{};
  };
  if (at >= end) return end;
  if (!cursor.valid || at < cursor.base || at >= cursor.base + kBlock) {
    cursor.base = at;
    cursor.block = masksAt(at);
    cursor.gapped.reset();
    cursor.valid = true;
  }
  // The cursor's state in locals while the loop runs, kept again on leaving.
  std::size_t base = cursor.base;
  Masks block = cursor.block;
  std::uint64_t gapped = cursor.gapped.value_or(0);
  bool gappedKnown = cursor.gapped.has_value();
  std::size_t nextClosersAt = SIZE_MAX;
  std::uint64_t nextClosers = 0;
  const auto keep = [&] {
    cursor.base = base;
    cursor.block = block;
    cursor.gapped = gapped;
  };
  for (;;) {
    // A block's openers are held to the closers of the block and the next, which
    // the next block's openers may want again.
    if (!gappedKnown) {
      gapped = 0;
      if (block.openers != 0) {
        const std::uint64_t own = nextClosersAt == base ? nextClosers : ClosersAt(data, size, base);
        nextClosers = ClosersAt(data, size, base + kBlock);
        nextClosersAt = base + kBlock;
        gapped = block.openers & ~CloserWithinReach(own, nextClosers);
      }
    }
    const std::size_t from = at > base ? at - base : 0;
    const std::size_t before = std::min<std::size_t>(end - base, kBlock);
    const std::uint64_t stops =
        ((block.first & block.secondAfter) | gapped) & BitsBetween(from, before);
    if (stops != 0) {
      const auto n = static_cast<std::size_t>(__builtin_ctzll(stops));
      const std::size_t place = base + n;
      stop = ((gapped >> n) & 1) != 0      ? AnchorStop::GappedLink
             : marks_.Has(data[place + 1]) ? AnchorStop::MarkedPair
                                           : AnchorStop::Pair;
      keep();
      return place;
    }
    if (base + kBlock >= end) {
      keep();
      return end;
    }
    base += kBlock;
    block = masksAt(base);
    gappedKnown = false;
  }
}

}  // namespace tessary::viewer
