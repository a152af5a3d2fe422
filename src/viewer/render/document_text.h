#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "screen/text_console.h"
#include "text/text_encoding.h"

namespace tessary::viewer {

// Document text as the text console draws it, in either encoding. In a code page
// 437 document every byte is one character of one cell. In a UTF-8 document a
// character takes the cells of what it shows as (text::ShownCharacter): one, two
// for a wide one, none for a combining mark, which joins the character before it;
// an ill-formed sequence shows U+FFFD. In both, the bytes the console acts on
// (backspace, carriage return, line feed and bell) are acted on, and count one
// cell, so that a document reads alike whichever way its other bytes are read.
struct DrawnCharacter {
  std::size_t length = 1;       // bytes it takes in the text
  char32_t shown = U' ';        // what it shows as
  int cells = 1;                // 0, 1 or 2
  bool consoleControl = false;  // a byte the console acts on: drawn by WriteText
};

// The character at the front of `text`, which must not be empty.
DrawnCharacter NextDrawnCharacter(text::TextEncoding encoding, std::string_view text);

// Writes document text at the cursor in CurrentAttribute.
void WriteDocumentText(screen::TextConsole& console, text::TextEncoding encoding,
                       std::string_view text);

// The cells the text takes written on one row.
std::size_t CellCount(text::TextEncoding encoding, std::string_view text);

// The bytes of the longest start of the text that takes at most `cells` cells; the
// combining marks after its last character stay with it.
std::size_t BytesWithinCells(text::TextEncoding encoding, std::string_view text, std::size_t cells);

// A name kept in `capacity` bytes (a page name, a link text, the document name) as
// it shows: when it fills them and their end cuts a UTF-8 character short, without
// that broken character.
std::string_view ShownName(text::TextEncoding encoding, std::string_view name,
                           std::size_t capacity);

// How a file name shows: as its UTF-8 characters when it is UTF-8 with a character
// beyond ASCII (as names on this system mostly are), else as code page 437.
text::TextEncoding FileNameEncoding(std::string_view name);

// The text as the characters it shows, in UTF-8, for writing elsewhere than the
// screen: every byte of a code page 437 document as its glyph; the shown
// characters of a UTF-8 one. Nothing in it acts as a control.
std::string ShownUtf8(text::TextEncoding encoding, std::string_view text);

}  // namespace tessary::viewer
