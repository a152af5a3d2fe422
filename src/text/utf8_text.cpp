/*
 * Decodes, measures, folds and composes single characters of UTF-8 text. DecodeCharacter and
 * AppendUtf8 are the two ends the rest is built on: FoldCase decodes, folds and appends again,
 * while ComposeCharacters encodes a pair, lets utf8proc compose it and decodes the answer.
 * CharacterWidth measures what ShownCharacter returns, so layout and display agree.
 */
#include "text/utf8_text.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

#include "text/ascii_case.h"
#include "text/utf8_sequence.h"

namespace tessary::text {

namespace {

bool IsCharacter(char32_t character) {
  return character <= 0x10FFFF && (character < 0xD800 || character > 0xDFFF);
}

bool IsBidirectionalControl(char32_t character) {
  return character == 0x061C || character == 0x200E || character == 0x200F ||
         (character >= 0x202A && character <= 0x202E) ||
         (character >= 0x2066 && character <= 0x2069);
}

}  // namespace

DecodedCharacter DecodeCharacter(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const SequenceRule rule = RuleOf(data[0]);
  if (rule.length == 1) return DecodedCharacter{data[0], 1, true};
  const std::size_t matched = MatchedLength(data, bytes.size(), rule);
  // For a byte that starts no sequence the rule's length is 0 while MatchedLength still returns 1,
  // so the first test alone would miss it.
  if (matched < rule.length || rule.length == 0) {
    return DecodedCharacter{kReplacementCharacter, matched, false};
  }
  // Indexed by sequence length, this keeps the lead byte's value bits. E2 82 AC has length 3: E2
  // gives 2, 82 makes it 82h, and AC makes it U+20AC.
  static constexpr std::uint8_t kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t character = data[0] & kLeadBits[rule.length];
  for (std::size_t i = 1; i < matched; ++i) character = (character << 6) | (data[i] & 0x3F);
  return DecodedCharacter{character, matched, true};
}

char32_t ShownCharacter(char32_t character) {
  if (character < 0x20) return 0x2400 + character;
  if (character == 0x7F) return 0x2421;
  if (character < 0x7F) return character;
  // ASCII has returned by now, so the first test catches just U+0080 to U+009F.
  if (character <= 0x9F || character == 0x2028 || character == 0x2029 ||
      IsBidirectionalControl(character) || !IsCharacter(character)) {
    return kReplacementCharacter;
  }
  return character;
}

int CharacterWidth(char32_t character) {
  const char32_t shown = ShownCharacter(character);
  if (shown < 0x7F) return 1;
  const int width = utf8proc_charwidth(static_cast<utf8proc_int32_t>(shown));
  // A negative width from utf8proc still takes one cell, and nothing takes more than two.
  return width < 0 ? 1 : (width > 2 ? 2 : width);
}

std::optional<char32_t> ComposeCharacters(char32_t base, char32_t mark) {
  std::string both;
  AppendUtf8(both, base);
  AppendUtf8(both, mark);
  utf8proc_uint8_t* composed = nullptr;
  const utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(both.data()),
                   static_cast<utf8proc_ssize_t>(both.size()), &composed,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  // utf8proc_map allocates its result with malloc. Owning it before the length is checked frees it
  // on every return; after a failure the pointer is null, which free accepts.
  const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(composed, &std::free);
  if (length <= 0) return std::nullopt;
  const std::string_view result(reinterpret_cast<const char*>(composed),
                                static_cast<std::size_t>(length));
  const DecodedCharacter first = DecodeCharacter(result);
  // A pair with no composed form comes back as two characters: x and U+0301 stay 78 CC 81, where
  // the first character takes 1 byte of 3.
  if (!first.valid || first.length != result.size()) return std::nullopt;
  return first.character;
}

char32_t FoldCharacter(char32_t character) {
  if (character < 0x80) {
    return AsciiLower(character);
  }
  if (!IsCharacter(character)) return character;
  utf8proc_int32_t folded[4];
  utf8proc_int32_t boundary = 0;
  const utf8proc_ssize_t count = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(character),
                                                         folded, 4, UTF8PROC_CASEFOLD, &boundary);
  // A count above 1 means a longer folding and a negative one an error; both go on to the
  // one-to-one mapping below.
  if (count == 1) return static_cast<char32_t>(folded[0]);
  // Full folding gives several characters (ß to "ss"): simple folding keeps one.
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(character)));
}

std::string FoldCase(std::string_view utf8) {
  std::string folded;
  folded.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (byte < 0x80) {
      folded += AsciiLower(utf8[at]);
      ++at;
      continue;
    }
    const DecodedCharacter decoded = DecodeCharacter(utf8.substr(at));
    if (decoded.valid) {
      // The folded character may take fewer bytes than the original (the Kelvin sign U+212A, three
      // bytes, becomes k), so offsets into the result need not match the input.
      AppendUtf8(folded, FoldCharacter(decoded.character));
    } else {
      folded.append(utf8.substr(at, decoded.length));
    }
    at += decoded.length;
  }
  return folded;
}

void AppendUtf8(std::string& out, char32_t character) {
  // Replaced before encoding, so that surrogates and values above U+10FFFF never reach the output.
  if (!IsCharacter(character)) character = kReplacementCharacter;
  utf8proc_uint8_t bytes[4];
  const utf8proc_ssize_t length =
      utf8proc_encode_char(static_cast<utf8proc_int32_t>(character), bytes);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

}  // namespace tessary::text
