/*
 * Supplies the pieces an HTML export is put together from: escaped text, file names and the
 * stylesheet. The functions keep no state and depend only on their arguments. Text is first turned
 * into the UTF-8 of its shown characters and then escaped, while file names are built from the raw
 * bytes of the page name. Colours come from text attributes, split into two palette indexes.
 */
#include "tools/export/html_text.h"

#include <array>

#include "text/ascii_case.h"
#include "viewer/render/document_text.h"

namespace tessary::tools {

namespace {

// Counts bytes of the words part, hyphens included, not words.
constexpr std::size_t kMostNameWords = 32;

// The 16 colours of the PC's text modes, in attribute order.
constexpr std::array<std::string_view, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// The low four bits choose among all 16 colours: attribute 0x1E gives index 14, "#ffff55".
std::string Foreground(TextAttribute attribute) {
  return std::string(kPalette[attribute & 0x0F]);
}
// Bit 7 is blink, not a colour.
std::string Background(TextAttribute attribute) {
  // Attribute 0x1E gives index 1, "#0000aa", and so does 0x9E, whose bit 7 the mask drops.
  return std::string(kPalette[(attribute >> 4) & 0x07]);
}

// Written out as ranges so that the locale plays no part and bytes beyond ASCII fail.
bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

// Escaping byte by byte works on UTF-8 because the bytes of a multi-byte character are all 0x80 or
// above and so match none of the cases.
std::string HtmlText(text::TextEncoding encoding, std::string_view bytes) {
  const std::string text = viewer::ShownUtf8(encoding, bytes);
  std::string html;
  html.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      case '\'':
        html += "&#39;";
        break;
      default:
        html += c;
    }
  }
  return html;
}

// The number alone makes the name unique; the words only help a reader. A run of other characters
// becomes one hyphen, and none is put at the start: record 3 named "C & D" gives
// "page-3-c-d.html". A name without ASCII letters or digits gives just "page-3.html".
std::string PageFileName(std::uint32_t record, std::string_view pageName) {
  if (record == 0) return "index.html";
  std::string words;
  for (const char c : pageName) {
    if (words.size() >= kMostNameWords) break;
    if (IsAsciiLetterOrDigit(c)) {
      words += text::AsciiLower(c);
    } else if (!words.empty() && words.back() != '-') {
      words += '-';
    }
  }
  while (!words.empty() && words.back() == '-') words.pop_back();
  std::string name = "page-" + std::to_string(record);
  if (!words.empty()) name += '-' + words;
  return name + ".html";
}

// The border is masked to three bits, so only the first eight palette colours can serve as the
// page background. The heading takes palette entry 15, white, whatever the scheme says.
std::string StyleSheet(const viewer::ColourScheme& colours) {
  const std::string border = std::string(kPalette[colours.border & 0x07]);
  return "/* The viewer's colours: the border, the page text, links and the highlight. */\n"
         "body { margin: 0; padding: 1.5em; background: " +
         border +
         "; font-family: monospace; }\n"
         "main { max-width: 80ch; margin: 0 auto; padding: 1ch 2ch; color: " +
         Foreground(colours.normal) + "; background: " + Background(colours.normal) + "; }\n" +
         "h1 { margin: 0 0 1em; font: inherit; color: " + std::string(kPalette[15]) + "; }\n" +
         "pre { margin: 0; font: inherit; white-space: pre; overflow-x: auto; }\n" +
         "a, code.program { font: inherit; text-decoration: none; color: " +
         Foreground(colours.link) + "; background: " + Background(colours.link) + "; }\n" +
         "a:hover, a:focus { outline: none; color: " + Foreground(colours.selected) +
         "; background: " + Background(colours.selected) + "; }\n" +
         "p.home { margin: 1em 0 0; text-align: right; }\n";
}

}  // namespace tessary::tools
