/*
 * Times the name completion without a terminal. A generated text is loaded into a MemoryFile, its
 * page records are collected and loaded as a second MemoryFile, and that index feeds each
 * PageNameOrder. Building is timed alone, then together with a first completion, and at last
 * completions are timed over an order that is already built.
 */
#include "completion_speed.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "bench_documents.h"
#include "document/memory_file.h"
#include "document/page_index.h"
#include "document/page_name_order.h"
#include "document/page_record.h"
#include "peer_programs.h"
#include "platform/emulated/emulated_machine.h"

namespace tessary::bench {

namespace {

constexpr int kRuns = 7;
constexpr int kCompletionRounds = 2000;

}  // namespace

std::optional<CompletionSpeed> MeasureCompletion(std::uint32_t pages) {
  platform::EmulatedMachine machine;
  const std::string text = ManyPagesText(pages);
  document::MemoryFile document;
  if (!document.Load(machine, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                     1)) {
    return std::nullopt;
  }
  const std::vector<std::uint8_t> records = document::CollectPageRecords(document);
  document::MemoryFile index;
  // The index is read in whole records, so its count is the number of pages found. An empty one
  // leaves nothing to time.
  if (!index.Load(machine, records, document::kPageRecordSize) || index.RecordCount() == 0) {
    return std::nullopt;
  }

  CompletionSpeed speed;
  speed.pages = static_cast<std::uint32_t>(index.RecordCount());
  const std::string last = "topic " + std::to_string(pages);
  // The second entry also serves as the start typed in the first Tab's timing.
  const std::vector<std::string> typed = {"t", "Topic 1", "TOPIC 1399", last, "Topic x"};

  std::vector<double> order;
  std::vector<double> firstTab;
  std::size_t shared = 0;  // keeps the completions from being left out
  for (int run = 0; run < kRuns; ++run) {
    document::PageNameOrder names;
    order.push_back(MillisecondsOf([&] { names.Build(index); }));
    // A fresh object in every run makes the timed stretch include the build.
    document::PageNameOrder again;
    firstTab.push_back(MillisecondsOf([&] {
      again.Build(index);
      shared += again.Complete(typed[1]).common.size();
    }));
  }
  speed.orderMilliseconds = SpreadOf(order).median;
  speed.firstTabMilliseconds = SpreadOf(firstTab).median;

  document::PageNameOrder names;
  names.Build(index);
  for (const std::string& start : typed) {
    std::vector<double> each;
    for (int run = 0; run < kRuns; ++run) {
      each.push_back(MillisecondsOf([&] {
        for (int round = 0; round < kCompletionRounds; ++round) {
          shared += names.Complete(start).count;
        }
      }));
    }
    // Keeps the slowest start's median. A run's milliseconds become microseconds per completion: 4
    // ms over 2000 rounds gives 4 * 1000 / 2000 = 2 us.
    speed.completeMicroseconds =
        std::max(speed.completeMicroseconds, SpreadOf(each).median * 1000 / kCompletionRounds);
  }
  // Reading the sum here gives the completions a visible effect. A zero means that none of them
  // matched anything, so the times are not reported.
  if (shared == 0) return std::nullopt;
  speed.orderBytes = names.Bytes();
  return speed;
}

}  // namespace tessary::bench
