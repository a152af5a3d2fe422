#include "document/encoding_scan.h"

#include <algorithm>
#include <system_error>

namespace tessary::document {

namespace {

// What the first screen is judged by: the document's start (its mark, its preamble)
// and the bytes from a little before the screen's text to well past it.
constexpr std::size_t kLeadingSample = std::size_t{64} << 10;
constexpr std::size_t kSampleBefore = std::size_t{4} << 10;
constexpr std::size_t kSampleAfter = std::size_t{64} << 10;
// The scan lets the pages go after each window of this many bytes.
constexpr std::size_t kScanWindow = std::size_t{4} << 20;

bool IsContinuationByte(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// The byte at `at` (below the size).
std::uint8_t ByteAt(const MemoryFile& document, std::size_t at) {
  const std::size_t capacity = ChunkCapacity(document.RecordSize());
  return document.Chunk(at / capacity).data.get()[at % capacity];
}

// Feeds bytes [from, to) of the document to the detector, as the chunks hold them.
void FeedRange(const MemoryFile& document, std::size_t from, std::size_t to,
               text::EncodingDetector& detector) {
  const std::size_t capacity = ChunkCapacity(document.RecordSize());
  to = std::min(to, static_cast<std::size_t>(document.Size()));
  while (from < to && !detector.Decided()) {
    const MemoryChunk& chunk = document.Chunk(from / capacity);
    const std::size_t within = from % capacity;
    const std::size_t count = std::min<std::size_t>(to - from, chunk.size - within);
    if (count == 0) return;
    detector.Feed({chunk.data.get() + within, count});
    from += count;
  }
}

// Where the bytes from `at` on can be read on their own: past the continuation
// bytes of a sequence begun before it (at most three belong to one).
std::size_t SequenceStartFrom(const MemoryFile& document, std::size_t at) {
  const auto size = static_cast<std::size_t>(document.Size());
  for (int n = 0; n < 3 && at < size && IsContinuationByte(ByteAt(document, at)); ++n) ++at;
  return at;
}

}  // namespace

EncodingGuess GuessEncodingAround(const MemoryFile& document, std::int32_t offset) {
  const auto size = static_cast<std::size_t>(document.Size());
  const std::size_t around =
      std::min(size, static_cast<std::size_t>(std::max(offset, std::int32_t{0})));
  text::EncodingDetector leading;
  FeedRange(document, 0, kLeadingSample, leading);
  EncodingGuess guess;
  if (leading.Decided() && !leading.FoundIllFormed()) {
    return {text::TextEncoding::Utf8, true};  // the byte-order mark
  }
  bool illFormed = leading.FoundIllFormed();
  bool multiByte = leading.SawMultiByte();
  // The stretch around the screen, unless the leading one covered it.
  const std::size_t from = around > kSampleBefore ? around - kSampleBefore : 0;
  const bool covered = leading.FoundIllFormed() || from + kSampleAfter <= kLeadingSample;
  if (!covered) {
    text::EncodingDetector nearby;
    FeedRange(document, SequenceStartFrom(document, std::max(from, kLeadingSample)),
              around + kSampleAfter, nearby);
    illFormed = illFormed || nearby.FoundIllFormed();
    multiByte = multiByte || nearby.SawMultiByte();
  }
  // One ill-formed sequence makes the whole document code page 437.
  if (illFormed) return {text::TextEncoding::Cp437, true};
  guess.encoding = multiByte ? text::TextEncoding::Utf8 : text::TextEncoding::Cp437;
  // A document no longer than its leading stretch was read whole.
  if (size <= kLeadingSample) return {leading.Result(), true};
  return guess;
}

void EncodingScan::Start(const MemoryFile& document, const WorkNotices& notices) {
  Stop();
  stop_ = false;
  ended_ = false;
  pending_ = true;
  if (notices.started) notices.started();
  try {
    thread_ = std::thread([this, &document, ended = notices.ended] {
      Run(document);
      if (ended) ended();
    });
  } catch (const std::system_error&) {
    // No thread to be had: the scan is done here and now.
    Run(document);
    if (notices.ended) notices.ended();
  }
}

void EncodingScan::Run(const MemoryFile& document) {
  text::EncodingDetector detector;
  const auto size = static_cast<std::size_t>(document.Size());
  // Each window's pages go once the next one has been read: the system maps a
  // large block of the file cache (up to 2 MiB) whole when one page of it is read,
  // pages behind the one read included.
  for (std::size_t at = 0; at < size && !detector.Decided(); at += kScanWindow) {
    if (stop_.load(std::memory_order_relaxed)) break;
    const std::size_t end = std::min(size, at + kScanWindow);
    FeedRange(document, at, end, detector);
    if (at >= kScanWindow) document.ForgetPages(at - kScanWindow, at);
  }
  document.ForgetPages(0, size);
  if (stop_.load(std::memory_order_relaxed)) return;
  result_ = detector.Result();
  ended_.store(true, std::memory_order_release);
}

std::optional<text::TextEncoding> EncodingScan::TakeResult() {
  if (!pending_ || !ended_.load(std::memory_order_acquire)) return std::nullopt;
  if (thread_.joinable()) thread_.join();
  pending_ = false;
  return result_;
}

void EncodingScan::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  pending_ = false;
}

}  // namespace tessary::document
