#include "document/page_index.h"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>

#include "document/document_encoding.h"
#include "document/document_format.h"
#include "document/new_index_file.h"
#include "document/page_line_scan.h"
#include "document/page_record.h"

namespace tessary::document {

namespace {

// The index file is written in pieces of this many records (about 64 KiB).
constexpr std::size_t kRecordsPerWrite = 1424;

}  // namespace

std::string IndexFileName(std::string_view documentFile) {
  const std::size_t slash = documentFile.find_last_of('/');
  const std::size_t leaf = slash == std::string_view::npos ? 0 : slash + 1;
  std::size_t dot = documentFile.find_last_of('.');
  if (dot == std::string_view::npos || dot < leaf) dot = documentFile.size();
  const std::string_view extension = documentFile.substr(dot);
  const bool capitals =
      !extension.empty() &&
      std::none_of(extension.begin(), extension.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  return std::string(documentFile.substr(0, dot)) + (capitals ? ".NDX" : ".ndx");
}

std::string DocumentFileName(platform::DosFiles& files, std::string_view basePath) {
  return files.Resolve(std::string(basePath) + ".tsy");
}

IndexTrust IndexTrustNow(const platform::DosFiles& files, std::string_view documentFile) {
  IndexTrust trust;
  trust.now = platform::DosFiles::Now();
  trust.user = platform::DosFiles::User();
  if (!documentFile.empty()) {
    trust.linksChanged =
        files.LinksChangedOnTheWay(documentFile).value_or(std::numeric_limits<std::int64_t>::max());
  }
  return trust;
}

bool IndexFitsDocument(const MemoryFile& index, const MemoryFile& document,
                       const IndexTrust& trust) {
  return IndexTrustedFor(index, document, trust) && RecordsFitDocument(index, document.Size());
}

bool IndexTrustedFor(const MemoryFile& index, const MemoryFile& document, const IndexTrust& trust) {
  if (!index.Times() || !document.Times() || !index.Owner()) return false;
  // Anyone may plant a file in a shared directory: only the user's own index, or
  // one the document's owner wrote, is taken for the document's.
  if (*index.Owner() != trust.user && index.Owner() != document.Owner()) return false;
  // Strictly later: a change in the same clock tick as the index was written has
  // the index's time, and may have come after it.
  const std::int64_t written = index.Times()->modified;
  if (written > trust.now + kIndexClockSlack) return false;
  if (written <= document.Times()->modified || written <= document.Times()->changed ||
      written <= trust.linksChanged) {
    return false;
  }
  return index.FileSize() <= MostIndexBytes(document.Size()) &&
         index.FileSize() % kPageRecordSize == 0;
}

std::int64_t MostIndexBytes(std::int32_t documentSize) {
  return std::int64_t{documentSize} / 2 * kPageRecordSize;
}

bool RecordsFitDocument(const MemoryFile& index, std::int32_t documentSize) {
  if (index.FileSize() % kPageRecordSize != 0) return false;
  // Every start with a kept index looks at every record: the offsets are read where
  // they lie, chunk by chunk (a chunk holds whole records), nothing copied.
  for (std::size_t c = 0; c < index.ChunkCount(); ++c) {
    const MemoryChunk& chunk = index.Chunk(c);
    for (std::size_t at = 0; at + kPageRecordSize <= chunk.size; at += kPageRecordSize) {
      const std::int32_t offset = RecordTextOffset(chunk.data.get() + at);
      if (offset < 0 || offset > documentSize) return false;
    }
  }
  return true;
}

std::int32_t ForEachPageRecord(MemoryFile& document,
                               const std::function<void(const PackedPageRecord&)>& take,
                               const std::function<void()>& attend) {
  // A byte-order mark is no text: the line after it may be the first page line.
  PageLineScan scan(document, FirstLineOffset(document));
  if (attend) scan.SetAttend(attend);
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
  return scan.Position();
}

std::uint64_t CountPages(MemoryFile& document, const std::function<void()>& attend) {
  // The same walk as ForEachPageRecord's, nothing made of the pages.
  PageLineScan scan(document, FirstLineOffset(document));
  if (attend) scan.SetAttend(attend);
  std::uint32_t lines = 0;
  std::uint64_t pages = 0;
  if (scan.NextPageLine(lines)) {
    while (!scan.AtEnd()) {
      ++pages;
      scan.NextPageLine(lines);
    }
  }
  return pages;
}

std::vector<std::uint8_t> CollectPageRecords(MemoryFile& document,
                                             const std::function<void(std::uint32_t)>& onRecord,
                                             const std::function<void()>& attend) {
  std::vector<std::uint8_t> records;
  std::uint32_t recordCount = 0;
  ForEachPageRecord(
      document,
      [&](const PackedPageRecord& packed) {
        records.insert(records.end(), packed.begin(), packed.end());
        ++recordCount;
        if (onRecord) onRecord(recordCount);
      },
      attend);
  return records;
}

bool SaveIndex(platform::Machine& machine, std::string_view indexName, MemoryFile& document,
               std::vector<std::uint8_t>& records, std::int64_t linksChanged,
               const std::function<void(std::uint32_t)>& onRecord) {
  const auto attend = [&machine] { machine.AttendDuringWork(); };
  NewIndexFile file(machine.Files(), indexName);
  records.clear();
  // Should memory give out, the new file goes with the writer.
  std::vector<std::uint8_t> pending;
  // Without a file the records stay in memory at once.
  std::vector<std::uint8_t>& kept = file.Opened() ? pending : records;
  if (file.Opened()) pending.reserve(kRecordsPerWrite * kPageRecordSize);
  std::uint32_t recordCount = 0;
  ForEachPageRecord(
      document,
      [&](const PackedPageRecord& packed) {
        kept.insert(kept.end(), packed.begin(), packed.end());
        if (file.Opened() && pending.size() >= kRecordsPerWrite * kPageRecordSize) {
          file.Write(pending);
          pending.clear();
          attend();
        }
        ++recordCount;
        if (onRecord) onRecord(recordCount);
      },
      attend);
  file.Write(pending);

  if (!file.Opened()) return false;
  // Written after the document and every link on the way to it last changed.
  std::optional<platform::DosFiles::Times> after = document.Times();
  if (after) after->changed = std::max(after->changed, linksChanged);
  if (file.Commit(after)) return true;
  // The index is needed from memory after all: read it again.
  records = CollectPageRecords(document, {}, attend);
  return false;
}

IndexOutcome LoadOrBuildIndex(platform::Machine& machine, std::string_view indexName,
                              MemoryFile& document, MemoryFile& index, const IndexBuilder& build,
                              std::string_view documentFile, std::int64_t mostIndexBytes,
                              RecordCheck check) {
  const IndexTrust trust = IndexTrustNow(machine.Files(), documentFile);
  IndexOutcome outcome;
  // A file larger than any index of this document is damaged: refused by its size,
  // never read (a sparse file of 2 GB would take as much memory).
  outcome.load = index.Open(machine, indexName, kPageRecordSize, platform::DosFiles::Match::Exact,
                            std::min(mostIndexBytes, MostIndexBytes(document.Size())));
  if (outcome.load && (check == RecordCheck::Whole ? IndexFitsDocument(index, document, trust)
                                                   : IndexTrustedFor(index, document, trust))) {
    return outcome;
  }
  // No memory for an index of this size: none is built either.
  if (outcome.load.error == LoadError::NoRoom || outcome.load.error == LoadError::OutOfMemory) {
    return outcome;
  }
  index.Close();
  return BuildIndexAnew(machine, indexName, document, index, build, trust.linksChanged,
                        mostIndexBytes);
}

namespace {

// Whether the document's records would take more than `mostIndexBytes`. Only a
// document of enough bytes can have that many pages: its pages are counted then.
bool TooManyPagesFor(platform::Machine& machine, MemoryFile& document,
                     std::int64_t mostIndexBytes) {
  return MostIndexBytes(document.Size()) > mostIndexBytes &&
         static_cast<std::int64_t>(
             CountPages(document, [&machine] { machine.AttendDuringWork(); }) * kPageRecordSize) >
             mostIndexBytes;
}

}  // namespace

LoadOutcome IndexInMemory(platform::Machine& machine, MemoryFile& document, MemoryFile& index,
                          std::int64_t mostIndexBytes) {
  if (TooManyPagesFor(machine, document, mostIndexBytes)) return {LoadError::TooManyPages};
  const std::vector<std::uint8_t> records =
      CollectPageRecords(document, {}, [&machine] { machine.AttendDuringWork(); });
  return index.Load(machine, records, kPageRecordSize);
}

IndexOutcome BuildIndexAnew(platform::Machine& machine, std::string_view indexName,
                            MemoryFile& document, MemoryFile& index, const IndexBuilder& build,
                            std::int64_t linksChanged, std::int64_t mostIndexBytes) {
  IndexOutcome outcome;
  // The pages are counted before anything is written.
  if (TooManyPagesFor(machine, document, mostIndexBytes)) {
    outcome.load = {LoadError::TooManyPages};
    return outcome;
  }
  outcome.rebuilt = true;
  std::vector<std::uint8_t> records;
  if (build(records, linksChanged)) {
    outcome.load =
        index.Open(machine, indexName, kPageRecordSize, platform::DosFiles::Match::Exact);
    return outcome;
  }
  outcome.inMemory = true;
  outcome.load = index.Load(machine, records, kPageRecordSize);
  return outcome;
}

}  // namespace tessary::document
