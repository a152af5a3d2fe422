/*
 * Splits the cost of making an index into parts that can be compared: collecting the records, the
 * whole BuildIndex call, and the final rename by itself. The document is loaded once, outside the
 * timing, and every stage runs several times on the same emulated machine. The rename stage needs
 * the index file that the build stage has left in place.
 */
#include "index_speed.h"

#include <chrono>
#include <vector>

#include "document/memory_file.h"
#include "document/page_index.h"
#include "document/page_record.h"
#include "peer_programs.h"
#include "platform/emulated/emulated_machine.h"
#include "screen/text_console.h"
#include "viewer/startup/index_screen.h"

namespace tessary::bench {

namespace {

constexpr int kRuns = 5;

template <typename Work>
double SecondsOf(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::optional<IndexSpeed> MeasureIndexSpeed(const std::string& documentPath,
                                            const std::string& basePath) {
  platform::EmulatedMachine machine;
  screen::TextConsole console(machine);
  document::MemoryFile file;
  if (!file.Open(machine, documentPath, 1)) return std::nullopt;
  const std::string indexName = basePath + ".ndx";

  IndexSpeed speed;
  std::vector<double> collect, build, rename;
  for (int run = 0; run < kRuns; ++run) {
    // Each run starts with an empty vector, so no run profits from memory kept by the one before.
    std::vector<std::uint8_t> records;
    collect.push_back(SecondsOf([&] { records = document::CollectPageRecords(file); }));
    speed.records = static_cast<std::uint32_t>(records.size() / document::kPageRecordSize);
  }
  for (int run = 0; run < kRuns; ++run) {
    std::vector<std::uint8_t> records;
    // The key is queued before the clock starts, so the build finds it waiting and the time holds
    // no wait for a person.
    machine.Type(' ');  // for "Press a key to continue"
    bool saved = false;
    build.push_back(
        SecondsOf([&] { saved = viewer::BuildIndex(console, indexName, "GEN", file, records); }));
    // One failed save drops the whole measurement, since the renames below need the index in
    // place.
    if (!saved) return std::nullopt;
  }
  // The rename alone: a new file of the index's bytes, written and closed, over it.
  const std::vector<std::uint8_t> records = document::CollectPageRecords(file);
  platform::DosFiles& files = machine.Files();
  for (int run = 0; run < kRuns; ++run) {
    std::string temporary;
    // CreateNew fills in the temporary name, which the rename then uses as its source.
    const auto handle = files.CreateNew(indexName, temporary);
    if (!handle) return std::nullopt;
    const bool written = files.Write(*handle, records);
    // Close comes first in the test so that the handle is closed even after a failed write.
    if (!files.Close(*handle) || !written) return std::nullopt;
    bool renamed = false;
    // Only the rename is inside the timing. The file's creation, writing and closing are done by
    // then.
    rename.push_back(SecondsOf([&] { renamed = files.Rename(temporary, indexName); }));
    if (!renamed) return std::nullopt;
  }
  speed.renameSeconds = SpreadOf(rename).median;
  speed.collectSeconds = SpreadOf(collect).median;
  speed.buildSeconds = SpreadOf(build).median;
  return speed;
}

}  // namespace tessary::bench
