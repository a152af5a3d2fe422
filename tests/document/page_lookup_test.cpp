#include "document/page_lookup.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "document/page_record.h"
#include "platform/emulated/emulated_machine.h"

namespace tessary::document {
namespace {

struct LookupCase {
  const char* what;
  std::string name;
  std::optional<std::uint32_t> record;
};
void PrintTo(const LookupCase& c, std::ostream* out) {
  *out << c.what;
}

// An index of 3000 records "r0" to "r2999", three chunks of 1304 records: record 7
// has a length byte of 80 before 40 characters "L", record 1000 is a second "r5",
// record 2500 a second "r2400" (both copies past the first chunk), and record 2999
// is named "R5", which differs from "r5" in letter case only.
class PageLookupTest : public ::testing::TestWithParam<LookupCase> {
 protected:
  void SetUp() override {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t n = 0; n < 3000; ++n) {
      PageRecord record;
      record.name.Assign(n == 1000   ? "r5"
                         : n == 2500 ? "r2400"
                         : n == 2999 ? "R5"
                         : n == 7    ? std::string(40, 'L')
                                     : "r" + std::to_string(n));
      PackedPageRecord packed = PackPageRecord(record);
      if (n == 7) packed[0] = 80;
      bytes.insert(bytes.end(), packed.begin(), packed.end());
    }
    ASSERT_TRUE(index.Load(machine, bytes, kPageRecordSize));
    ASSERT_GT(index.ChunkCount(), 2u);
    lookup.Build(index);
  }

  platform::EmulatedMachine machine;
  MemoryFile index;
  PageLookup lookup;
};

TEST_P(PageLookupTest, FindsTheFirstRecordOfExactlyThatName) {
  const LookupCase& c = GetParam();
  EXPECT_EQ(lookup.Find(c.name), c.record) << c.name;
}

INSTANTIATE_TEST_SUITE_P(PageLookup, PageLookupTest,
                         ::testing::Values(LookupCase{"First", "r0", 0},
                                           LookupCase{"RepeatedName", "r5", 5},
                                           LookupCase{"LengthByteOver40", std::string(40, 'L'), 7},
                                           LookupCase{"EndOfFirstChunk", "r1303", 1303},
                                           LookupCase{"StartOfSecondChunk", "r1304", 1304},
                                           LookupCase{"RepeatedPastFirstChunk", "r2400", 2400},
                                           LookupCase{"NearTheEnd", "r2998", 2998},
                                           LookupCase{"LastDiffersInCase", "R5", 2999},
                                           LookupCase{"RenamedAway", "r2999", std::nullopt},
                                           LookupCase{"TrailingBlank", "r5 ", std::nullopt},
                                           LookupCase{"Prefix", "r", std::nullopt},
                                           LookupCase{"Empty", "", std::nullopt}),
                         [](const auto& testCase) { return std::string(testCase.param.what); });

TEST(PageLookup, FollowsTheIndexItWasLastBuiltFrom) {
  platform::EmulatedMachine machine;
  MemoryFile index;
  PageLookup lookup;
  EXPECT_EQ(lookup.Find("a"), std::nullopt);  // never built

  const auto load = [&](const std::vector<std::string>& names) {
    std::vector<std::uint8_t> bytes;
    for (const std::string& name : names) {
      PageRecord record;
      record.name.Assign(name);
      const PackedPageRecord packed = PackPageRecord(record);
      bytes.insert(bytes.end(), packed.begin(), packed.end());
    }
    ASSERT_TRUE(index.Load(machine, bytes, kPageRecordSize));
  };
  load({"a", "b", "c"});
  lookup.Build(index);
  EXPECT_EQ(lookup.Find("c"), 2u);

  // Reloaded with fewer records: a stale table reads nothing past them.
  load({"c"});
  EXPECT_EQ(lookup.Find("c"), std::nullopt);
  lookup.Build(index);
  EXPECT_EQ(lookup.Find("c"), 0u);
  EXPECT_EQ(lookup.Find("a"), std::nullopt);

  // Built in the background, it finds the same; a build in the background is
  // ended before the next one or before Clear, so the index may then change.
  lookup.BuildInBackground(index);
  EXPECT_EQ(lookup.Find("c"), 0u);
  load({"x", "c", "c"});
  lookup.BuildInBackground(index);
  lookup.BuildInBackground(index);
  EXPECT_EQ(lookup.Find("c"), 1u);
  lookup.Clear();
  EXPECT_EQ(lookup.Find("c"), std::nullopt);
  // A small index is filled on the first question: one cleared before it finds
  // nothing, and the index may change after the clear.
  lookup.BuildInBackground(index);
  lookup.Clear();
  load({"d"});
  EXPECT_EQ(lookup.Find("c"), std::nullopt);
  EXPECT_EQ(lookup.Find("d"), std::nullopt);
  lookup.BuildInBackground(index);
  EXPECT_EQ(lookup.Find("d"), 0u);
  // Asked for its size first, a deferred table is filled as well.
  PageLookup deferred, direct;
  deferred.BuildInBackground(index);
  direct.Build(index);
  EXPECT_GT(direct.TableBytes(), 0u);
  EXPECT_EQ(deferred.TableBytes(), direct.TableBytes());
  // One of many thousand records is filled by a thread.
  std::vector<std::string> many;
  for (int n = 0; n < 20000; ++n) many.push_back("p" + std::to_string(n));
  load(many);
  lookup.BuildInBackground(index);
  EXPECT_EQ(lookup.Find("p19999"), 19999u);
  EXPECT_EQ(lookup.Find("p0"), 0u);

  // An index without records finds nothing.
  load({});
  lookup.Build(index);
  EXPECT_EQ(lookup.Find(""), std::nullopt);
}

}  // namespace
}  // namespace tessary::document
