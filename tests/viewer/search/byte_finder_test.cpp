#include "viewer/search/byte_finder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tessary::viewer {
namespace {

ByteSet SetOf(const std::string& bytes) {
  ByteSet set;
  for (const char byte : bytes) set.Add(static_cast<std::uint8_t>(byte));
  return set;
}

// The place as a plain walk finds it, byte by byte.
std::size_t PairByBytes(const std::vector<std::uint8_t>& data, std::size_t end, std::size_t limit,
                        const ByteSet& first, const ByteSet& second) {
  for (std::size_t at = 0; at < end; ++at) {
    if (first.Has(data[at]) && at + 1 < limit && second.Has(data[at + 1])) return at;
  }
  return end;
}

// Sets of letters in one case or both, letters next to what bit 5 turns them into
// ('@' and '`', '[' and '{'), link marks, bytes beyond ASCII, and sets too large
// for the vector compares.
struct PairSets {
  const char* name;
  std::string first;
  std::string second;
};

class PairFinding : public ::testing::TestWithParam<PairSets> {};

TEST_P(PairFinding, FindsWhatAByteByByteWalkFinds) {
  const PairSets& c = GetParam();
  const ByteSet first = SetOf(c.first);
  const ByteSet second = SetOf(c.second);
  const PairFinder finder(first, second);
  // Bytes drawn from the sets, their other case and their neighbours, so that
  // places stand at every offset of a block, often and seldom.
  std::string pool = c.first + c.second + "@`[{^~ \x80\xc3\xff";
  for (const char byte : c.first + c.second) pool += static_cast<char>(byte ^ 0x20);
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    std::vector<std::uint8_t> data(1 + random() % 90);
    const bool sparse = round % 2 == 0;
    for (std::uint8_t& byte : data) {
      byte = sparse && random() % 8 != 0 ? 'z' + 1
                                         : static_cast<std::uint8_t>(pool[random() % pool.size()]);
    }
    const std::size_t limit = data.size();
    const std::size_t end = limit - random() % std::min<std::size_t>(limit, 3);
    const std::size_t found = static_cast<std::size_t>(
        finder.Find(data.data(), data.data() + end, data.data() + limit) - data.data());
    ASSERT_EQ(found, PairByBytes(data, end, limit, first, second))
        << "round " << round << ", " << data.size() << " bytes, end " << end;
  }
}

INSTANTIATE_TEST_SUITE_P(Search, PairFinding,
                         ::testing::Values(PairSets{"LettersInBothCases", "tT", "hH<>|"},
                                           PairSets{"OneCaseOnly", "t", "H"},
                                           PairSets{"CapitalAloneFindsNoSmall", "T", "hH"},
                                           PairSets{"NeighboursOfLettersUnderBitFive", "@[", "`{"},
                                           PairSets{"BytesBeyondAscii", "\xc3\xe2", "\xa9\x89<>|"},
                                           PairSets{"MoreThanTheVectorsCompare",
                                                    "abcdefghiABCDEFGHI", "xyzXYZ0123456789"}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tessary::viewer
