// The page table against indexes where the cheap answers go wrong: names whose
// hashes are alike, and an index loaded again under a table built from the old one.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/page_lookup.h"
#include "document/page_record.h"
#include "platform/emulated/emulated_machine.h"

namespace tessary::document {
namespace {

// An index of one record for each name, in order.
std::vector<std::uint8_t> IndexOf(const std::vector<std::string>& names) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(names.size() * kPageRecordSize);
  for (const std::string& name : names) {
    PageRecord record;
    record.name.Assign(name);
    const PackedPageRecord packed = PackPageRecord(record);
    bytes.insert(bytes.end(), packed.begin(), packed.end());
  }
  return bytes;
}

// Among this many numbered names some share their 32-bit hash: a table that took
// a name for one it holds by its hash alone would find the earlier record, and the
// later page could not be reached.
TEST(PageLookupNames, EveryNameOfABigIndexFindsItsOwnRecord) {
  constexpr int kPages = 200000;
  std::vector<std::string> names;
  names.reserve(kPages);
  for (int n = 0; n < kPages; ++n) names.push_back("Page " + std::to_string(n));
  platform::EmulatedMachine machine;
  MemoryFile index;
  ASSERT_TRUE(index.Load(machine, IndexOf(names), kPageRecordSize));
  PageLookup lookup;
  lookup.Build(index);
  int wrong = 0;
  for (int n = 0; n < kPages; ++n) {
    const std::optional<std::uint32_t> found = lookup.Find(names[n]);
    if (found == static_cast<std::uint32_t>(n)) continue;
    if (++wrong <= 5) {
      ADD_FAILURE() << names[n] << " found record "
                    << (found ? std::to_string(*found) : std::string("none"));
    }
  }
  EXPECT_EQ(wrong, 0);
  // A name beside them is not one of them.
  EXPECT_EQ(lookup.Find("Page " + std::to_string(kPages)), std::nullopt);
  EXPECT_EQ(lookup.Find("page 1"), std::nullopt);
}

// A table built from an index that is then loaded again, smaller, must not read
// past the records the index now has. The new index is large enough to be mapped,
// so the bytes after its last record read as zeros: a record of the empty name,
// the one record of that name in the old index. Read, it would be found.
TEST(PageLookupNames, AStaleTableFindsNothingPastTheRecordsOfTheIndexNow) {
  constexpr std::uint32_t kOldRecords = 30000;
  constexpr std::uint32_t kNewRecords = 25000;  // some 1.1 MB
  std::vector<std::string> oldNames, newNames;
  for (std::uint32_t n = 0; n < kOldRecords; ++n) {
    oldNames.push_back(n == kNewRecords ? "" : "old " + std::to_string(n));
  }
  for (std::uint32_t n = 0; n < kNewRecords; ++n) newNames.push_back("new " + std::to_string(n));
  platform::EmulatedMachine machine;
  MemoryFile index;
  ASSERT_TRUE(index.Load(machine, IndexOf(oldNames), kPageRecordSize));
  PageLookup lookup;
  lookup.Build(index);
  ASSERT_EQ(lookup.Find(""), kNewRecords);
  ASSERT_EQ(lookup.Find("old 7"), 7u);

  ASSERT_TRUE(index.Load(machine, IndexOf(newNames), kPageRecordSize));
  ASSERT_EQ(index.RecordCount(), static_cast<std::int32_t>(kNewRecords));
  EXPECT_EQ(lookup.Find(""), std::nullopt);
  EXPECT_EQ(lookup.Find("old 7"), std::nullopt);
  // Built again, it follows the new index.
  lookup.Build(index);
  EXPECT_EQ(lookup.Find("new 24999"), kNewRecords - 1);
  EXPECT_EQ(lookup.Find(""), std::nullopt);
}

}  // namespace
}  // namespace tessary::document
