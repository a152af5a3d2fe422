/*
 * Builds the cell that shows a character, and folds a combining mark into a cell already written
 * by composing the two and building that cell anew.
 */
#include "screen/character_cell.h"

#include <optional>

#include "platform/cp437.h"
#include "text/utf8_text.h"

namespace tessary::screen {

platform::Cell CellShowing(char32_t character, std::uint8_t attribute) {
  const std::optional<std::uint8_t> byte = platform::Cp437FromUnicode(character);
  return byte ? platform::Cell{*byte, attribute, platform::kNoExtraCharacter}
              : platform::Cell{kStandInByte, attribute, character};
}

bool JoinMark(platform::Cell& before, char32_t mark) {
  if (before.extra == platform::kWideContinuation) return false;
  const char32_t base = before.extra != platform::kNoExtraCharacter
                            ? before.extra
                            : platform::Cp437Glyph(before.character);
  const std::optional<char32_t> composed = text::ComposeCharacters(base, mark);
  if (!composed || text::CharacterWidth(*composed) != 1) return false;
  // With "e" in the cell and U+0301 as the mark, the composed U+00E9 is in code page 437, so the
  // cell becomes the plain byte 82h with no extra.
  before = CellShowing(*composed, before.attribute);
  return true;
}

}  // namespace tessary::screen
