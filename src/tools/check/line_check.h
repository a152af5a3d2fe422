#pragma once

#include <vector>

#include "document/page_lookup.h"
#include "platform/machine.h"
#include "text/text_encoding.h"
#include "tools/check/diagnostic.h"
#include "tools/check/document_outline.h"

namespace tessary::tools {

// What one text line's checks look things up in: the page lookup, for page links,
// and the machine whose current directory and PATH the program search uses.
struct LineCheckScope {
  const document::PageLookup& pages;
  platform::Machine& machine;
  // How the document's bytes are read; columns count characters.
  text::TextEncoding encoding = text::TextEncoding::Cp437;
};

// What a line with bytes that are no UTF-8 character is told, page line or text line.
inline constexpr const char* kIllFormedUtf8Message =
    "bytes that are no UTF-8 character show as \"\xEF\xBF\xBD\"";

// Checks a text line of a page: its length against the reader's 80 characters and
// the window's 76 columns (in cells), ill-formed UTF-8, link markup that the splitting rule reads
// otherwise than it looks, link texts past 40 characters, page links that find no page and program
// links whose program the launch search does not find, and bytes that move the
// cursor back over text already shown or ring the bell.
void CheckTextLine(const LineCheckScope& scope, const DocumentLine& line,
                   std::vector<Diagnostic>& diagnostics);

}  // namespace tessary::tools
