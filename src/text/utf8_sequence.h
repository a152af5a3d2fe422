#pragma once

#include <cstddef>
#include <cstdint>

namespace tessary::text {

// The well-formed UTF-8 sequences by their first byte: how long they are and which
// values their second byte may take (the later bytes are always 80h to BFh). These
// ranges are what keep out overlong forms (E0 80..9F, F0 80..8F), surrogates
// (ED A0..BF) and values above U+10FFFF (F4 90.., F5..FF).
struct SequenceRule {
  std::uint8_t length = 0;  // 0: the byte starts no sequence
  std::uint8_t secondLow = 0x80;
  std::uint8_t secondHigh = 0xBF;
};

constexpr SequenceRule RuleOf(std::uint8_t lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead < 0xC2) return {};
  if (lead < 0xE0) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead < 0xF0) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead < 0xF4) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {};
}

// How many of the `count` bytes at `bytes` (at least one) begin a well-formed
// sequence: rule.length when they hold one whole, fewer when it is cut short or
// broken; at least 1. The maximal subpart of an ill-formed sequence is that long.
constexpr std::size_t MatchedLength(const std::uint8_t* bytes, std::size_t count,
                                    SequenceRule rule) {
  if (rule.length <= 1) return 1;
  std::size_t matched = 1;
  if (count < 2 || bytes[1] < rule.secondLow || bytes[1] > rule.secondHigh) return matched;
  for (matched = 2; matched < rule.length && matched < count; ++matched) {
    if ((bytes[matched] & 0xC0) != 0x80) break;
  }
  return matched;
}

}  // namespace tessary::text
