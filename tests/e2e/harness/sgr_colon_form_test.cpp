/*
 * Checks the rewriting for sequences given whole in one call and for sequences cut at awkward
 * points over several calls on one object.
 */
#include "sgr_colon_form.h"

#include <gtest/gtest.h>

#include <string>

namespace tessary::e2e {
namespace {

TEST(SgrColonFormTest, ColonColoursBecomeTheSemicolonForm) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x1b[38:2::170:85:0m", "\x1b[38;2;170;85;0m"},
      {"\x1b[48:2::0:0:170mX", "\x1b[48;2;0;0;170mX"},
      {"a\x1b[1;38:2::1:2:3;48:5:19mb", "a\x1b[1;38;2;1;2;3;48;5;19mb"},
      {"\x1b[38:5:130m", "\x1b[38;5;130m"},
      {"\x1b[;48:2::0:85:255;29m", "\x1b[;48;2;0;85;255;29m"},  // the reset stays first
      {"\x1b[38;5;130m\x1b[5;5H", "\x1b[38;5;130m\x1b[5;5H"},   // nothing to change
      {"\x1b[?1049h\x1b(B\x1b[m", "\x1b[?1049h\x1b(B\x1b[m"},
  };
  for (const auto& [input, expected] : cases) {
    // A fresh object for each case keeps held bytes from carrying over.
    SgrColonForm form;
    EXPECT_EQ(form.Rewrite(input), expected);
  }
}

TEST(SgrColonFormTest, ASequenceSplitAcrossWritesIsHeldUntilItEnds) {
  SgrColonForm form;
  std::string fed = form.Rewrite("text\x1b[38:2:");
  EXPECT_EQ(fed, "text");
  fed += form.Rewrite(":255:255:85");
  EXPECT_EQ(fed, "text");
  // The 'm' releases the held sequence and 'Y' follows as text, but the lone ESC is held until
  // "[H" completes it.
  fed += form.Rewrite("mY\x1b");
  fed += form.Rewrite("[H");
  EXPECT_EQ(fed, "text\x1b[38;2;255;255;85mY\x1b[H");
}

}  // namespace
}  // namespace tessary::e2e
