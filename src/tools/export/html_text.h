#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/text_encoding.h"
#include "viewer/viewer_state.h"

namespace tessary::tools {

// Document bytes as HTML text: the characters they show in a document of that
// encoding (in a code page 437 one each byte's glyph), in UTF-8, with the
// characters that HTML gives a meaning (& < > " ') written as references, so the
// text is safe inside elements and quoted attributes alike.
std::string HtmlText(text::TextEncoding encoding, std::string_view bytes);

// The file that holds record n of the index: "index.html" for the home page, then
// "page-N.html" or "page-N-words.html", the words made of the ASCII letters and
// digits of the name alone. Never anything a page name could steer out of the
// site's directory.
std::string PageFileName(std::uint32_t record, std::string_view pageName);

// The site's stylesheet: the page area, its heading, links, program links and the
// highlight in the viewer's colours.
std::string StyleSheet(const viewer::ColourScheme& colours);

inline constexpr std::string_view kStyleSheetName = "tessary.css";

}  // namespace tessary::tools
