#include "document/page_line_scan.h"

#include <bit>

#include "document/document_format.h"
#include "document/line_end.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#endif

namespace tessary::document {

namespace {

// The scan finds line ends by comparing with these two bytes, and takes every line
// that holds a byte before its end to end just past it. A change of the line-end
// rule that breaks either must change the scan too.
static_assert(LineEndsAreLineFeedAndMarkOnly());
static_assert(LineAdvance(1, kLineFeed) == 2 && LineAdvance(1, kEndOfFileMark) == 2);

// A line that begins with one of these terminators is handed to ReadLine: the line
// after it does not start right after it.
constexpr bool kLineFeedStops = !NextLineFollowsEmptyLine(kLineFeed);
constexpr bool kMarkStops = !NextLineFollowsEmptyLine(kEndOfFileMark);

constexpr std::size_t kBlock = 64;
// For 64 bytes: bit i of `terminators` is set when byte i ends a line, bit i of
// `readAtStart` when a line that begins at byte i has to be read by ReadLine: it
// may be a page line, or the line after it does not begin right after it.
struct BlockMasks {
  std::uint64_t terminators = 0;
  std::uint64_t readAtStart = 0;
};

// Byte by byte, on every processor.
struct PortableBlocks {
  class Count {
   public:
    void Add(const BlockMasks& masks) {
      total_ += static_cast<std::uint32_t>(std::popcount(masks.terminators));
    }
    std::uint32_t Total() const { return total_; }

   private:
    std::uint32_t total_ = 0;
  };
  struct Block {
    BlockMasks masks;
  };

  static Block Scan(const std::uint8_t* bytes) {
    Block block;
    for (std::size_t i = 0; i < kBlock; ++i) {
      const std::uint8_t byte = bytes[i];
      const bool terminator = IsLineEnd(byte);
      const bool read = byte == kPageMark || (terminator && !NextLineFollowsEmptyLine(byte));
      block.masks.terminators |= static_cast<std::uint64_t>(terminator) << i;
      block.masks.readAtStart |= static_cast<std::uint64_t>(read) << i;
    }
    return block;
  }
  static void AddTo(Count& count, const Block& block) { count.Add(block.masks); }
};

#if defined(__SSE2__)
// 16 bytes at a time.
struct Sse2Blocks {
  // The terminators of whole blocks are counted in 16 byte lanes, not by counting
  // bits: the processor may lack a bit count instruction, and this is cheaper still.
  class Count {
   public:
    void Add(const __m128i (&terminator)[4]) {
      for (const __m128i& part : terminator) lanes_ = _mm_sub_epi8(lanes_, part);
      // A lane grows by at most 4 a block: 63 blocks stay below 256.
      if (++blocks_ == 63) Flush();
    }
    std::uint32_t Total() {
      Flush();
      return total_;
    }

   private:
    void Flush() {
      const __m128i sums = _mm_sad_epu8(lanes_, _mm_setzero_si128());
      total_ += static_cast<std::uint32_t>(_mm_cvtsi128_si32(sums)) +
                static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
      lanes_ = _mm_setzero_si128();
      blocks_ = 0;
    }
    __m128i lanes_ = _mm_setzero_si128();
    int blocks_ = 0;
    std::uint32_t total_ = 0;
  };
  struct Block {
    __m128i terminator[4];
    BlockMasks masks;
  };

  static Block Scan(const std::uint8_t* bytes) {
    const __m128i lineFeed = _mm_set1_epi8(static_cast<char>(kLineFeed));
    const __m128i endOfFile = _mm_set1_epi8(static_cast<char>(kEndOfFileMark));
    const __m128i pageMark = _mm_set1_epi8(kPageMark);
    Block block;
    for (std::size_t part = 0; part < 4; ++part) {
      const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
      const __m128i isLineFeed = _mm_cmpeq_epi8(data, lineFeed);
      const __m128i isMark = _mm_cmpeq_epi8(data, endOfFile);
      __m128i read = _mm_cmpeq_epi8(data, pageMark);
      if constexpr (kLineFeedStops) read = _mm_or_si128(read, isLineFeed);
      if constexpr (kMarkStops) read = _mm_or_si128(read, isMark);
      const __m128i terminator = _mm_or_si128(isLineFeed, isMark);
      block.terminator[part] = terminator;
      const auto shift = static_cast<unsigned>(16 * part);
      block.masks.terminators |=
          std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(terminator))} << shift;
      block.masks.readAtStart |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(read))}
                                 << shift;
    }
    return block;
  }
  static void AddTo(Count& count, const Block& block) { count.Add(block.terminator); }
};
#endif

