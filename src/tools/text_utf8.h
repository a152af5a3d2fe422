#pragma once

#include <string>
#include <string_view>

#include "text/text_encoding.h"

namespace tessary::tools {

// Document bytes as the code page 437 glyphs they show, in UTF-8. Every byte has a
// glyph, so nothing of a document reaches the output as a control byte.
std::string Utf8FromCp437(std::string_view bytes);

// Document text in double quotes, for naming a page, a link or a program in a
// message: as it shows in a document of that encoding (a name cut to its 40 bytes
// without the character the cut broke).
std::string Quoted(text::TextEncoding encoding, std::string_view bytes);

}  // namespace tessary::tools
