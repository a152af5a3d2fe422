#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/terminal/host/host_environment.h"
#include "platform/terminal/host/host_memory.h"

namespace tessary::platform {
namespace {

TEST(HostMemoryTest, ReadsKilobyteFields) {
  const char* meminfo =
      "MemTotal:       16000000 kB\n"
      "MemFree:          100000 kB\n"
      "MemAvailable:    2048 kB\n";
  EXPECT_EQ(KilobyteField(meminfo, "MemAvailable"), 2048u * 1024u);
  EXPECT_EQ(KilobyteField(meminfo, "MemTotal"), 16000000ull * 1024u);
  EXPECT_EQ(KilobyteField(meminfo, "Mem"), std::nullopt);
  EXPECT_EQ(KilobyteField(meminfo, "SwapFree"), std::nullopt);
  EXPECT_EQ(KilobyteField("VmData:\n", "VmData"), std::nullopt);
  EXPECT_EQ(KilobyteField("VmData: 99999999999999999999999 kB\n", "VmData"), std::nullopt);
}

TEST(HostMemoryTest, LargestFreeBlockIsTheTightestBound) {
  constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();
  EXPECT_EQ(LargestFreeBlockFrom({}), kUnbounded);

  MemoryFigures figures;
  figures.addressSpaceLimit = 1000;
  figures.addressSpaceUsed = 400;
  EXPECT_EQ(LargestFreeBlockFrom(figures), 600u);
  figures.available = 500;
  EXPECT_EQ(LargestFreeBlockFrom(figures), 500u);
  figures.dataLimit = 300;
  figures.dataUsed = 100;
  EXPECT_EQ(LargestFreeBlockFrom(figures), 200u);
  figures.dataUsed = 400;  // already over the limit
  EXPECT_EQ(LargestFreeBlockFrom(figures), 0u);
}

TEST(HostMemoryTest, ThisProcessCanGetAnOrdinaryDocument) {
  EXPECT_GE(LargestFreeBlockFrom(ReadMemoryFigures()), std::size_t{16} << 20);
}

TEST(HostEnvironmentTest, NamesIgnoreCaseAndAnExactSpellingWins) {
  const char* const environment[] = {"Path=/first", "COMSPEC=/bin/sh", "PATH=/exact",
                                     "BROKEN",      "EMPTY=",          nullptr};
  EXPECT_EQ(FindEnvironment(environment, "PATH"), "/exact");
  EXPECT_EQ(FindEnvironment(environment, "path"), "/first");
  EXPECT_EQ(FindEnvironment(environment, "ComSpec"), "/bin/sh");
  EXPECT_EQ(FindEnvironment(environment, "EMPTY"), "");
  EXPECT_EQ(FindEnvironment(environment, "BROKEN"), std::nullopt);
  EXPECT_EQ(FindEnvironment(environment, "COMSPE"), std::nullopt);
  EXPECT_EQ(FindEnvironment(environment, ""), std::nullopt);
  EXPECT_EQ(FindEnvironment(nullptr, "PATH"), std::nullopt);
}

}  // namespace
}  // namespace tessary::platform
