#include "document/document_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "param_name.h"

namespace tessary::document {

// Found by argument lookup, so it stands in the segment's own namespace.
void PrintTo(const LineSegment& segment, std::ostream* out) {
  static const char* const kinds[] = {"plain", "page", "program"};
  *out << kinds[static_cast<int>(segment.kind)] << " \"" << segment.text << "\"";
}

namespace {

TEST(PageLineTest, APageLineIsANonEmptyLineBeginningWithAnAt) {
  struct Case {
    std::string_view line;
    bool isPage;
  };
  for (const Case& c : {Case{"@Main menu", true}, Case{"@", true}, Case{"@@Tool", true},
                        Case{"", false}, Case{" @Indented", false}, Case{"mail@home", false}}) {
    EXPECT_EQ(IsPageLine(c.line), c.isPage) << '"' << c.line << '"';
  }
}

TEST(PageLineTest, TheNameIsTheRestOfTheLineCutTo40) {
  struct Case {
    std::string line;
    std::string name;
  };
  const std::string name45 = "A page name of forty-five characters, exactly";
  ASSERT_EQ(name45.size(), 45u);
  for (const Case& c : {Case{"@Main menu", "Main menu"}, Case{"@", ""},
                        // Only the first "@" is the marker.
                        Case{"@@Tool", "@Tool"},
                        // Blanks belong to the name, at either end.
                        Case{"@ Keys  ", " Keys  "}, Case{"@" + name45, name45.substr(0, 40)}}) {
    EXPECT_EQ(PageNameOf(c.line).Str(), c.name) << c.line;
  }
}

LineSegment Plain(std::string_view text) {
  return {SegmentKind::PlainText, text};
}
LineSegment Page(std::string_view text) {
  return {SegmentKind::PageLink, text};
}
LineSegment Program(std::string_view text) {
  return {SegmentKind::ProgramLink, text};
}

struct SplitCase {
  std::string_view line;
  std::vector<LineSegment> segments;
};

class SplitLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLineTest, SplitsIntoPlainTextAndLinks) {
  EXPECT_EQ(SplitLine(GetParam().line), GetParam().segments) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitLineTest,
    ::testing::Values(SplitCase{"", {}},
                      SplitCase{"Welcome. Pick a topic:", {Plain("Welcome. Pick a topic:")}},
                      SplitCase{"  <Getting started>   <Keys>",
                                {Plain("  "), Page("Getting started"), Plain("   "), Page("Keys")}},
                      SplitCase{"Run the clock program: |CLOCK|",
                                {Plain("Run the clock program: "), Program("CLOCK")}},
                      SplitCase{"Back to the <Main menu>.",
                                {Plain("Back to the "), Page("Main menu"), Plain(".")}},
                      // The closing mark decides the kind: a "|" link closed by ">" is a page link.
                      SplitCase{"|Tool| see x>", {Page("Tool| see x")}},
                      // And a "<" link closed by "|" is a program link.
                      SplitCase{"<abc|def", {Program("abc"), Plain("def")}},
                      // A "<" wins over every earlier "|": the bars show as plain text.
                      SplitCase{"see |A| and <B>", {Plain("see |A| and "), Page("B")}},
                      SplitCase{"x|y>z<w>", {Plain("x|y>z"), Page("w")}},
                      // Links do not nest: the text runs to the first ">".
                      SplitCase{"<a <b>>", {Page("a <b"), Plain(">")}},
                      SplitCase{"|a|b|c|", {Program("a"), Plain("b"), Program("c")}},
                      // An empty pair of markers is still a link.
                      SplitCase{"<>", {Page("")}}, SplitCase{"||", {Program("")}},
                      // An opener without a closer: the rest of the line is a program link.
                      SplitCase{"Run <EDIT now", {Plain("Run "), Program("EDIT now")}},
                      SplitCase{"trailing bar|", {Plain("trailing bar"), Program("")}},
                      // A ">" with no opener before it is plain text.
                      SplitCase{"a > b", {Plain("a > b")}},
                      // Link texts are not cut here; the link table cuts them.
                      SplitCase{
                          "<An unusually long page name that runs past forty characters>",
                          {Page("An unusually long page name that runs past forty characters")}}),
    [](const ::testing::TestParamInfo<SplitCase>& split) {
      return testing_names::TextName(split.param.line);
    });

TEST(SplitLineTest, SegmentsViewTheLineThatWasSplit) {
  const std::string line = "go <Home> now";
  const std::vector<LineSegment> segments = SplitLine(line);
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[1].text.data(), line.data() + 4);
}

}  // namespace
}  // namespace tessary::document
