/*
 * Splits document text into drawn characters, and measures, cuts, writes and converts it by them.
 * NextDrawnCharacter makes the decision for one character; the UTF-8 loops here advance by the
 * length it returns, so that must never be 0. Writing and measuring thus agree on where characters
 * end. Code page 437 mostly takes a shortcut, one byte being one cell.
 */
#include "viewer/render/document_text.h"

#include <cstdint>

#include "platform/cp437.h"
#include "text/utf8_sequence.h"
#include "text/utf8_text.h"

namespace tessary::viewer {

namespace {

constexpr bool IsConsoleControl(std::uint8_t byte) {
  return byte == 0x07 || byte == 0x08 || byte == 0x0A || byte == 0x0D;
}

}  // namespace

DrawnCharacter NextDrawnCharacter(text::TextEncoding encoding, std::string_view text) {
  const auto first = static_cast<std::uint8_t>(text.front());
  DrawnCharacter drawn;
  drawn.consoleControl = IsConsoleControl(first);
  if (encoding == text::TextEncoding::Cp437) {
    drawn.shown = platform::Cp437Glyph(first);
    return drawn;
  }
  // Tested before decoding, so the defaults of one byte and one cell stand for a control in UTF-8
  // too.
  if (drawn.consoleControl) {
    drawn.shown = text::ShownCharacter(first);
    return drawn;
  }
  const text::DecodedCharacter decoded = text::DecodeCharacter(text);
  drawn.length = decoded.length;
  drawn.shown =
      text::ShownCharacter(decoded.valid ? decoded.character : text::kReplacementCharacter);
  // The width is that of the character shown, so an ill-formed sequence counts the cells of its
  // replacement.
  drawn.cells = text::CharacterWidth(drawn.shown);
  return drawn;
}

void WriteDocumentText(screen::TextConsole& console, text::TextEncoding encoding,
                       std::string_view text) {
  if (encoding == text::TextEncoding::Cp437) {
    console.WriteText(text);
    return;
  }
  while (!text.empty()) {
    const DrawnCharacter drawn = NextDrawnCharacter(encoding, text);
    // The raw byte goes out, not its glyph, so that the console acts on it.
    if (drawn.consoleControl) {
      console.WriteChar(text.front());
    } else {
      console.WriteCharacter(drawn.shown);
    }
    text.remove_prefix(drawn.length);
  }
}

std::size_t CellCount(text::TextEncoding encoding, std::string_view text) {
  if (encoding == text::TextEncoding::Cp437) return text.size();
  std::size_t cells = 0;
  while (!text.empty()) {
    const DrawnCharacter drawn = NextDrawnCharacter(encoding, text);
    cells += static_cast<std::size_t>(drawn.cells);
    text.remove_prefix(drawn.length);
  }
  return cells;
}

std::size_t BytesWithinCells(text::TextEncoding encoding, std::string_view text,
                             std::size_t cells) {
  if (encoding == text::TextEncoding::Cp437) return std::min(text.size(), cells);
  std::size_t bytes = 0;
  std::size_t used = 0;
  while (bytes < text.size()) {
    const DrawnCharacter drawn = NextDrawnCharacter(encoding, text.substr(bytes));
    used += static_cast<std::size_t>(drawn.cells);
    // The character that would overrun is left out whole. For "a" and a three-byte wide character
    // in 2 cells, used goes 1, then 3, and the result is 1 byte. A mark of no cells leaves used
    // unchanged, so it is still taken at the limit.
    if (used > cells) break;
    bytes += drawn.length;
  }
  return bytes;
}

std::string_view ShownName(text::TextEncoding encoding, std::string_view name,
                           std::size_t capacity) {
  // A name shorter than its capacity was not cut, so its end is left alone.
  if (encoding == text::TextEncoding::Cp437 || name.size() < capacity) return name;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  // The last byte that is no continuation byte begins the last character, when it
  // lies within the longest sequence's reach of the end.
  for (std::size_t back = 1; back <= 3 && back <= name.size(); ++back) {
    const std::size_t start = name.size() - back;
    if ((bytes[start] & 0xC0) == 0x80) continue;
    const text::SequenceRule rule = text::RuleOf(bytes[start]);
    // A name ending in E4 B8 reaches E4 at back 2; its sequence needs 3 bytes and both present
    // ones fit, so both are dropped. A complete character, or bytes that do not match the rule,
    // stay.
    const bool cutShort =
        rule.length > back && text::MatchedLength(bytes + start, back, rule) == back;
    return cutShort ? name.substr(0, start) : name;
  }
  return name;
}

text::TextEncoding FileNameEncoding(std::string_view name) {
  return text::DetectEncoding({reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
}

std::string ShownUtf8(text::TextEncoding encoding, std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const DrawnCharacter drawn = NextDrawnCharacter(encoding, text);
    // Controls are written as their glyphs as well, since shown is used without looking at
    // consoleControl.
    text::AppendUtf8(shown, drawn.shown);
    text.remove_prefix(drawn.length);
  }
  return shown;
}

}  // namespace tessary::viewer
