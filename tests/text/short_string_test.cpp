/*
 * Checks that strings of a fixed capacity cut whatever goes past it, on construction, append and
 * copy alike, and that strings of different capacities compare by their exact content.
 */
#include "text/short_string.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

TEST(ShortStringTest, AssignmentAndAppendCutAtTheCapacity) {
  PageName name(std::string(50, 'x'));
  EXPECT_EQ(name.Length(), 40u);
  name.Assign("Main menu");
  EXPECT_EQ(name.View(), "Main menu");
  ShortString<4> small("ab");
  small.Append("cdef");
  EXPECT_EQ(small.View(), "abcd");
  // A length past the current one changes nothing: the four characters stay.
  small.Truncate(9);
  EXPECT_EQ(small.Length(), 4u);
  small.Truncate(1);
  EXPECT_EQ(small.View(), "a");
  // Copying into a smaller string cuts like an assignment.
  TextLine line(std::string(80, 'y'));
  const PageName cut = line;
  EXPECT_EQ(cut.Length(), 40u);
}

TEST(ShortStringTest, ComparesByLengthAndEveryCharacter) {
  EXPECT_EQ(PageName("Keys"), TextLine("Keys"));
  EXPECT_FALSE(PageName("Keys") == PageName("keys"));
  EXPECT_FALSE(PageName("Keys") == PageName("Keys "));
  // The explicit length 3 carries the NUL into the view; the literal alone would end there.
  EXPECT_EQ(PageName(std::string_view("a\0b", 3)).Length(), 3u);
}

}  // namespace
}  // namespace tessary