// Where counting whole lines in one chunk got to.
struct Skipped {
  std::size_t lineStart = 0;  // the line ReadLine is to read next
  std::uint32_t lines = 0;    // lines passed before it
};

// One block's masks, from a line start on: bit i of `starts` marks a line start
// at byte i. As long as no line so far had to be read, each line ends at its
// terminator and the next begins right after it. A line start that has to be read
// stops the count: ReadLine decides about that line. True when the block holds
// such a stop; `skipped` then tells where.
inline bool StopsIn(const BlockMasks& masks, std::size_t at, std::uint64_t& carry,
                    Skipped& skipped) {
  const std::uint64_t starts = (masks.terminators << 1) | carry;
  const std::uint64_t stops = starts & masks.readAtStart;
  if (stops != 0) {
    const int stop = std::countr_zero(stops);
    const std::uint64_t before = (std::uint64_t{1} << stop) - 1;
    skipped.lines += static_cast<std::uint32_t>(std::popcount(masks.terminators & before));
    skipped.lineStart = at + static_cast<std::size_t>(stop);
    return true;
  }
  if (masks.terminators != 0) {
    skipped.lineStart = at + static_cast<std::size_t>(64 - std::countl_zero(masks.terminators));
  }
  carry = masks.terminators >> 63;
  return false;
}

template <class Blocks>
Skipped SkipBlocks(const std::uint8_t* data, std::size_t start, std::size_t size) {
  Skipped skipped{start, 0};
  std::uint64_t carry = 1;         // the first block's first byte starts a line
  typename Blocks::Count counted;  // in the blocks passed whole
  for (std::size_t at = start; at + kBlock <= size; at += kBlock) {
    const typename Blocks::Block block = Blocks::Scan(data + at);
    if (StopsIn(block.masks, at, carry, skipped)) break;
    Blocks::AddTo(counted, block);
  }
  skipped.lines += counted.Total();
  return skipped;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TESSARY_WIDE_SCAN 1
// Whether the processor has AVX2 and POPCNT and the system keeps the 256-bit
// registers. Asked here, when the first scan picks its way, rather than with the
// compiler's own check, which asks a dozen questions of the processor at every start
// of the program (each one a trap to the hypervisor on a virtual machine).
bool ProcessorTakesWideScan() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  if ((c & bit_POPCNT) == 0 || (c & bit_AVX) == 0 || (c & bit_OSXSAVE) == 0) return false;
  // XCR0: the system saves the SSE and the AVX state on a switch.
  unsigned low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  constexpr unsigned kSseAndAvxState = 0x6;
  if ((low & kSseAndAvxState) != kSseAndAvxState) return false;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
  return (b & bit_AVX2) != 0;
}

