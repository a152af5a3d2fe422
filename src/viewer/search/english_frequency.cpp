/*
 * Rates bytes and pairs of bytes by how common they are in English text. A table with an entry for
 * each byte value is built at compile time from a short list, and both functions read from it. A
 * pair starts from the product of its two entries and is raised to its own listed frequency where
 * that is higher.
 */
#include "viewer/search/english_frequency.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace tessary::viewer {

namespace {

// Above zero, so that a product with a rare byte still ranks by the other byte.
constexpr std::uint32_t kRarest = 5;

// The size must match the number of entries: a spare one would be a zero pair and set the entry of
// byte 0 to 0. Letters are listed in lower case only, as MakeTable copies them to upper case.
constexpr std::array<std::pair<char, std::uint32_t>, 52> kFrequencies = {{
    {' ', 17000}, {'e', 10000}, {'t', 7500}, {'a', 6500}, {'o', 6200}, {'i', 5700}, {'n', 5700},
    {'s', 5300},  {'r', 5000},  {'h', 4500}, {'l', 3300}, {'d', 3200}, {'c', 2300}, {'u', 2300},
    {'m', 2000},  {'f', 1800},  {'w', 1700}, {'g', 1600}, {'p', 1600}, {'y', 1500}, {'b', 1200},
    {'v', 800},   {'k', 600},   {'x', 150},  {'j', 100},  {'q', 100},  {'z', 70},   {'\n', 1800},
    {'\r', 1800}, {',', 1000},  {'.', 1000}, {'-', 200},  {'"', 200},  {'\'', 200}, {'(', 100},
    {')', 100},   {';', 50},    {':', 50},   {'0', 100},  {'1', 100},  {'2', 80},   {'3', 60},
    {'4', 50},    {'5', 50},    {'6', 40},   {'7', 40},   {'8', 40},   {'9', 40},   {'/', 40},
    {'?', 30},    {'!', 20},    {'\t', 50},
}};

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t& entry : table) entry = kRarest;
  // The order matters, as later steps overwrite earlier ones: '%' is not listed and stays at 10,
  // '!' goes from 10 to 20, and byte 80h stays at 5.
  for (std::size_t byte = 0x20; byte < 0x7F; ++byte) table[byte] = 2 * kRarest;
  for (const auto& [character, frequency] : kFrequencies) {
    const auto byte = static_cast<std::uint8_t>(character);
    table[byte] = frequency;
    if (byte >= 'a' && byte <= 'z') table[byte - 0x20] = frequency;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

static_assert(kTable['T'] == kTable['t'] && kTable[' '] > kTable['e'] && kTable['z'] < kTable['k']);

// The commonest pairs of letters, and of a letter and a space, in parts per
// hundred thousand pairs.
constexpr std::array<std::pair<std::string_view, std::uint32_t>, 62> kPairs = {{
    {"th", 3560}, {"he", 3070}, {"in", 2430}, {"er", 2050}, {"an", 1990}, {"re", 1850},
    {"on", 1760}, {"at", 1490}, {"en", 1450}, {"nd", 1350}, {"ti", 1340}, {"es", 1340},
    {"or", 1280}, {"te", 1200}, {"of", 1170}, {"ed", 1170}, {"is", 1130}, {"it", 1120},
    {"al", 1090}, {"ar", 1070}, {"st", 1050}, {"to", 1040}, {"nt", 1040}, {"ng", 950},
    {"se", 930},  {"ha", 930},  {"as", 870},  {"ou", 870},  {"io", 830},  {"le", 830},
    {"ve", 830},  {"co", 790},  {"me", 790},  {"de", 760},  {"hi", 760},  {"ri", 730},
    {"ro", 730},  {"ic", 700},  {"ne", 690},  {"ea", 690},  {"ra", 690},  {"ce", 650},
    {"li", 620},  {"ch", 600},  {"ll", 580},  {"be", 580},  {"ma", 570},  {"si", 550},
    {"om", 550},  {"ur", 540},  {"e ", 3000}, {"s ", 2000}, {"d ", 1700}, {"t ", 1600},
    {"n ", 1300}, {"y ", 1000}, {" t", 2700}, {" a", 1600}, {" o", 1100}, {" s", 1000},
    {" i", 900},  {" w", 800},
}};

// Changes ASCII capitals only, so the other bytes must equal a listed pair's byte as they stand.
constexpr std::uint8_t Lower(std::uint8_t byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<std::uint8_t>(byte | 0x20) : byte;
}

}  // namespace

std::uint64_t EnglishPairFrequency(std::uint8_t first, std::uint8_t second) {
  std::uint64_t frequency = std::uint64_t{kTable[first]} * kTable[second];
  for (const auto& [pair, pairFrequency] : kPairs) {
    if (Lower(first) == static_cast<std::uint8_t>(pair[0]) &&
        Lower(second) == static_cast<std::uint8_t>(pair[1])) {
      // The factor of 100000 brings the pair to the unit of the product. "th" rises from 7500 *
      // 4500 = 33750000 to 356000000, while " i" keeps its product of 96900000, as its listed 900
      // gives only 90000000.
      frequency = std::max(frequency, std::uint64_t{pairFrequency} * 100000);
    }
  }
  return frequency;
}

std::uint32_t EnglishFrequency(std::uint8_t byte) {
  return kTable[byte];
}

}  // namespace tessary::viewer
