#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "text/short_string.h"

namespace tessary::viewer {

// What following a link does.
enum class LinkKind : std::uint8_t {
  Page,            // shows the page the text names
  Program,         // runs the program the text names
  NextScreen,      // the generated "Next": the page's next screen
  PreviousScreen,  // the generated "Previous": the screen before
};

// One link on the screen shown.
struct LinkRecord {
  PageName text;            // as shown; the page name or the program name
  std::uint8_t column = 0;  // text-window column of its first character
  std::uint8_t row = 0;     // text-window row
  // The cells its text takes from its first one on, in reading order: its length
  // in a code page 437 document; in a UTF-8 one its characters' widths, with the
  // cell left blank where a wide character did not fit at a row's end.
  std::uint8_t cells = 0;
  LinkKind kind = LinkKind::Page;
  // Where NextScreen and PreviousScreen lead; the other kinds carry none.
  std::int32_t targetOffset = 0;
  // Page text was drawn over the link before it was drawn again, so the cell after
  // it shows that text and not the link's end.
  bool overdrawn = false;
  // When it was drawn last, in the table's count of link draws: where links cross,
  // the one drawn last shows on their common cells.
  std::uint32_t drawnAt = 0;
};

// The generated "Next" and "Previous".
constexpr bool IsPaging(const LinkRecord& link) {
  return link.kind == LinkKind::NextScreen || link.kind == LinkKind::PreviousScreen;
}

inline constexpr int kMaxLinks = 40;

// The texts of the generated links that page through a long page.
inline constexpr std::string_view kNextText = "Next";
inline constexpr std::string_view kPreviousText = "Previous";

// The links of the screen last drawn, in selection order, numbered 1 to count.
struct LinkTable {
  std::array<LinkRecord, kMaxLinks> links{};
  std::int16_t count = 0;
  // Every AddLink and DrawLink of a kept link counts one; it stamps drawnAt.
  std::uint32_t draws = 0;

  // Link number n (1-based). Precondition: 1 <= n <= count.
  LinkRecord& operator[](int n) { return links[static_cast<std::size_t>(n - 1)]; }
  const LinkRecord& operator[](int n) const { return links[static_cast<std::size_t>(n - 1)]; }
};

}  // namespace tessary::viewer
