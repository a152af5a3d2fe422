#include "document/page_index.h"

#include <new>

#include "document/document_encoding.h"
#include "document/document_format.h"
#include "document/page_line_scan.h"
#include "document/page_record.h"
#include "screen/keyboard_reader.h"
#include "screen/run_time_error.h"

namespace tessary::document {

namespace {

// Where a failed allocation of the index builder is reported from.
constexpr std::uint32_t kPlaceIndexRecords = 0x0001'0002;

// The index file is written in pieces of this many records (about 64 KiB).
constexpr std::size_t kRecordsPerWrite = 1424;

}  // namespace

std::string IndexFileName(std::string_view basePath) {
  return std::string(basePath) + ".ndx";
}

std::string TemporaryIndexName(std::string_view basePath) {
  return std::string(basePath) + ".ndx-new";
}

bool IndexIsFresh(platform::DosFiles& files, std::string_view basePath) {
  const std::string indexName = IndexFileName(basePath);
  // Reading is all the viewer does with it: a read-only index is fine.
  const auto handle = files.Open(indexName, platform::DosFiles::Access::Read);
  if (!handle) return false;
  files.Close(*handle);
  const auto documentStamp = files.PackedStamp(std::string(basePath) + ".tsy");
  const auto indexStamp = files.PackedStamp(indexName);
  if (!documentStamp || !indexStamp) return false;
  // Date in the high word, time in the low: unsigned order is time order. Equal
  // stamps count as fresh.
  return *documentStamp <= *indexStamp;
}

void ForEachPageRecord(MemoryFile& document,
                       const std::function<void(const PackedPageRecord&)>& take) {
  // A byte-order mark is no text: the line after it may be the first page line.
  PageLineScan scan(document, FirstLineOffset(document));
  std::uint32_t lines = 0;
  // The preamble, up to the first page line. A page line that is the last line
  // starts no page: the loop below ends at once.
  if (scan.NextPageLine(lines)) {
    while (!scan.AtEnd()) {
      PageRecord record;
      record.name = PageNameOf(scan.PageLine().View());
      record.textOffset = scan.Position();
      // Lines up to and including the next page line, or to the end.
      scan.NextPageLine(lines);
      record.lineCount = static_cast<std::uint8_t>(lines - 1);
      take(PackPageRecord(record));
    }
  }
  document.Seek(scan.Position());
}

std::vector<std::uint8_t> CollectPageRecords(MemoryFile& document,
                                             const std::function<void(std::uint32_t)>& onRecord) {
  std::vector<std::uint8_t> records;
  std::uint32_t recordCount = 0;
  ForEachPageRecord(document, [&](const PackedPageRecord& packed) {
    records.insert(records.end(), packed.begin(), packed.end());
    ++recordCount;
    if (onRecord) onRecord(recordCount);
  });
  return records;
}

bool BuildIndex(screen::TextConsole& console, std::string_view basePath, std::string_view shownName,
                MemoryFile& document, std::vector<std::uint8_t>& records) {
  console.MoveCursor(20, 7);
  console.WriteText("Building index for file ");
  console.WriteText(shownName);
  console.WriteText(".TSY");
  console.MoveCursor(20, 9);
  console.WriteText("Keys: ");

  platform::DosFiles& files = console.Machine().Files();
  const std::string temporary = TemporaryIndexName(basePath);
  const std::optional<platform::DosFiles::Handle> handle = files.Create(temporary);
  bool written = handle.has_value();
  records.clear();
  try {
    std::vector<std::uint8_t> pending;
    // Without a file the records stay in memory at once.
    std::vector<std::uint8_t>& kept = handle ? pending : records;
    if (handle) pending.reserve(kRecordsPerWrite * kPageRecordSize);
    std::uint32_t recordCount = 0;
    ForEachPageRecord(document, [&](const PackedPageRecord& packed) {
      kept.insert(kept.end(), packed.begin(), packed.end());
      if (handle && pending.size() >= kRecordsPerWrite * kPageRecordSize) {
        written = written && files.Write(*handle, pending);
        pending.clear();
      }
      // The count only grows, so each number covers the one before it.
      ++recordCount;
      console.MoveCursor(26, 9);
      console.WriteText(static_cast<long>(recordCount));
    });
    if (handle) written = written && files.Write(*handle, pending);
  } catch (const std::bad_alloc&) {
    screen::RunTimeError(console, screen::kErrorHeapExhausted, kPlaceIndexRecords);
  }

  bool saved = false;
  if (handle) {
    const bool closed = files.Close(*handle);
    // The old index goes first: renaming over an existing file makes the file
    // system write the new one out at once, which costs more than the build.
    // Should the rename fail then, the index is missing and built at the next start.
    if (written && closed) files.Remove(IndexFileName(basePath));
    saved = written && closed && files.Rename(temporary, IndexFileName(basePath));
    if (!saved) {
      files.Remove(temporary);
      // The index is needed from memory after all: read it again.
      try {
        records = CollectPageRecords(document);
      } catch (const std::bad_alloc&) {
        screen::RunTimeError(console, screen::kErrorHeapExhausted, kPlaceIndexRecords);
      }
    }
  }
  if (!saved) {
    console.MoveCursor(20, 10);
    console.WriteText(kIndexNotSavedNotice);
  }
  console.MoveCursor(20, 11);
  console.WriteText("Press a key to continue ");
  screen::ReadKeyCode(console.Machine());
  return saved;
}

bool EnsureIndex(screen::TextConsole& console, std::string_view basePath,
                 std::string_view shownName, MemoryFile& document, MemoryFile& index) {
  if (IndexIsFresh(console.Machine().Files(), basePath)) return false;
  std::vector<std::uint8_t> records;
  if (BuildIndex(console, basePath, shownName, document, records)) return false;
  // The index is tiny beside the document already held; if even it does not fit,
  // memory is exhausted.
  if (!index.Load(console, records, kPageRecordSize)) {
    screen::RunTimeError(console, screen::kErrorHeapExhausted, kPlaceIndexRecords);
  }
  return true;
}

}  // namespace tessary::document
