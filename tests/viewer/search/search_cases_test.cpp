// Where a search lands, case by case: the same places whichever bytes the scan
// looks for first, across link marks, cut link texts, screens and pages, letter
// case and UTF-8 folding, either way and around the document's end.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "viewer/page_screen_fixture.h"
#include "viewer/search/page_search.h"
#include "viewer/search/search_reference.h"

namespace tessary::viewer {
namespace {

using testing::PageScreen;

// A document of three pages in code page 437, its lines as they stand.
std::vector<std::string> MarkupDocument() {
  // The first line stands before any "@" line, so it belongs to no page and must not be found. The
  // long link has 39 q's and then "ab_tail_dropped"; only its first 40 characters are shown, so
  // the row reads q's, "a", " cde rest". That puts "qqqa cde" at column 36: the q's fill columns 0
  // to 38 and the "a" is column 39.
  std::vector<std::string> lines = {
      "preamble only text",
      "@Home",
      "Plain words of the licence.",
      "the <mis>sing words across a link",
      "@Second",
      "<" + std::string(39, 'q') + "ab_tail_dropped> cde rest",
  };
  // Enough filler to push the line after it off the first screen of "Second", so a match there has
  // to come from a later screen of the same page.
  for (int n = 0; n < 25; ++n) lines.push_back("filler line " + std::to_string(n));
  // The last line differs from "the missing words" and "the missing wordy" only in its final
  // letter, so a compare that stops early would report it.
  lines.insert(lines.end(), {"the second screen holds words", "@Third", "zebra QUAGGA here",
                             "the missing wordz near miss"});
  return lines;
}

// The long s (U+017F) and the Kelvin sign (U+212A) fold to plain s and k, which take fewer bytes,
// so a match may differ in byte length from the text searched for.
std::vector<std::string> Utf8Document() {
  return {"@Home", "d\u00e9j\u00e0 vu in the text", "a\u017fk the question",
          "caf\u00e9 <cr\u00e8me> br\u00fbl\u00e9e", "a \u212aey ring"};
}

struct SearchCase {
  const char* name;
  bool utf8;
  const char* text;
  SearchDirection direction;
  // Where the search starts: the start of the line holding this text, the
  // document's start when empty, its end when "END".
  const char* from;
  // The page found, the line that holds the place (a text in it) and the column;
  // no page for none found.
  const char* page;
  // Looked up in the raw document, so it is written with its link marks and exact letter case, and
  // its first occurrence must be on the intended line.
  const char* line;
  // Counted in bytes of the shown text, link marks left out. In "café <crème>" the é takes two
  // bytes, so "crème" begins at 6.
  std::size_t column;
  bool wrapped;
};

constexpr auto kForwards = SearchDirection::Forwards;
constexpr auto kBackwards = SearchDirection::Backwards;

class SearchCases : public ::testing::TestWithParam<SearchCase> {
 protected:
  // The offset of the line that holds `text`.
  static std::int32_t LineOf(const std::string& document, const std::string& text) {
    const std::size_t at = document.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    // The last line feed at or before the text ends the previous line. For "Plain words" it is
    // byte 26, after 18 and 5 characters with a CR LF each, which gives offset 27. The first line
    // has none before it and starts at 0.
    const std::size_t feed = document.rfind('\n', at);
    return static_cast<std::int32_t>(feed == std::string::npos ? 0 : feed + 1);
  }
};

TEST_P(SearchCases, FindsThePlaceTheScreensShow) {
  const SearchCase& c = GetParam();
  PageScreen screen;
  screen.Load(c.utf8 ? Utf8Document() : MarkupDocument());
  // Must be set before the search and the reference reading, as both work from this state.
  if (c.utf8) screen.state.documentEncoding = text::TextEncoding::Utf8;
  const std::string& document = screen.document;
  const std::string from = c.from;
  const TextPosition start{from.empty()    ? 0
                           : from == "END" ? static_cast<std::int32_t>(document.size())
                                           : LineOf(document, from),
                           0};

  const SearchResult result = SearchText(screen.state, c.text, start, c.direction);
  ASSERT_FALSE(result.stopped);
  // These cases leave `line` null too, so the test has to return before LineOf is given it. The
  // message below dereferences the match only when the check fails, that is, when there is one.
  if (c.page == nullptr) {
    EXPECT_FALSE(result.match) << "found at " << result.match->at.lineOffset;
    return;
  }
  ASSERT_TRUE(result.match);
  EXPECT_EQ(result.match->heading, c.page);
  EXPECT_EQ(result.match->at, (TextPosition{LineOf(document, c.line), c.column}));
  EXPECT_EQ(result.wrapped, c.wrapped);
  EXPECT_FALSE(result.match->cells.empty());
  // The reading of every screen agrees.
  const std::vector<TextPosition> places = testing::ShownPlaces(screen.state, c.text, c.utf8);
  // Membership is enough, since a text may stand in several places: "words" is on three lines.
  // Which of them is right was settled by the position check above.
  EXPECT_NE(std::find(places.begin(), places.end(), result.match->at), places.end());
}

// Backwards from "the second screen", "words" skips that line's own copy at column 24, which lies
// after the start, and lands on the nearer of the two earlier ones, column 12 of "the missing
// words". The name of each case becomes part of the test's name, so it must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Search, SearchCases,
    ::testing::Values(SearchCase{"AcrossLinkMarks", false, "the missing words", kForwards, "",
                                 "Home", "the <mis>sing", 0, false},
                      SearchCase{"AcrossLinkMarksInCapitals", false, "THE MISSING WORDS", kForwards,
                                 "", "Home", "the <mis>sing", 0, false},
                      SearchCase{"AcrossLinkMarksBackwards", false, "the missing words", kBackwards,
                                 "END", "Home", "the <mis>sing", 0, false},
                      SearchCase{"AcrossACutLinkText", false, "qqqa cde", kForwards, "", "Second",
                                 "ab_tail", 36, false},
                      SearchCase{"NotInTheTailACutLinkTextDrops", false, "ab_tail", kForwards, "",
                                 nullptr, nullptr, 0, false},
                      SearchCase{"OnAPagesSecondScreen", false, "second screen holds", kForwards,
                                 "", "Second", "the second screen", 4, false},
                      SearchCase{"ARarePairAtTheStart", false, "zebra quagga", kForwards, "",
                                 "Third", "zebra QUAGGA", 0, false},
                      SearchCase{"NearMissesOnly", false, "the missing wordy", kForwards, "",
                                 nullptr, nullptr, 0, false},
                      SearchCase{"NotInThePreamble", false, "preamble only", kForwards, "", nullptr,
                                 nullptr, 0, false},
                      SearchCase{"AroundTheEnd", false, "zebra quagga", kForwards,
                                 "the missing wordz", "Third", "zebra QUAGGA", 0, true},
                      SearchCase{"BackwardsTheLastBeforeTheStart", false, "words", kBackwards,
                                 "the second screen", "Home", "the <mis>sing", 12, false},
                      SearchCase{"BackwardsFromTheEnd", false, "WORDS", kBackwards, "END", "Second",
                                 "the second screen", 24, false},
                      SearchCase{"BackwardsAroundTheStart", false, "zebra", kBackwards,
                                 "Plain words", "Third", "zebra QUAGGA", 0, true},
                      SearchCase{"Utf8FoldedLetters", true, "D\u00c9J\u00c0 VU", kForwards, "",
                                 "Home", "vu in the", 0, false},
                      SearchCase{"Utf8LongSFoldsToS", true, "ASK THE", kForwards, "", "Home",
                                 "the question", 0, false},
                      SearchCase{"Utf8AcrossLinkMarks", true, "CR\u00c8ME BR\u00dbL\u00c9E",
                                 kForwards, "", "Home", "cr\u00e8me>", 6, false},
                      SearchCase{"Utf8KelvinSignIsAK", true, "key ring", kForwards, "", "Home",
                                 "ey ring", 2, false},
                      SearchCase{"Utf8NotFound", true, "cr\u00e8me caf\u00e9", kForwards, "",
                                 nullptr, nullptr, 0, false}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tessary::viewer
