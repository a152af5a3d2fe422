#include "document/page_name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "document/page_lookup.h"
#include "document/page_record.h"
#include "platform/emulated/emulated_machine.h"
#include "text/ascii_case.h"

namespace tessary::document {
namespace {

// An index of the names in record order, one record each.
class NameIndex {
 public:
  explicit NameIndex(const std::vector<std::string>& names) {
    std::vector<std::uint8_t> bytes;
    for (const std::string& name : names) {
      PageRecord record;
      record.name.Assign(name);
      const PackedPageRecord packed = PackPageRecord(record);
      bytes.insert(bytes.end(), packed.begin(), packed.end());
    }
    EXPECT_TRUE(index.Load(machine, bytes, kPageRecordSize));
    order.Build(index);
  }

  // The names that complete the text, in the order's order.
  std::vector<std::string> Names(const PageNameOrder::Candidates& candidates) const {
    std::vector<std::string> names;
    for (std::size_t n = 0; n < candidates.count; ++n) {
      names.emplace_back(order.NameAt(candidates.first + n));
    }
    return names;
  }

  platform::EmulatedMachine machine;
  MemoryFile index;
  PageNameOrder order;
};

// Names that share long starts (beyond the sixteen bytes compared first), differ in
// case only, repeat, and hold bytes beyond ASCII.
const std::vector<std::string> kNames = {
    "Keys",                           // 0
    "Keyboard layout",                // 1
    "KEY names",                      // 2
    "Index",                          // 3
    "keys",                           // 4: another page than Keys
    "Keys",                           // 5: a second Keys, which no link reaches
    "Chapter seventeen, part one",    // 6
    "Chapter seventeen, part two",    // 7
    "chapter SEVENTEEN, PART THREE",  // 8
    "\x80quipe",                      // 9
    "Zebra",                          // 10
};

TEST(PageNameOrder, CompletesIgnoringCaseAndSpellsAsTheDocument) {
  const NameIndex names(kNames);
  const struct {
    const char* typed;
    std::vector<std::string> candidates;
    const char* common;
  } cases[] = {
      {"k", {"KEY names", "Keyboard layout", "Keys", "keys"}, "KEY"},
      {"KEYB", {"Keyboard layout"}, "Keyboard layout"},
      {"keys", {"Keys", "keys"}, "Keys"},
      {"KEYS ", {}, ""},
      {"chapter seventeen, part t",
       {"chapter SEVENTEEN, PART THREE", "Chapter seventeen, part two"},
       "chapter SEVENTEEN, PART T"},
      {"CHAPTER",
       {"Chapter seventeen, part one", "chapter SEVENTEEN, PART THREE",
        "Chapter seventeen, part two"},
       "Chapter seventeen, part "},
      {"z", {"Zebra"}, "Zebra"},
      {"\x80", {"\x80quipe"}, "\x80quipe"},
      {"x", {}, ""},
      {"Zebras", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const PageNameOrder::Candidates candidates = names.order.Complete(c.typed);
    EXPECT_EQ(names.Names(candidates), c.candidates);
    EXPECT_EQ(candidates.common, c.common);
  }
}

TEST(PageNameOrder, KeepsEachNameOnceWithItsFirstRecord) {
  const NameIndex names(kNames);
  EXPECT_EQ(names.order.Size(), kNames.size() - 1);
  const PageNameOrder::Candidates keys = names.order.Complete("Keys");
  ASSERT_EQ(keys.count, 2u);
  EXPECT_EQ(names.order.RecordAt(keys.first), 0u);      // Keys, not its copy
  EXPECT_EQ(names.order.RecordAt(keys.first + 1), 4u);  // keys
  // Everything for nothing typed.
  EXPECT_EQ(names.order.Complete("").count, names.order.Size());
}

TEST(PageNameOrder, FindsANameIgnoringCase) {
  const NameIndex names(kNames);
  const struct {
    const char* name;
    const char* found;  // nullptr: none
  } cases[] = {
      {"keyboard LAYOUT", "Keyboard layout"},
      {"INDEX", "Index"},
      {"KEYS", "Keys"},  // the first of the order among names alike
      {"Keyboard", nullptr},
      {"Index page", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t at = names.order.FindIgnoringCase(c.name);
    if (c.found == nullptr) {
      EXPECT_EQ(at, names.order.Size());
    } else {
      ASSERT_LT(at, names.order.Size());
      EXPECT_EQ(names.order.NameAt(at), c.found);
    }
  }
}

// Against the rule worked out the slow way over random names of a few letters,
// where starts are shared far and case differs often; past the first chunk of the
// index too.
TEST(PageNameOrder, AgreesWithAPlainScanOverRandomNames) {
  std::mt19937 random(20270104);
  const std::string alphabet = "aAbB \x80";
  const auto randomName = [&](std::size_t longest) {
    std::string name;
    const std::size_t length = random() % (longest + 1);
    for (std::size_t i = 0; i < length; ++i) name += alphabet[random() % alphabet.size()];
    return name;
  };
  std::vector<std::string> all;
  for (int n = 0; n < 3000; ++n) all.push_back(randomName(20));
  const NameIndex names(all);
  ASSERT_GT(names.index.ChunkCount(), 1u);
  const auto fold = [](std::string_view s) { return text::AsciiLowerCase(s); };

  for (int trial = 0; trial < 400; ++trial) {
    const std::string typed = randomName(6);
    SCOPED_TRACE(typed);
    // The distinct names that begin with it ignoring case, each with its first record.
    std::vector<std::string> expected;
    for (const std::string& name : all) {
      if (fold(name).starts_with(fold(typed)) &&
          std::find(expected.begin(), expected.end(), name) == expected.end()) {
        expected.push_back(name);
      }
    }
    const PageNameOrder::Candidates candidates = names.order.Complete(typed);
    std::vector<std::string> found = names.Names(candidates);
    // In order ignoring case (bytes as unsigned values).
    for (std::size_t n = 1; n < found.size(); ++n) {
      const std::string a = fold(found[n - 1]);
      const std::string b = fold(found[n]);
      EXPECT_TRUE(std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                               [](char x, char y) {
                                                 return static_cast<unsigned char>(x) <
                                                        static_cast<unsigned char>(y);
                                               }) ||
                  a == b)
          << found[n - 1] << " before " << found[n];
    }
    for (std::size_t n = 0; n < candidates.count; ++n) {
      const auto record = names.order.RecordAt(candidates.first + n);
      EXPECT_EQ(std::find(all.begin(), all.end(), found[n]) - all.begin(), record);
    }
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    // What all of them share, and no more.
    if (expected.empty()) continue;
    std::size_t shared = expected.front().size();
    for (const std::string& name : expected) {
      std::size_t same = 0;
      while (same < shared && same < name.size() &&
             text::AsciiLower(name[same]) == text::AsciiLower(expected.front()[same])) {
        ++same;
      }
      shared = same;
    }
    EXPECT_EQ(candidates.common.size(), shared);
    EXPECT_EQ(candidates.common, names.order.NameAt(candidates.first).substr(0, shared));
  }
}

}  // namespace
}  // namespace tessary::document
