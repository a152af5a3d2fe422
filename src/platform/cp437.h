#pragma once

#include <cstdint>
#include <optional>

namespace tessary::platform {

// The glyph that code page 437 shows for a byte, as a Unicode code point. Every byte
// has one, control bytes included, so any byte can be drawn as a glyph and none ever
// reaches a terminal as a control character. Byte 0 shows as a blank.
char32_t Cp437Glyph(std::uint8_t byte);

// The byte whose glyph is this code point, if code page 437 has it.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t codePoint);

}  // namespace tessary::platform
