#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/memory_file.h"
#include "document/page_record.h"
#include "platform/dos_files.h"
#include "screen/text_console.h"

namespace tessary::document {

// The index file beside a document: basePath is the document's path without
// extension.
std::string IndexFileName(std::string_view basePath);
// Where a new index is written before it replaces the old one in one step.
std::string TemporaryIndexName(std::string_view basePath);

// The line that the index-building screen shows, at column 20, row 10, when the
// index could not be saved and the document is shown from an index in memory.
inline constexpr std::string_view kIndexNotSavedNotice =
    "Cannot write the index file; using an index in memory.";

// True when the index file exists, opens for reading, and its packed stamp is not
// earlier than the document's (unsigned 32-bit comparison, two-second resolution).
bool IndexIsFresh(platform::DosFiles& files, std::string_view basePath);

// Reads the loaded document from its start, or from just after a byte-order mark,
// and hands `take` the page index: one packed 46-byte record per page, in document
// order. Needs no screen, so it can be measured alone.
void ForEachPageRecord(MemoryFile& document,
                       const std::function<void(const PackedPageRecord&)>& take);

// The same records, one after another. The record count runs in 32 bits; onRecord,
// when given, is called with it after each record.
std::vector<std::uint8_t> CollectPageRecords(
    MemoryFile& document, const std::function<void(std::uint32_t)>& onRecord = {});

// Builds the index of the loaded document with its progress screen ("Building index
// for file ", the name shown and ".TSY" at column 20, row 7; "Keys: " at 20, 9 and
// the growing count at 26, 9), saves it as the index file, then writes "Press a key
// to continue " at 20, 11 and waits for a key.
//
// The index is written to a temporary file beside the document, in blocks as the
// records come, and renamed into place only when complete, so a failed build
// leaves the old index, or none, and the index is never held whole beside the
// document. When it cannot be saved (no creation, writing, closing or renaming),
// the screen says so at 20, 10 and false is returned; records then holds the
// index, for use from memory. On success records is left empty.
bool BuildIndex(screen::TextConsole& console, std::string_view basePath, std::string_view shownName,
                MemoryFile& document, std::vector<std::uint8_t>& records);

// Keeps the index when it is fresh, otherwise builds it. Returns false when the
// caller should load the index file (OpenDocumentOrStop with ".ndx" and 46); true
// when it could not be saved and `index` now holds it from memory.
bool EnsureIndex(screen::TextConsole& console, std::string_view basePath,
                 std::string_view shownName, MemoryFile& document, MemoryFile& index);

}  // namespace tessary::document
