#pragma once

#include <cstdint>

namespace tessary::viewer {

// How often a byte stands in ordinary English text, letter case aside (T counts as
// t), in parts per hundred thousand: a space about one byte in six, "e" one in ten,
// "z" a few in ten thousand. Bytes that English text hardly holds (controls other
// than the line ends, bytes above 7Fh) count as the rarest. What the search
// anchors on is chosen by it.
std::uint32_t EnglishFrequency(std::uint8_t byte);

// How often two bytes stand side by side in English text, letter case aside, in
// parts per ten thousand million: the product of their frequencies, but for the
// pairs that English holds far more often than that ("th", "ng", "e " and the
// like), whose own frequency counts.
std::uint64_t EnglishPairFrequency(std::uint8_t first, std::uint8_t second);

}  // namespace tessary::viewer
