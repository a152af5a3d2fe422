// UTF-8 decoding, what characters show as, their widths, folding and the choice of
// a document's encoding, over arbitrary bytes. Each decode takes 1 to 4 bytes within
// the input, and a well-formed character re-encodes to exactly those bytes; what a
// character shows as is never a control and takes 0 to 2 cells; folding is stable;
// the encoding is the same whole and in pieces, and agrees with the decoder.
//
// Input: one byte of piece length for the detector (0: one piece), then the bytes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "text/text_encoding.h"
#include "text/utf8_text.h"

namespace {

using tessary::fuzz::Require;
using namespace tessary::text;

void CheckCharacter(char32_t character) {
  const char32_t shown = ShownCharacter(character);
  Require(!tessary::fuzz::ActsOnTerminal(shown), "a control shows as itself");
  Require(ShownCharacter(shown) == shown, "what shows is not shown as itself");
  const int width = CharacterWidth(character);
  Require(width >= 0 && width <= 2, "a width outside 0 to 2");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessary::fuzz::InputReader input(data, size);
  const std::size_t piece = input.Byte();
  const std::string bytes(input.Rest());
  const std::span<const std::uint8_t> all(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          bytes.size());

  bool allValid = true, multiByte = false;
  for (std::size_t at = 0; at < bytes.size();) {
    const DecodedCharacter decoded = DecodeCharacter(std::string_view(bytes).substr(at));
    Require(decoded.length >= 1 && decoded.length <= 4, "a decode took no byte or more than four");
    Require(decoded.length <= bytes.size() - at, "a decode took bytes beyond the input");
    if (decoded.valid) {
      std::string again;
      AppendUtf8(again, decoded.character);
      Require(again == bytes.substr(at, decoded.length), "a character re-encodes otherwise");
    } else {
      Require(decoded.character == kReplacementCharacter, "an ill-formed sequence not U+FFFD");
      allValid = false;
    }
    multiByte = multiByte || decoded.length > 1;
    CheckCharacter(decoded.character);
    CheckCharacter(FoldCharacter(decoded.character));
    at += decoded.length;
  }
  for (std::size_t i = 0; i + 4 <= bytes.size() && i < 64; i += 4) {
    std::uint32_t value = 0;
    for (std::size_t j = 0; j < 4; ++j)
      value = value << 8 | static_cast<std::uint8_t>(bytes[i + j]);
    CheckCharacter(static_cast<char32_t>(value));
  }

  const std::string folded = FoldCase(bytes);
  Require(FoldCase(folded) == folded, "folding twice changes the text");

  const TextEncoding whole = DetectEncoding(all);
  EncodingDetector detector;
  const std::size_t step = piece == 0 ? all.size() + 1 : piece;
  for (std::size_t at = 0; at < all.size(); at += step) {
    detector.Feed(all.subspan(at, std::min(step, all.size() - at)));
  }
  Require(detector.Result() == whole, "the encoding differs when fed in pieces");
  // The same pieces scanned as parts, last first, as threads may finish them.
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < all.size(); at += step) starts.push_back(at);
  EncodingByParts parts;
  for (auto at = starts.rbegin(); at != starts.rend(); ++at) {
    parts.Scan(*at, all.subspan(*at, std::min(step, all.size() - *at)));
  }
  Require(parts.Result(all.size()) == whole, "the encoding differs when scanned in parts");
  const bool marked = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  const TextEncoding expected =
      marked || (allValid && multiByte) ? TextEncoding::Utf8 : TextEncoding::Cp437;
  Require(whole == expected, "the encoding disagrees with the decoder");
  return 0;
}
