/*
 * Turns bytes from outside into text a terminal shows instead of obeying, and keeps on each stream
 * a mark of where it leads. The mark sits in the stream's own iword slot, so MarkMessageSink has
 * to come before a write for the escaping to apply to it. WriteOutsideText reads the mark back,
 * and OutsideText then chooses between escaping and a plain copy.
 */
#include "text/terminal_text.h"

#include <cstdint>

#include "text/utf8_text.h"

namespace tessary::text {

namespace {

// The stream's word that says where it goes (0, the default: a file).
int SinkWordIndex() {
  // Each xalloc call hands out a new slot, so the index is taken once and kept; otherwise marking
  // and reading would use different slots.
  static const int index = std::ios_base::xalloc();
  return index;
}

bool ActsOnTerminal(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

void AppendHexEscape(std::string& out, std::uint8_t byte) {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

}  // namespace

std::string EscapedForTerminal(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const DecodedCharacter decoded = DecodeCharacter(bytes);
    const std::string_view taken = bytes.substr(0, decoded.length);
    if (decoded.valid && decoded.character == U'\\') {
      out += "\\\\";
    } else if (!decoded.valid || ActsOnTerminal(decoded.character)) {
      // A valid control can span two bytes: U+009B arrives as C2 9B and leaves as \xc2\x9b.
      for (const char byte : taken) AppendHexEscape(out, static_cast<std::uint8_t>(byte));
    } else {
      out += taken;
    }
    bytes.remove_prefix(decoded.length);
  }
  return out;
}

void MarkMessageSink(std::ostream& stream, MessageSink sink) {
  stream.iword(SinkWordIndex()) = sink == MessageSink::Terminal ? 1 : 0;
}

MessageSink MessageSinkOf(std::ostream& stream) {
  return stream.iword(SinkWordIndex()) == 1 ? MessageSink::Terminal : MessageSink::File;
}

std::string OutsideText(MessageSink sink, std::string_view bytes) {
  return sink == MessageSink::Terminal ? EscapedForTerminal(bytes) : std::string(bytes);
}

std::string OutsideText(std::ostream& stream, std::string_view bytes) {
  return OutsideText(MessageSinkOf(stream), bytes);
}

void WriteOutsideText(std::ostream& stream, std::string_view bytes) {
  stream << OutsideText(stream, bytes);
}

}  // namespace tessary::text
