/*
 * Turns document bytes into UTF-8 for output, either one by one as code page 437 glyphs or, for
 * quoted names in messages, by the document's own encoding.
 */
#include "tools/text_utf8.h"

#include <cstdint>

#include "platform/cp437.h"
#include "text/short_string.h"
#include "text/utf8_text.h"
#include "viewer/render/document_text.h"

namespace tessary::tools {

std::string Utf8FromCp437(std::string_view bytes) {
  std::string text;
  // A lower bound only: a glyph outside ASCII takes more than one byte.
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    text::AppendUtf8(text, platform::Cp437Glyph(static_cast<std::uint8_t>(byte)));
  }
  return text;
}

std::string Quoted(text::TextEncoding encoding, std::string_view bytes) {
  return '"' +
         viewer::ShownUtf8(encoding, viewer::ShownName(encoding, bytes, PageName::kCapacity)) + '"';
}

}  // namespace tessary::tools