// The same 32 bytes at a time, where the processor can: twice as fast.
[[gnu::target("avx2,popcnt")]] Skipped SkipBlocksWide(const std::uint8_t* data, std::size_t start,
                                                      std::size_t size) {
  const __m256i lineFeed = _mm256_set1_epi8(static_cast<char>(kLineFeed));
  const __m256i endOfFile = _mm256_set1_epi8(static_cast<char>(kEndOfFileMark));
  const __m256i pageMark = _mm256_set1_epi8(kPageMark);
  Skipped skipped{start, 0};
  std::uint64_t carry = 1;
  std::uint32_t counted = 0;
  for (std::size_t at = start; at + kBlock <= size; at += kBlock) {
    BlockMasks masks;
    for (std::size_t half = 0; half < 2; ++half) {
      const __m256i bytes =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + 32 * half));
      const __m256i isLineFeed = _mm256_cmpeq_epi8(bytes, lineFeed);
      const __m256i isMark = _mm256_cmpeq_epi8(bytes, endOfFile);
      __m256i read = _mm256_cmpeq_epi8(bytes, pageMark);
      if constexpr (kLineFeedStops) read = _mm256_or_si256(read, isLineFeed);
      if constexpr (kMarkStops) read = _mm256_or_si256(read, isMark);
      const __m256i terminator = _mm256_or_si256(isLineFeed, isMark);
      const auto shift = static_cast<unsigned>(32 * half);
      masks.terminators |=
          std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(terminator))} << shift;
      masks.readAtStart |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(read))}
                           << shift;
    }
    if (StopsIn(masks, at, carry, skipped)) break;
    counted += static_cast<std::uint32_t>(std::popcount(masks.terminators));
  }
  skipped.lines += counted;
  return skipped;
}
#endif

#if defined(__SSE2__)
constexpr bool kSse2Built = true;
#else
constexpr bool kSse2Built = false;
#endif

bool Available(LineScanWay way) {
  switch (way) {
    case LineScanWay::Sse2:
      return kSse2Built;
    case LineScanWay::Wide:
#if defined(TESSARY_WIDE_SCAN)
      return ProcessorTakesWideScan();
#else
      return false;
#endif
    case LineScanWay::Portable:
      break;
  }
  return true;
}

LineScanWay Fastest() {
  if (Available(LineScanWay::Wide)) return LineScanWay::Wide;
  if (Available(LineScanWay::Sse2)) return LineScanWay::Sse2;
  return LineScanWay::Portable;
}

LineScanWay& SelectedWay() {
  static LineScanWay way = Fastest();
  return way;
}

}  // namespace

bool PageLineScan::UseScan(LineScanWay way) {
  if (!Available(way)) return false;
  SelectedWay() = way;
  return true;
}

void PageLineScan::UseFastestScan() {
  SelectedWay() = Fastest();
}

void PageLineScan::SkipPlainLines(std::uint32_t& lines) {
  const std::uint16_t capacity = ChunkCapacity(document_.RecordSize());
  const auto chunkIndex = static_cast<std::size_t>(position_) / capacity;
  if (chunkIndex >= document_.ChunkCount()) return;
  const MemoryChunk& chunk = document_.Chunk(chunkIndex);
  const std::uint8_t* data = chunk.data.get();
  const std::size_t start = static_cast<std::size_t>(position_) % capacity;
  Skipped skipped;
  switch (SelectedWay()) {
#if defined(TESSARY_WIDE_SCAN)
    case LineScanWay::Wide:
      skipped = SkipBlocksWide(data, start, chunk.size);
      break;
#endif
#if defined(__SSE2__)
    case LineScanWay::Sse2:
      skipped = SkipBlocks<Sse2Blocks>(data, start, chunk.size);
      break;
#endif
    default:
      skipped = SkipBlocks<PortableBlocks>(data, start, chunk.size);
      break;
  }
  // Past the last whole block, ReadLine takes the line that begins last, which may
  // run on into the next chunk.
  lines += skipped.lines;
  position_ = static_cast<std::int32_t>(chunkIndex * capacity + skipped.lineStart);
}

bool PageLineScan::NextPageLine(std::uint32_t& lines) {
  // At most some 4 MB of skipped chunks, or a few microseconds of page lines,
  // between two calls.
  constexpr std::uint32_t kStepsPerAttend = 64;
  lines = 0;
  while (!AtEnd()) {
    if (attend_ && ++stepsSinceAttend_ == kStepsPerAttend) {
      stepsSinceAttend_ = 0;
      attend_();
    }
    SkipPlainLines(lines);
    if (AtEnd()) break;
    document_.ReadLine(position_, line_);
    ++lines;
    if (IsPageLine(line_.View())) return true;
  }
  return false;
}

}  // namespace tessary::document
