#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/check/diagnostic.h"
#include "tools/offscreen_machine.h"

namespace tessary::tools {

struct CheckReport {
  bool readable = false;
  std::string fileName;                 // the file that was read, or the name given
  std::string reason;                   // why it could not be read
  std::vector<Diagnostic> diagnostics;  // in file order
};

// Reads the document as the viewer does and reports what will go wrong for a
// reader. Writes nothing: the index is collected in memory only.
//
// Errors (the viewer shows something else than the text says): page links that
// find no page, pages that no link can reach (a duplicate name), lines past 80
// characters, pages past 255 text lines and
// lines that "Next" never reaches, screens of more than 40 links, bytes that are no
// UTF-8 in a document read as UTF-8, a document without a page.
// Warnings (legal, but rarely what was meant): link markup that the splitting rule
// reads as another kind of link or as plain text, names and link texts past 40
// characters, lines that the window cuts or wraps, program links whose program the
// launch search does not find here, pages that no link from the home page reaches,
// a page line that is the document's last line.
CheckReport CheckDocument(const ToolContext& context, std::string_view name);

// --check: each document's messages on out, one a line; a file that cannot be read
// on err. Returns 0 when no document has an error, 1 when one has, 2 when a file
// could not be read. `filesRead`, when given, receives the file each name was read
// from (for one that could not be read, the name as given).
int RunCheck(const ToolContext& context, const std::vector<std::string>& names, std::ostream& out,
             std::ostream& err, std::vector<std::string>* filesRead = nullptr);

}  // namespace tessary::tools
