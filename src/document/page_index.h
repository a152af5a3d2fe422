#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/memory_file.h"
#include "document/page_record.h"
#include "platform/dos_files.h"
#include "platform/machine.h"

namespace tessary::document {

// The index file beside a document, named after the document's real file name
// (as the file system holds it): its extension replaced by ".ndx", or by ".NDX"
// when the document's is in capitals.
std::string IndexFileName(std::string_view documentFile);
// The document's real file name for basePath (its path without extension) + ".tsy".
std::string DocumentFileName(platform::DosFiles& files, std::string_view basePath);

// What an index is judged by besides the loaded document.
struct IndexTrust {
  std::int64_t now = 0;           // the clock, in nanoseconds since the epoch
  std::uint32_t user = 0;         // the user the viewer acts as
  std::int64_t linksChanged = 0;  // the latest change of a link on the way to the document
};
// How far ahead of the clock an index may be dated (a file server's clock may run
// a little ahead); one dated later would pass for newer than every edit to come.
inline constexpr std::int64_t kIndexClockSlack = 5'000'000'000;

// The trust of now, for the document file `documentFile` (none: no links looked at).
// A document whose way cannot be resolved any more trusts no index.
IndexTrust IndexTrustNow(const platform::DosFiles& files, std::string_view documentFile);

// True when an index written at `index` can be the document's as it was loaded:
// owned by the user or by the document's owner, dated no more than
// kIndexClockSlack ahead of the clock, written strictly after the document last
// changed (its modification and its status-change time) and after every link on
// the way to it last changed, of no more records than MostIndexBytes allows, of
// whole records, each pointing into the document.
bool IndexFitsDocument(const MemoryFile& index, const MemoryFile& document,
                       const IndexTrust& trust);
// All of that but the look at every record's offset, which needs no more than the
// file's owner, times and size: what a kept index is judged by when its records are
// checked where they are used.
bool IndexTrustedFor(const MemoryFile& index, const MemoryFile& document, const IndexTrust& trust);
// The records part of that: a whole number of records (a trailing partial record
// included in the count), every text offset in 0..documentSize.
bool RecordsFitDocument(const MemoryFile& index, std::int32_t documentSize);
// A page line takes two bytes at least ("@" and its line feed), so a document has
// at most half its size in pages: the largest index file that can be its own,
// known without a scan (so a larger file need not be read to be refused).
std::int64_t MostIndexBytes(std::int32_t documentSize);

// The pages of the loaded document, as many as ForEachPageRecord gives records;
// `attend`, when given, is called as the scan goes (see PageLineScan::SetAttend).
std::uint64_t CountPages(MemoryFile& document, const std::function<void()>& attend = {});

// Reads the loaded document from its start, or from just after a byte-order mark,
// and hands `take` the page index: one packed 46-byte record per page, in document
// order. Needs no screen, so it can be measured alone. Returns the position after
// the last line read.
std::int32_t ForEachPageRecord(MemoryFile& document,
                               const std::function<void(const PackedPageRecord&)>& take,
                               const std::function<void()>& attend = {});

// The same records, one after another. The record count runs in 32 bits; onRecord,
// when given, is called with it after each record.
std::vector<std::uint8_t> CollectPageRecords(
    MemoryFile& document, const std::function<void(std::uint32_t)>& onRecord = {},
    const std::function<void()>& attend = {});

// Builds the index of the loaded document and saves it as the index file; onRecord,
// when given, is called with the count of records so far after each record.
//
// The index is written to a new file of a unique name in the document's directory
// (created exclusively, never through a link), in blocks as the records come, and
// renamed over the index file only when complete: a viewer that reads the index at
// any moment finds the whole old one or the whole new one. When it cannot be saved
// (no creation, writing, closing or renaming), the new file is removed and false is
// returned; records then holds the index, for use from memory. On success records
// is left empty. The new file is stamped after `linksChanged` too (see IndexTrust).
// Memory that gives out throws std::bad_alloc, with no new file left behind.
//
// The machine is attended to all along (Machine::AttendDuringWork): a signal that
// ends the program ends it within moments, a stop suspends the build until it is
// continued.
bool SaveIndex(platform::Machine& machine, std::string_view indexName, MemoryFile& document,
               std::vector<std::uint8_t>& records, std::int64_t linksChanged = 0,
               const std::function<void(std::uint32_t)>& onRecord = {});

// How LoadOrBuildIndex builds an index that cannot be used: as SaveIndex does, with
// the same records and linksChanged, and the same result.
using IndexBuilder =
    std::function<bool(std::vector<std::uint8_t>& records, std::int64_t linksChanged)>;

// How LoadOrBuildIndex checks the records of a kept index: every one before it is
// taken, or none, the caller checking each record before it follows it and all of
// them out of the way (PageLookup::BuildInBackground with the document's size).
enum class RecordCheck { Whole, WhereUsed };

// What LoadOrBuildIndex leaves in `index`.
struct IndexOutcome {
  // The index's load; when it failed, the index cannot be used at all (no memory;
  // TooManyPages: it would be more than the most bytes allowed) and nothing is held.
  LoadOutcome load;
  bool rebuilt = false;   // `build` was called
  bool inMemory = false;  // built, but not saved: held from memory
};

// Loads the index file `indexName` (exactly that name) into `index` when it can be
// the loaded document's (IndexFitsDocument, for the document file `documentFile`);
// otherwise builds it with `build` and loads what was built, from memory when it
// cannot replace what is there (another user's file in a sticky directory, a
// directory or FIFO at its name, a directory that takes no new file).
//
// An index of more than `mostIndexBytes` (the most a memory file holds) is never
// written nor built: a document large enough to have that many pages has them
// counted first, and TooManyPages is the outcome when it does.
IndexOutcome LoadOrBuildIndex(platform::Machine& machine, std::string_view indexName,
                              MemoryFile& document, MemoryFile& index, const IndexBuilder& build,
                              std::string_view documentFile = {},
                              std::int64_t mostIndexBytes = kLargestFileSize,
                              RecordCheck check = RecordCheck::Whole);
// The index of a document that keeps none beside it (a file read as itself, one
// held from memory), built and loaded into `index` from memory: the pages are
// counted first where there may be more than `mostIndexBytes` of records
// (TooManyPages). The machine is attended to all along; memory that gives out
// while the records are collected throws std::bad_alloc.
LoadOutcome IndexInMemory(platform::Machine& machine, MemoryFile& document, MemoryFile& index,
                          std::int64_t mostIndexBytes = kLargestFileSize);
// The building part of that, for an index found unfit (closed by then): pages
// counted first where there may be too many, then `build` with `linksChanged`, and
// the index loaded from the file written or, when it could not be, from memory.
IndexOutcome BuildIndexAnew(platform::Machine& machine, std::string_view indexName,
                            MemoryFile& document, MemoryFile& index, const IndexBuilder& build,
                            std::int64_t linksChanged,
                            std::int64_t mostIndexBytes = kLargestFileSize);

}  // namespace tessary::document
