/*
 * Times the steps a lookup by page name goes through: loading document and index, building the
 * table, starting the same build in the background, and finding names. The index is made in memory
 * from the document's records, and one PageLookup built from it serves both the table size and the
 * find timing.
 */
#include "page_lookup_speed.h"

#include <vector>

#include "document/memory_file.h"
#include "document/page_index.h"
#include "document/page_lookup.h"
#include "document/page_record.h"
#include "peer_programs.h"
#include "platform/emulated/emulated_machine.h"

namespace tessary::bench {

namespace {

constexpr int kRuns = 5;
constexpr std::uint32_t kNamesLookedUp = 4096;
constexpr int kLookupRounds = 64;

}  // namespace

std::optional<LookupSpeed> MeasurePageLookup(const std::string& documentPath) {
  platform::EmulatedMachine machine;
  document::MemoryFile document;
  if (!document.Open(machine, documentPath, 1)) return std::nullopt;
  const std::vector<std::uint8_t> records = document::CollectPageRecords(document);
  document::MemoryFile index;
  // The check for an empty index also protects the subtraction of 1 from the record count further
  // down.
  if (!index.Load(machine, records, document::kPageRecordSize) || index.RecordCount() == 0) {
    return std::nullopt;
  }

  LookupSpeed speed;
  speed.records = static_cast<std::uint32_t>(index.RecordCount());
  speed.documentBytes = static_cast<std::size_t>(document.Size());
  speed.indexBytes = records.size();

  std::vector<double> load, build;
  for (int run = 0; run < kRuns; ++run) {
    document::MemoryFile again;
    document::MemoryFile againIndex;
    load.push_back(MillisecondsOf([&] {
      again.Open(machine, documentPath, 1);
      againIndex.Load(machine, records, document::kPageRecordSize);
    }));
  }
  // Declared outside the loop, because the table left by the last build is the one searched below.
  document::PageLookup lookup;
  for (int run = 0; run < kRuns; ++run) {
    build.push_back(MillisecondsOf([&] { lookup.Build(index); }));
  }
  std::vector<double> started;
  for (int run = 0; run < kRuns; ++run) {
    // A new object for each run. Only the call that starts the build is timed; the object's
    // destruction at the end of the round is not.
    document::PageLookup background;
    started.push_back(MillisecondsOf([&] { background.BuildInBackground(index); }));
  }
  speed.startMilliseconds = SpreadOf(started).median;
  speed.loadMilliseconds = SpreadOf(load).median;
  speed.buildMilliseconds = SpreadOf(build).median;
  speed.tableBytes = lookup.TableBytes();

  // Names spread over the whole index, the last page's among them.
  std::vector<PageName> names;
  for (std::uint32_t n = 0; n < kNamesLookedUp; ++n) {
    // Spaces the picks evenly from the first record to the last. With 8191 records, pick n is 8190
    // * n / 4095 = 2n, so the last pick, 4095, reads record 8190. An index of fewer than 4096
    // records gives some names more than once. The product is taken in 64 bits, as it outgrows 32
    // with somewhat over a million records.
    const auto record = static_cast<std::uint32_t>(static_cast<std::uint64_t>(speed.records - 1) *
                                                   n / (kNamesLookedUp - 1));
    names.push_back(document::ReadPageRecord(index, record).name);
  }
  std::uint64_t found = 0;
  const double findMs = MillisecondsOf([&] {
    for (int round = 0; round < kLookupRounds; ++round) {
      // The sum uses every result, and a name that is not found adds 0.
      for (const PageName& name : names) found += lookup.Find(name.View()).value_or(0);
    }
  });
  if (found == 0) return std::nullopt;  // keeps the lookups from being left out
  // 4096 names in 64 rounds are 262144 lookups, so 26.2144 ms would come out as 100 ns each.
  speed.findNanoseconds = findMs * 1e6 / (static_cast<double>(kNamesLookedUp) * kLookupRounds);
  return speed;
}

}  // namespace tessary::bench
