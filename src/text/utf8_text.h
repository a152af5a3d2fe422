#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessary::text {

// Characters of UTF-8 text as the screen shows them. Widths and case folding come
// from utf8proc, never from the locale, so that every terminal and every test lays
// text out alike.

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// One character taken from the front of some bytes.
struct DecodedCharacter {
  char32_t character = kReplacementCharacter;
  std::size_t length = 1;  // bytes consumed: 1 to 4, never more than were given
  bool valid = false;      // false: the bytes were no well-formed sequence
};

// Decodes the character at the front of `bytes`, which must not be empty. An
// ill-formed sequence (a stray continuation byte, a truncated or overlong form, a
// surrogate, a value above U+10FFFF) gives U+FFFD and consumes its maximal subpart:
// the longest start of a well-formed sequence, at least one byte. So "\xE2\x82" then
// "A" is one U+FFFD followed by "A", and "\xF0\x80" is two U+FFFD.
DecodedCharacter DecodeCharacter(std::string_view bytes);

// What a character shows as: itself, unless it would act on the terminal or on the
// direction of the text around it. The C0 controls 00h to 1Fh show as their Control
// Pictures (U+2400 to U+241F, tab as U+2409), DEL as U+2421; the C1 controls U+0080
// to U+009F, the line and paragraph separators and the bidirectional controls
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) as U+FFFD; so do
// surrogates and values above U+10FFFF.
char32_t ShownCharacter(char32_t character);

// The cells the character takes as shown (after ShownCharacter): 0 for a combining
// mark or another character of no width, which joins the character before it; 2
// for a wide character (CJK, most emoji); 1 otherwise.
int CharacterWidth(char32_t character);

// The one character that `base` followed by the combining `mark` composes to, when
// Unicode has it (e and U+0301 give U+00E9).
std::optional<char32_t> ComposeCharacters(char32_t base, char32_t mark);

// Simple case folding, character by character: "DÉJÀ" and "déjà" fold alike. A
// character whose full folding is several characters keeps one (ẞ folds to ß, not
// to "ss"; ß stays ß). Ill-formed bytes are kept as they are, not made U+FFFD, so
// that they still match only themselves.
std::string FoldCase(std::string_view utf8);
char32_t FoldCharacter(char32_t character);

// Appends a character as UTF-8; a value that is no character appends U+FFFD.
void AppendUtf8(std::string& out, char32_t character);

}  // namespace tessary::text
