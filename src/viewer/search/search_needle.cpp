#include "viewer/search/search_needle.h"

#include <algorithm>
#include <string>
#include <utility>

#include "text/ascii_case.h"
#include "text/utf8_text.h"
#include "viewer/search/english_frequency.h"

namespace tessary::viewer {

namespace {

// Marks an ill-formed byte: beyond every character, so it equals only itself.
constexpr char32_t kIllFormedByte = 0x200000;

// Every character beyond ASCII that folds to another, as (folded, character), by
// folded value. The characters with case all lie below U+20000 (the planes above
// hold ideographs and private use), so the table is built from those, once.
const std::vector<std::pair<char32_t, char32_t>>& FoldedFrom() {
  static const std::vector<std::pair<char32_t, char32_t>> table = [] {
    std::vector<std::pair<char32_t, char32_t>> pairs;
    for (char32_t c = 0x80; c < 0x20000; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const char32_t folded = text::FoldCharacter(c);
      if (folded != c) pairs.emplace_back(folded, c);
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }();
  return table;
}

// The first byte of a character as UTF-8.
std::uint8_t FirstByteOf(char32_t character) {
  std::string bytes;
  text::AppendUtf8(bytes, character);
  return static_cast<std::uint8_t>(bytes.front());
}

bool IsLinkMark(char c) {
  return c == '<' || c == '>' || c == '|';
}

}  // namespace

SearchNeedle::SearchNeedle(std::string_view text, bool utf8) : utf8_(utf8) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size();) {
    const Unit unit = Next(text.substr(at));
    starts.push_back(at);
    folded_.push_back(unit.folded);
    at += unit.length;
  }
  if (text.empty()) return;
  for (const std::size_t start : starts) mostBytes_ += FormLengths(text.substr(start)).first;
  ChooseAnchor(text, starts);
  firstBytes_ = FormsFirstBytes(text);
  if (folded_.size() < 2) return;
  for (std::size_t n = 0; n < firstBytes_.Count(); ++n) {
    if (utf8_ && firstBytes_[n] >= 0x80) return;  // a form of several bytes
  }
  ByteSet second = FormsFirstBytes(text.substr(starts[1]));
  for (const char mark : {'<', '>', '|'}) second.Add(static_cast<std::uint8_t>(mark));
  secondBytes_ = second;
}

ByteSet SearchNeedle::FormsFirstBytes(std::string_view text) const {
  ByteSet bytes;
  const auto first = static_cast<std::uint8_t>(text[0]);
  bytes.Add(first);
  if (!utf8_ || first < 0x80) {
    // The letter in the other case.
    bytes.Add(text::AsciiLower(first));
    bytes.Add(text::AsciiUpper(first));
  }
  if (!utf8_) return bytes;
  const Unit unit = Next(text);
  if (unit.folded >= kIllFormedByte) return bytes;
  // Every character that folds to the same one begins with one of these.
  const char32_t folded = unit.folded;
  if (text::FoldCharacter(folded) == folded) bytes.Add(FirstByteOf(folded));
  // ASCII's capitals lie below the table (the Kelvin sign folds to k, and so does K).
  if (text::AsciiUpper(folded) != folded)
    bytes.Add(static_cast<std::uint8_t>(text::AsciiUpper(folded)));
  const auto& table = FoldedFrom();
  for (auto at = std::lower_bound(table.begin(), table.end(), std::pair{folded, char32_t{0}});
       at != table.end() && at->first == folded; ++at) {
    bytes.Add(FirstByteOf(at->second));
  }
  return bytes;
}

std::pair<std::size_t, std::size_t> SearchNeedle::FormLengths(std::string_view text) const {
  const Unit unit = Next(text);
  if (!utf8_ || unit.folded >= kIllFormedByte) return {unit.length, unit.length};
  std::size_t longest = unit.length;
  std::size_t shortest = unit.length;
  const auto add = [&](char32_t form) {
    std::string bytes;
    text::AppendUtf8(bytes, form);
    longest = std::max(longest, bytes.size());
    shortest = std::min(shortest, bytes.size());
  };
  const char32_t folded = unit.folded;
  if (text::FoldCharacter(folded) == folded) add(folded);
  const auto& table = FoldedFrom();
  for (auto at = std::lower_bound(table.begin(), table.end(), std::pair{folded, char32_t{0}});
       at != table.end() && at->first == folded; ++at) {
    add(at->second);
  }
  return {longest, shortest};
}

void SearchNeedle::ChooseAnchor(std::string_view text, const std::vector<std::size_t>& starts) {
  // How often English text holds a byte of the first set before one of the second:
  // a letter in both cases counts once, as the table folds case.
  const auto counted = [](const ByteSet& set, std::size_t n) {
    const std::uint8_t byte = set[n];
    return !(byte >= 'A' && byte <= 'Z' && set.Has(byte | 0x20));
  };
  const auto frequency = [&](const ByteSet& first, const ByteSet& second) {
    std::uint64_t sum = 0;
    for (std::size_t m = 0; m < first.Count(); ++m) {
      for (std::size_t n = 0; n < second.Count(); ++n) {
        if (counted(first, m) && counted(second, n)) {
          sum += EnglishPairFrequency(first[m], second[n]);
        }
      }
    }
    return sum;
  };
  std::optional<std::uint64_t> rarest;
  for (std::size_t n = 0; n + 1 < starts.size(); ++n) {
    const auto [longest, shortest] = FormLengths(text.substr(starts[n]));
    if (longest == 1) {
      Anchor anchor{FormsFirstBytes(text.substr(starts[n])),
                    FormsFirstBytes(text.substr(starts[n + 1])), starts[n]};
      const std::uint64_t cost = frequency(anchor.first, anchor.second);
      if (!rarest || cost < *rarest) {
        rarest = cost;
        anchor_ = anchor;
      }
    }
    // A later pair's distance from a place's start would depend on this form.
    if (longest != shortest) return;
  }
}

SearchNeedle::Unit SearchNeedle::Next(std::string_view bytes) const {
  const auto byte = static_cast<std::uint8_t>(bytes.front());
  if (!utf8_ || byte < 0x80) return Unit{text::AsciiLower(char32_t{byte}), 1};
  const text::DecodedCharacter decoded = text::DecodeCharacter(bytes);
  if (!decoded.valid) return Unit{kIllFormedByte | byte, 1};
  return Unit{text::FoldCharacter(decoded.character), decoded.length};
}

std::optional<std::size_t> SearchNeedle::MatchAt(std::string_view bytes) const {
  std::size_t at = 0;
  for (const char32_t wanted : folded_) {
    if (at >= bytes.size()) return std::nullopt;
    const Unit unit = Next(bytes.substr(at));
    if (unit.folded != wanted) return std::nullopt;
    at += unit.length;
  }
  return at;
}

bool SearchNeedle::MatchesOverMarks(std::string_view bytes, std::size_t& stoppedAt) const {
  std::size_t at = 0;
  for (std::size_t n = 0; n < folded_.size();) {
    if (at >= bytes.size()) {
      stoppedAt = at;
      return false;
    }
    const Unit unit = Next(bytes.substr(at));
    if (unit.folded == folded_[n]) {
      at += unit.length;
      ++n;
    } else if (n > 0 && IsLinkMark(bytes[at])) {
      ++at;
    } else {
      stoppedAt = at;
      return false;
    }
  }
  stoppedAt = at;
  return true;
}

}  // namespace tessary::viewer
