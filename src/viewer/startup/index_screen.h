#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "document/memory_file.h"
#include "document/page_index.h"
#include "screen/text_console.h"

namespace tessary::viewer {

// The screen shown while the viewer builds a document's index at start-up.

// The line that the index-building screen shows, at column 20, row 10, when the
// index could not be saved and the document is shown from an index in memory.
inline constexpr std::string_view kIndexNotSavedNotice =
    "Cannot write the index file; using an index in memory.";

// Builds and saves the index of the loaded document (document::SaveIndex) with its
// progress screen ("Building index for file ", the name shown and ".TSY" at column
// 20, row 7; "Keys: " at 20, 9 and the growing count at 26, 9, written as the machine
// presents the screen and once more at the end), then writes "Press a
// key to continue " at 20, 11 and waits for a key. When the index cannot be saved,
// the screen says so at 20, 10 before that, and false is returned with the index in
// records. Memory that gives out ends the program with run-time error 203.
bool BuildIndex(screen::TextConsole& console, std::string_view indexName,
                std::string_view shownName, document::MemoryFile& document,
                std::vector<std::uint8_t>& records, std::int64_t linksChanged = 0);

// document::LoadOrBuildIndex with BuildIndex's screen for an index built.
document::IndexOutcome EnsureIndex(screen::TextConsole& console, std::string_view indexName,
                                   std::string_view shownName, document::MemoryFile& document,
                                   document::MemoryFile& index, std::string_view documentFile = {},
                                   std::int64_t mostIndexBytes = document::kLargestFileSize,
                                   document::RecordCheck check = document::RecordCheck::Whole);
// document::BuildIndexAnew with BuildIndex's screen, for an index found damaged
// after it was taken.
document::IndexOutcome RebuildIndex(screen::TextConsole& console, std::string_view indexName,
                                    std::string_view shownName, document::MemoryFile& document,
                                    document::MemoryFile& index, std::int64_t linksChanged);

}  // namespace tessary::viewer
