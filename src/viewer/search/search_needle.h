#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "viewer/search/byte_finder.h"

namespace tessary::viewer {

// A text to search for, its letter case folded: in a code page 437 document the
// letters A to Z, in a UTF-8 one every character by simple case folding (DÉJÀ finds
// déjà; ß stays ß, so STRASSE does not find Straße). Ill-formed UTF-8 bytes match
// only themselves.
class SearchNeedle {
 public:
  SearchNeedle(std::string_view text, bool utf8);

  // The bytes that can begin a place of the text: its first character in every form
  // that folds alike (in UTF-8 their first bytes).
  const ByteSet& FirstBytes() const { return firstBytes_; }
  // Where every form of the first character is one byte long and a second one
  // follows: the bytes that can come next in a place, the second character's first
  // bytes in every form and the link marks a place runs across. Nothing otherwise.
  const std::optional<ByteSet>& SecondBytes() const { return secondBytes_; }
  bool Empty() const { return folded_.empty(); }

  // Two characters side by side that every place of the text holds as raw bytes
  // wherever no link mark stands inside it, chosen as the pair that English text
  // holds least often: the scan looks for them rather than for the text's start.
  // Only a character whose forms are each one byte long can be the first of them,
  // and only where every character before it has forms of one length, so that a
  // place begins a known number of bytes before it.
  struct Anchor {
    ByteSet first;   // every form of the pair's first character
    ByteSet second;  // the first bytes of every form of the character after it
    // The bytes of every place of the text that come before the pair.
    std::size_t offset = 0;
  };
  // Nothing for a text of one character, or where no pair fits.
  const std::optional<Anchor>& RareAnchor() const { return anchor_; }
  // The most bytes a place of the text takes, its marks aside: each character in
  // its longest form.
  std::size_t MostBytes() const { return mostBytes_; }

  // Whether `bytes` begin with the text, letter case aside: the bytes it takes.
  std::optional<std::size_t> MatchAt(std::string_view bytes) const;

  // The same over a document line as it stands, link marks ("<", ">" and "|") that
  // the text does not have at their place passed over, since the screen drops
  // them. Nothing means no place of the shown line begins at this byte whose
  // characters stand here without a gap; where the compare stopped is kept in
  // `stoppedAt` (bytes from the start), so that a caller can tell whether a cut
  // link text could have made a gap there.
  bool MatchesOverMarks(std::string_view bytes, std::size_t& stoppedAt) const;

 private:
  // One character and the bytes it took.
  struct Unit {
    char32_t folded = 0;
    std::size_t length = 1;
  };
  Unit Next(std::string_view bytes) const;

  // The first bytes of every form of the first character of `text`.
  ByteSet FormsFirstBytes(std::string_view text) const;
  // The lengths in bytes of every form of the first character of `text`: the
  // longest and the shortest.
  std::pair<std::size_t, std::size_t> FormLengths(std::string_view text) const;
  void ChooseAnchor(std::string_view text, const std::vector<std::size_t>& starts);

  bool utf8_;
  std::vector<char32_t> folded_;
  ByteSet firstBytes_;
  std::optional<ByteSet> secondBytes_;
  std::optional<Anchor> anchor_;
  std::size_t mostBytes_ = 0;
};

}  // namespace tessary::viewer
