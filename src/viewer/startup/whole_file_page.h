#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "document/memory_file.h"

namespace tessary::viewer {

// Whether any line of the document is a page line (the last one included, which
// starts no page).
bool HasPageLine(const document::MemoryFile& document);

// The index of a document without a page line: one page, named after the file
// (the last component of its path, cut to a page name's 40 characters), that
// starts at the document's first line (after a byte-order mark) and runs to its end.
std::vector<std::uint8_t> WholeFilePageRecords(const document::MemoryFile& document,
                                               std::string_view fileName);

}  // namespace tessary::viewer
