#include "index_speed.h"

#include <chrono>
#include <vector>

#include "document/memory_file.h"
#include "document/page_index.h"
#include "document/page_record.h"
#include "peer_programs.h"
#include "platform/emulated/emulated_machine.h"
#include "screen/text_console.h"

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
  if (!file.Open(console.Machine(), documentPath, 1)) return std::nullopt;

  IndexSpeed speed;
  std::vector<double> collect, build;
  for (int run = 0; run < kRuns; ++run) {
    std::vector<std::uint8_t> records;
    collect.push_back(SecondsOf([&] { records = document::CollectPageRecords(file); }));
    speed.records = static_cast<std::uint32_t>(records.size() / document::kPageRecordSize);
  }
  for (int run = 0; run < kRuns; ++run) {
    std::vector<std::uint8_t> records;
    machine.Type(' ');  // for "Press a key to continue"
    bool saved = false;
    build.push_back(
        SecondsOf([&] { saved = document::BuildIndex(console, basePath, "GEN", file, records); }));
    if (!saved) return std::nullopt;
  }
  speed.collectSeconds = SpreadOf(collect).median;
  speed.buildSeconds = SpreadOf(build).median;
  return speed;
}

}  // namespace tessary::bench
