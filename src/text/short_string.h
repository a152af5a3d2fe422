#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessary::text {

// A length-prefixed string of bytes with a fixed capacity (at most 255), as the
// format's records and line buffers hold it. Assigning a longer value keeps only
// the first Capacity characters; nothing is ever written past the buffer.
template <std::size_t Capacity>
class ShortString {
  static_assert(Capacity >= 1 && Capacity <= 255, "a length byte counts at most 255");

 public:
  static constexpr std::size_t kCapacity = Capacity;

  constexpr ShortString() = default;
  constexpr ShortString(std::string_view text) { Assign(text); }  // NOLINT: cuts like an assignment
  template <std::size_t Other>
  constexpr ShortString(const ShortString<Other>& other) {  // NOLINT: cuts like an assignment
    Assign(other.View());
  }

  constexpr void Assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(std::min(text.size(), Capacity));
    std::copy_n(text.begin(), length_, characters_.begin());
  }

  // Appends as much of the text as fits.
  constexpr void Append(std::string_view text) {
    const std::size_t room = Capacity - length_;
    const std::size_t n = std::min(room, text.size());
    std::copy_n(text.begin(), n, characters_.begin() + length_);
    length_ = static_cast<std::uint8_t>(length_ + n);
  }

  // Keeps the first n characters (no effect when n is not shorter).
  constexpr void Truncate(std::size_t n) {
    if (n < length_) length_ = static_cast<std::uint8_t>(n);
  }

  constexpr std::size_t Length() const { return length_; }
  constexpr bool Empty() const { return length_ == 0; }
  constexpr char operator[](std::size_t i) const { return characters_[i]; }
  constexpr std::string_view View() const { return {characters_.data(), length_}; }
  std::string Str() const { return std::string(View()); }
  operator std::string_view() const { return View(); }  // NOLINT: reads like the text it holds

  template <std::size_t Other>
  constexpr bool operator==(const ShortString<Other>& other) const {
    return View() == other.View();
  }
  constexpr bool operator==(std::string_view other) const { return View() == other; }

 private:
  std::uint8_t length_ = 0;
  std::array<char, Capacity> characters_{};
};

using PageName = ShortString<40>;  // page names and link texts
using TextLine = ShortString<80>;  // document lines and the document name

}  // namespace tessary::text

namespace tessary {
// Types every subsystem speaks in, by their own names.
using text::PageName;
using text::ShortString;
using text::TextLine;
}  // namespace tessary
