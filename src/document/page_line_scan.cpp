#include "document/page_line_scan.h"

#include <bit>

#include "document/document_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tessary::document {

namespace {

constexpr std::size_t kBlock = 64;
// For 64 bytes: bit i of `terminators` is set when byte i is a line feed or an
// end-of-file mark, bit i of `marks` when it is one of those or "@".
struct BlockMasks {
  std::uint64_t terminators = 0;
  std::uint64_t marks = 0;
};

#if defined(__SSE2__)
// The terminators of whole blocks are counted in 16 byte lanes, not by counting
// bits: the processor may lack a bit count instruction, and this is cheaper still.
class TerminatorCount {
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

Block Scan(const std::uint8_t* bytes) {
  const __m128i lineFeed = _mm_set1_epi8(static_cast<char>(kLineFeed));
  const __m128i endOfFile = _mm_set1_epi8(static_cast<char>(kEndOfFileMark));
  const __m128i pageMark = _mm_set1_epi8(kPageMark);
  Block block;
  for (std::size_t part = 0; part < 4; ++part) {
    const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    const __m128i terminator =
        _mm_or_si128(_mm_cmpeq_epi8(data, lineFeed), _mm_cmpeq_epi8(data, endOfFile));
    const __m128i mark = _mm_or_si128(terminator, _mm_cmpeq_epi8(data, pageMark));
    block.terminator[part] = terminator;
    const auto shift = static_cast<unsigned>(16 * part);
    block.masks.terminators |=
        std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(terminator))} << shift;
    block.masks.marks |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(mark))}
                         << shift;
  }
  return block;
}
#else
class TerminatorCount {
 public:
  void Add(std::uint64_t terminators) {
    total_ += static_cast<std::uint32_t>(std::popcount(terminators));
  }
  std::uint32_t Total() const { return total_; }

 private:
  std::uint32_t total_ = 0;
};

struct Block {
  std::uint64_t terminator;
  BlockMasks masks;
};

Block Scan(const std::uint8_t* bytes) {
  Block block;
  for (std::size_t i = 0; i < kBlock; ++i) {
    const std::uint8_t byte = bytes[i];
    const bool terminator = byte == kLineFeed || byte == kEndOfFileMark;
    block.masks.terminators |= static_cast<std::uint64_t>(terminator) << i;
    block.masks.marks |= static_cast<std::uint64_t>(terminator || byte == kPageMark) << i;
  }
  block.terminator = block.masks.terminators;
  return block;
}
#endif

// Where counting whole lines in one chunk got to.
struct Skipped {
  std::size_t lineStart = 0;  // the line ReadLine is to read next
  std::uint32_t lines = 0;    // lines passed before it
};

// One block's masks, from a line start on: bit i of `starts` marks a line start
// at byte i. As long as every line so far began with an ordinary byte, each line
// ends at its terminator and the next begins right after it. A line start that is
// a terminator or "@" stops the count: ReadLine decides about that line. True
// when the block holds such a stop; `skipped` then tells where.
inline bool StopsIn(const BlockMasks& masks, std::size_t at, std::uint64_t& carry,
                    Skipped& skipped) {
  const std::uint64_t starts = (masks.terminators << 1) | carry;
  const std::uint64_t stops = starts & masks.marks;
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

Skipped SkipBlocks(const std::uint8_t* data, std::size_t start, std::size_t size) {
  Skipped skipped{start, 0};
  std::uint64_t carry = 1;  // the first block's first byte starts a line
  TerminatorCount counted;  // in the blocks passed whole
  for (std::size_t at = start; at + kBlock <= size; at += kBlock) {
    const Block block = Scan(data + at);
    if (StopsIn(block.masks, at, carry, skipped)) break;
    counted.Add(block.terminator);
  }
  skipped.lines += counted.Total();
  return skipped;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TESSARY_WIDE_SCAN 1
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
      const __m256i terminator =
          _mm256_or_si256(_mm256_cmpeq_epi8(bytes, lineFeed), _mm256_cmpeq_epi8(bytes, endOfFile));
      const __m256i mark = _mm256_or_si256(terminator, _mm256_cmpeq_epi8(bytes, pageMark));
      const auto shift = static_cast<unsigned>(32 * half);
      masks.terminators |=
          std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(terminator))} << shift;
      masks.marks |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(mark))} << shift;
    }
    if (StopsIn(masks, at, carry, skipped)) break;
    counted += static_cast<std::uint32_t>(std::popcount(masks.terminators));
  }
  skipped.lines += counted;
  return skipped;
}

#endif

bool wideScanAllowed = true;

bool WideScanWorks() {
#if defined(TESSARY_WIDE_SCAN)
  static const bool works = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return works && wideScanAllowed;
#else
  return false;
#endif
}

}  // namespace

bool PageLineScan::AllowWideScan(bool allowed) {
  wideScanAllowed = allowed;
  return WideScanWorks();
}

void PageLineScan::SkipPlainLines(std::uint32_t& lines) {
  const std::uint16_t capacity = ChunkCapacity(document_.RecordSize());
  const auto chunkIndex = static_cast<std::size_t>(position_) / capacity;
  if (chunkIndex >= document_.ChunkCount()) return;
  const MemoryChunk& chunk = document_.Chunk(chunkIndex);
  const std::size_t start = static_cast<std::size_t>(position_) % capacity;
#if defined(TESSARY_WIDE_SCAN)
  const Skipped skipped = WideScanWorks() ? SkipBlocksWide(chunk.data.get(), start, chunk.size)
                                          : SkipBlocks(chunk.data.get(), start, chunk.size);
#else
  const Skipped skipped = SkipBlocks(chunk.data.get(), start, chunk.size);
#endif
  // Past the last whole block, ReadLine takes the line that begins last, which may
  // run on into the next chunk.
  lines += skipped.lines;
  position_ = static_cast<std::int32_t>(chunkIndex * capacity + skipped.lineStart);
}

bool PageLineScan::NextPageLine(std::uint32_t& lines) {
  lines = 0;
  while (!AtEnd()) {
    SkipPlainLines(lines);
    if (AtEnd()) break;
    document_.ReadLine(position_, line_);
    ++lines;
    if (IsPageLine(line_.View())) return true;
  }
  return false;
}

}  // namespace tessary::document
