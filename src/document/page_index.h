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

// The index file beside a document, named after the document's real file name
// (as the file system holds it): its extension replaced by ".ndx", or by ".NDX"
// when the document's is in capitals.
std::string IndexFileName(std::string_view documentFile);
// The document's real file name for basePath (its path without extension) + ".tsy".
std::string DocumentFileName(platform::DosFiles& files, std::string_view basePath);

// The line that the index-building screen shows, at column 20, row 10, when the
// index could not be saved and the document is shown from an index in memory.
inline constexpr std::string_view kIndexNotSavedNotice =
    "Cannot write the index file; using an index in memory.";

// True when an index written at `index` describes the document as it was loaded:
// written strictly after it last changed (its modification and its status-change
// time), of whole records, each pointing into the document.
bool IndexFitsDocument(const MemoryFile& index, const MemoryFile& document);
// The records part of that: a whole number of records (a trailing partial record
// included in the count), every text offset in 0..documentSize.
bool RecordsFitDocument(const MemoryFile& index, std::int32_t documentSize);

// Reads the loaded document from its start, or from just after a byte-order mark,
// and hands `take` the page index: one packed 46-byte record per page, in document
// order. Needs no screen, so it can be measured alone. Returns the position after
// the last line read.
std::int32_t ForEachPageRecord(MemoryFile& document,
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
// The index is written to a new file of a unique name in the document's directory
// (created exclusively, never through a link), in blocks as the records come, and
// renamed over the index file only when complete: a viewer that reads the index at
// any moment finds the whole old one or the whole new one. When it cannot be saved
// (no creation, writing, closing or renaming), the new file is removed, the screen
// says so at 20, 10 and false is returned; records then holds the index, for use
// from memory. On success records is left empty.
bool BuildIndex(screen::TextConsole& console, std::string_view indexName,
                std::string_view shownName, MemoryFile& document,
                std::vector<std::uint8_t>& records);

// What EnsureIndex leaves in `index`.
struct IndexOutcome {
  // The index file's load; when it failed, the index file cannot be used at all
  // (not a regular file, out of memory) and nothing is held.
  LoadOutcome load;
  bool rebuilt = false;   // the index-building screen was shown
  bool inMemory = false;  // built, but not saved: held from memory
};

// Loads the index file `indexName` (exactly that name) into `index` when it fits
// the loaded document; otherwise builds it and loads what was built.
IndexOutcome EnsureIndex(screen::TextConsole& console, std::string_view indexName,
                         std::string_view shownName, MemoryFile& document, MemoryFile& index);

}  // namespace tessary::document
