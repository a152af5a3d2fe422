#include "text/text_encoding.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "text/utf8_sequence.h"

namespace tessary::text {

namespace {

constexpr std::uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// What a scan of some bytes found.
struct ScanResult {
  bool illFormed = false;
  bool multiByte = false;
  std::size_t cutAt = 0;  // where a sequence begins that the bytes end inside; else their size
};

ScanResult Scan(const std::uint8_t* bytes, std::size_t count) {
  ScanResult result;
  std::size_t at = 0;
  while (at < count) {
    // ASCII, 16 bytes at a time: the usual bulk of a document.
    while (count - at >= 16) {
      std::uint64_t first = 0, second = 0;
      std::memcpy(&first, bytes + at, 8);
      std::memcpy(&second, bytes + at + 8, 8);
      if (((first | second) & kHighBits) != 0) break;
      at += 16;
    }
    // Then straight to the next byte beyond ASCII, 8 bytes at a time: the first
    // byte of the word with its high bit set is the lowest one on a little-endian
    // processor.
    while (count - at >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes + at, 8);
      const std::uint64_t high = word & kHighBits;
      if (high != 0) {
        const int bit = std::endian::native == std::endian::little ? std::countr_zero(high)
                                                                   : std::countl_zero(high);
        at += static_cast<std::size_t>(bit) / 8;
        break;
      }
      at += 8;
    }
    if (at == count) break;
    if (bytes[at] < 0x80) {
      ++at;
      continue;
    }
    const SequenceRule rule = RuleOf(bytes[at]);
    const std::size_t left = count - at;
    const std::size_t matched = MatchedLength(bytes + at, left, rule);
    if (rule.length != 0 && matched == left && matched < rule.length) {
      result.cutAt = at;  // the rest of it may come with the next piece
      return result;
    }
    if (rule.length == 0 || matched < rule.length) {
      result.illFormed = true;
      return result;
    }
    result.multiByte = true;
    at += matched;
  }
  result.cutAt = count;
  return result;
}

}  // namespace

void EncodingDetector::FeedPending(std::span<const std::uint8_t>& bytes) {
  // Complete the sequence the last piece ended inside, from the front of this one.
  const SequenceRule rule = RuleOf(pending_[0]);
  while (pendingLength_ < rule.length && !bytes.empty()) {
    pending_[pendingLength_++] = bytes.front();
    bytes = bytes.subspan(1);
    const std::size_t matched = MatchedLength(pending_, pendingLength_, rule);
    if (matched < pendingLength_) {
      illFormed_ = true;
      return;
    }
  }
  if (pendingLength_ == rule.length) {
    multiByte_ = true;
    pendingLength_ = 0;
  }
}

void EncodingDetector::Feed(std::span<const std::uint8_t> bytes) {
  if (Decided()) return;
  if (bytes.empty()) return;
  if (fed_ < sizeof kByteOrderMark) {
    // The mark counts only at the very start; a first piece may be shorter than it.
    const std::size_t seen = static_cast<std::size_t>(fed_);
    const std::size_t compared = std::min(bytes.size(), sizeof kByteOrderMark - seen);
    startsWithMark_ =
        startsWithMark_ && std::memcmp(bytes.data(), kByteOrderMark + seen, compared) == 0;
  }
  fed_ += bytes.size();
  if (startsWithMark_ && fed_ >= sizeof kByteOrderMark) {
    byteOrderMark_ = true;
    return;
  }
  if (pendingLength_ != 0) {
    FeedPending(bytes);
    if (illFormed_ || pendingLength_ != 0) return;
  }
  const ScanResult scan = Scan(bytes.data(), bytes.size());
  illFormed_ = scan.illFormed;
  multiByte_ = multiByte_ || scan.multiByte;
  if (illFormed_) return;
  pendingLength_ = bytes.size() - scan.cutAt;
  std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(scan.cutAt), bytes.end(), pending_);
}

TextEncoding EncodingDetector::Result() const {
  if (byteOrderMark_) return TextEncoding::Utf8;
  // A document that ends inside a sequence is not well-formed.
  if (illFormed_ || pendingLength_ != 0 || !multiByte_) return TextEncoding::Cp437;
  return TextEncoding::Utf8;
}

TextEncoding DetectEncoding(std::span<const std::uint8_t> bytes) {
  EncodingDetector detector;
  detector.Feed(bytes);
  return detector.Result();
}

void EncodingByParts::Scan(std::size_t offset, std::span<const std::uint8_t> bytes) {
  Part part;
  part.offset = offset;
  part.size = bytes.size();
  std::copy_n(bytes.begin(), std::min(bytes.size(), sizeof part.start), part.start);
  // Up to three continuation bytes may end a sequence begun in the part before;
  // one more is ill-formed wherever that began, which the scan finds.
  while (part.headLength < std::min(bytes.size(), sizeof part.head) &&
         (bytes[part.headLength] & 0xC0) == 0x80) {
    part.head[part.headLength] = bytes[part.headLength];
    ++part.headLength;
  }
  const ScanResult scan =
      text::Scan(bytes.data() + part.headLength, bytes.size() - part.headLength);
  part.illFormed = scan.illFormed;
  part.multiByte = scan.multiByte;
  if (!scan.illFormed) {
    const std::size_t cut = part.headLength + scan.cutAt;
    part.tailLength = bytes.size() - cut;
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(cut), bytes.end(), part.tail);
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  parts_.push_back(part);
}

TextEncoding EncodingByParts::Result(std::size_t total) const {
  std::vector<Part> parts;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    parts = parts_;
  }
  std::sort(parts.begin(), parts.end(),
            [](const Part& a, const Part& b) { return a.offset < b.offset; });
  std::uint8_t start[sizeof kByteOrderMark] = {};
  std::size_t startLength = 0;
  std::size_t covered = 0;
  bool illFormed = false;
  bool multiByte = false;
  // The sequence that the parts so far end inside.
  std::uint8_t open[4] = {};
  std::size_t openLength = 0;
  for (const Part& part : parts) {
    if (part.offset != covered) return TextEncoding::Cp437;  // a gap or an overlap
    covered += part.size;
    for (std::size_t n = 0; n < part.size && n < sizeof part.start && startLength < sizeof start;
         ++n) {
      start[startLength++] = part.start[n];
    }
    if (illFormed) continue;  // only the mark can still decide
    illFormed = part.illFormed;
    multiByte = multiByte || part.multiByte;
    // What was left open and this part's leading continuation bytes must make
    // whole sequences, or one still open when the part is nothing else.
    std::uint8_t joint[sizeof open + sizeof part.head] = {};
    std::copy_n(open, openLength, joint);
    std::copy_n(part.head, part.headLength, joint + openLength);
    const std::size_t jointLength = openLength + part.headLength;
    const ScanResult scan = text::Scan(joint, jointLength);
    const bool whole = scan.cutAt == jointLength;
    if (scan.illFormed || (!whole && part.headLength != part.size)) {
      illFormed = true;
      continue;
    }
    multiByte = multiByte || (whole && jointLength != 0);
    if (whole) {
      openLength = part.tailLength;
      std::copy_n(part.tail, part.tailLength, open);
    } else {
      openLength = jointLength - scan.cutAt;
      std::copy_n(joint + scan.cutAt, openLength, open);
    }
  }
  if (covered != total) return TextEncoding::Cp437;
  if (startLength == sizeof start && std::memcmp(start, kByteOrderMark, sizeof start) == 0) {
    return TextEncoding::Utf8;
  }
  if (illFormed || openLength != 0 || !multiByte) return TextEncoding::Cp437;
  return TextEncoding::Utf8;
}

}  // namespace tessary::text
