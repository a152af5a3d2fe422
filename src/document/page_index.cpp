#include "document/page_index.h"

#include <new>

#include "document/document_format.h"
#include "document/page_record.h"
#include "screen/keyboard_reader.h"
#include "screen/run_time_error.h"

namespace tessary::document {

namespace {

// Where a failed allocation of the index builder is reported from.
constexpr std::uint32_t kPlaceIndexRecords = 0x0001'0002;

// Writes the whole index beside the document, then puts it in place in one step.
// Whatever fails, no partial index is left behind.
bool SaveIndex(platform::DosFiles& files, std::string_view basePath,
               std::span<const std::uint8_t> records) {
  const std::string temporary = TemporaryIndexName(basePath);
  const auto handle = files.Create(temporary);
  if (!handle) return false;
  const bool written = files.Write(*handle, records);
  const bool closed = files.Close(*handle);
  if (written && closed && files.Rename(temporary, IndexFileName(basePath))) return true;
  files.Remove(temporary);
  return false;
}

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

std::vector<std::uint8_t> CollectPageRecords(MemoryFile& document,
                                             const std::function<void(std::uint32_t)>& onRecord) {
  std::vector<std::uint8_t> records;
  TextLine line;
  document.Seek(0);
  // The preamble, up to the first page line.
  bool pageLineRead = false;
  while (!pageLineRead && !document.AtEnd()) {
    document.ReadLine(line);
    pageLineRead = IsPageLine(line);
  }
  if (!pageLineRead) return records;

  std::uint32_t recordCount = 0;
  // A page line that is the last line starts no page: the loop ends at once.
  while (!document.AtEnd()) {
    PageRecord record;
    record.name = PageNameOf(line);
    record.textOffset = document.Position();
    // Lines up to and including the next page line, or to the end.
    std::uint32_t n = 0;
    while (!document.AtEnd()) {
      document.ReadLine(line);
      ++n;
      if (IsPageLine(line)) break;
    }
    record.lineCount = static_cast<std::uint8_t>(n - 1);
    const PackedPageRecord packed = PackPageRecord(record);
    records.insert(records.end(), packed.begin(), packed.end());
    ++recordCount;
    if (onRecord) onRecord(recordCount);
  }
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

  try {
    records = CollectPageRecords(document, [&](std::uint32_t count) {
      // The count only grows, so each number covers the one before it.
      console.MoveCursor(26, 9);
      console.WriteText(static_cast<long>(count));
    });
  } catch (const std::bad_alloc&) {
    screen::RunTimeError(console, screen::kErrorHeapExhausted, kPlaceIndexRecords);
  }

  const bool saved = SaveIndex(console.Machine().Files(), basePath, records);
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
