#include "viewer/search/english_frequency.h"

#include <array>
#include <utility>

namespace tessary::viewer {

namespace {

constexpr std::uint32_t kRarest = 5;

constexpr std::array<std::pair<char, std::uint32_t>, 52> kFrequencies = {{
    {' ', 17000}, {'e', 10000}, {'t', 7500}, {'a', 6500}, {'o', 6200}, {'i', 5700},
    {'n', 5700},  {'s', 5300},  {'r', 5000}, {'h', 4500}, {'l', 3300}, {'d', 3200},
    {'c', 2300},  {'u', 2300},  {'m', 2000}, {'f', 1800}, {'w', 1700}, {'g', 1600},
    {'p', 1600},  {'y', 1500},  {'b', 1200}, {'v', 800},  {'k', 600},  {'x', 150},
    {'j', 100},   {'q', 100},   {'z', 70},   {'\n', 1800}, {'\r', 1800}, {',', 1000},
    {'.', 1000},  {'-', 200},   {'"', 200},  {'\'', 200}, {'(', 100},  {')', 100},
    {';', 50},    {':', 50},    {'0', 100},  {'1', 100},  {'2', 80},   {'3', 60},
    {'4', 50},    {'5', 50},    {'6', 40},   {'7', 40},   {'8', 40},   {'9', 40},
    {'/', 40},    {'?', 30},    {'!', 20},   {'\t', 50},
}};

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t& entry : table) entry = kRarest;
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

}  // namespace

std::uint32_t EnglishFrequency(std::uint8_t byte) {
  return kTable[byte];
}

}  // namespace tessary::viewer
