/*
 * Checks the host queries on made-up input: text laid out like /proc/meminfo, hand-filled
 * MemoryFigures, a null-terminated environment array, and a fake clock and reader. One test reads
 * the real machine and asks only for a lower bound of 16 MiB. The fake clock and its counter are
 * file-level variables, so a test using them must set both before it starts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/terminal/host/host_environment.h"
#include "platform/terminal/host/host_memory.h"
#include "platform/terminal/progress_pace.h"

namespace tessary::platform {
namespace {

TEST(HostMemoryTest, ReadsKilobyteFields) {
  const char* meminfo =
      "MemTotal:       16000000 kB\n"
      "MemFree:          100000 kB\n"
      "MemAvailable:    2048 kB\n";
  EXPECT_EQ(KilobyteField(meminfo, "MemAvailable"), 2048u * 1024u);
  EXPECT_EQ(KilobyteField(meminfo, "MemTotal"), 16000000ull * 1024u);
  // "Mem" begins three of the names, but a name must match in full up to its colon.
  EXPECT_EQ(KilobyteField(meminfo, "Mem"), std::nullopt);
  EXPECT_EQ(KilobyteField(meminfo, "SwapFree"), std::nullopt);
  EXPECT_EQ(KilobyteField("VmData:\n", "VmData"), std::nullopt);
  // A number too large for 64 bits gives no value instead of a wrapped one.
  EXPECT_EQ(KilobyteField("VmData: 99999999999999999999999 kB\n", "VmData"), std::nullopt);
}

TEST(HostMemoryTest, LargestFreeBlockIsTheTightestBound) {
  constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();
  EXPECT_EQ(LargestFreeBlockFrom({}), kUnbounded);

  MemoryFigures figures;
  figures.addressSpaceLimit = 1000;
  figures.addressSpaceUsed = 400;
  EXPECT_EQ(LargestFreeBlockFrom(figures), 600u);
  // The address space still leaves 1000 - 400 = 600, so the 500 available is now the smallest
  // bound; the data limit below lowers it to 300 - 100 = 200.
  figures.available = 500;
  EXPECT_EQ(LargestFreeBlockFrom(figures), 500u);
  figures.dataLimit = 300;
  figures.dataUsed = 100;
  EXPECT_EQ(LargestFreeBlockFrom(figures), 200u);
  figures.dataUsed = 400;  // already over the limit
  // 300 - 400 has to clamp to zero; wrapped around in unsigned arithmetic it would look like an
  // enormous free block.
  EXPECT_EQ(LargestFreeBlockFrom(figures), 0u);
}

TEST(HostMemoryTest, ThisProcessCanGetAnOrdinaryDocument) {
  AvailableMemory available(ProgressPace::CoarseMonotonicMs);
  EXPECT_GE(LargestFreeBlockFrom(ReadMemoryFigures(available)), std::size_t{16} << 20);
}

// A clock and a reader the test moves: each reading answers one more than the last.
std::int64_t fakeNowMs = 0;
int systemReadings = 0;
std::int64_t FakeClock() {
  return fakeNowMs;
}
std::optional<std::uint64_t> CountingReader() {
  return static_cast<std::uint64_t>(++systemReadings);
}

TEST(HostMemoryTest, AvailableMemoryIsReadAgainOnlyOnceItsReadingIsStale) {
  fakeNowMs = 5000;
  systemReadings = 0;
  AvailableMemory available(FakeClock, CountingReader);
  struct Step {
    std::int64_t atMs;
    std::uint64_t bytes;  // which reading answers
  };
  // A reading goes stale at exactly kFreshMs. The last row expects a third reading, so 5000 + 2 *
  // kFreshMs must not pass 60000: raising kFreshMs above 27500 would break this table.
  const Step steps[] = {
      {5000, 1},                                  // the first question reads
      {5000, 1},                                  // the index's, at once after
      {5000 + AvailableMemory::kFreshMs - 1, 1},  // still fresh
      {5000 + AvailableMemory::kFreshMs, 2},      // stale: read again
      {5000 + AvailableMemory::kFreshMs + 1, 2},
      {60000, 3},
  };
  for (const Step& step : steps) {
    fakeNowMs = step.atMs;
    EXPECT_EQ(available.Bytes(), step.bytes) << "at " << step.atMs << " ms";
  }
  EXPECT_EQ(systemReadings, 3);
}

TEST(HostEnvironmentTest, NamesIgnoreCaseAndAnExactSpellingWins) {
  const char* const environment[] = {"Path=/first", "COMSPEC=/bin/sh", "PATH=/exact",
                                     "BROKEN",      "EMPTY=",          nullptr};
  EXPECT_EQ(FindEnvironment(environment, "PATH"), "/exact");
  // No entry is spelled "path", so the first one that matches without regard to case answers.
  EXPECT_EQ(FindEnvironment(environment, "path"), "/first");
  EXPECT_EQ(FindEnvironment(environment, "ComSpec"), "/bin/sh");
  EXPECT_EQ(FindEnvironment(environment, "EMPTY"), "");
  // An entry without '=' defines nothing, while "EMPTY=" above defines an empty value.
  EXPECT_EQ(FindEnvironment(environment, "BROKEN"), std::nullopt);
  EXPECT_EQ(FindEnvironment(environment, "COMSPE"), std::nullopt);
  EXPECT_EQ(FindEnvironment(environment, ""), std::nullopt);
  EXPECT_EQ(FindEnvironment(nullptr, "PATH"), std::nullopt);
}

}  // namespace
}  // namespace tessary::platform
