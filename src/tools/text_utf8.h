#pragma once

#include <string>
#include <string_view>

namespace tessary::tools {

// Document bytes as the code page 437 glyphs they show, in UTF-8. Every byte has a
// glyph, so nothing of a document reaches the output as a control byte.
std::string Utf8FromCp437(std::string_view bytes);

// The same in double quotes, for naming a page, a link or a program in a message.
std::string Quoted(std::string_view bytes);

}  // namespace tessary::tools
