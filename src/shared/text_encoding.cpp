#include "shared/text_encoding.h"

#include <algorithm>
#include <cstring>

#include "shared/utf8_sequence.h"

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

}  // namespace tessary::text
