// A document shows the same screens, links and pages whether its lines end with
// CR LF, with LF alone or with both mixed.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fixtures/worked_example.h"
#include "screen/keyboard_reader.h"
#include "viewer/page_screen_fixture.h"

namespace tessary::viewer {
namespace {

using screen::KeyCode;
using testing::PageScreen;

enum class Ends { CrLf, Lf, Mixed };

std::string Bytes(const std::vector<std::string>& lines, Ends ends) {
  std::string bytes;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const bool crLf = ends == Ends::CrLf || (ends == Ends::Mixed && n % 3 == 1);
    bytes += lines[n] + (crLf ? "\r\n" : "\n");
  }
  return bytes + "\x1A";
}

// Every screen of a walk: the first one shown, then one after each list of keys,
// each as its cells and its link table.
struct Shown {
  std::vector<platform::Cell> cells;
  std::vector<std::string> table;
  std::vector<std::string> window;
  bool operator==(const Shown& other) const { return cells == other.cells && table == other.table; }
};

std::vector<Shown> Walk(const std::string& bytes, const std::vector<std::vector<KeyCode>>& steps) {
  PageScreen screen;
  screen.LoadBytes(bytes);
  screen.Show();
  std::vector<Shown> shown = {{screen.Cells(), screen.Table(), screen.Window()}};
  for (const std::vector<KeyCode>& keys : steps) {
    screen.Follow(keys);
    shown.push_back({screen.Cells(), screen.Table(), screen.Window()});
  }
  return shown;
}

std::vector<std::string> LongDocument() {
  std::vector<std::string> lines = {"@Home", "Read <Long>.", "@Long"};
  const std::vector<std::string> numbered = testing::NumberedLines(30);
  lines.insert(lines.end(), numbered.begin(), numbered.end());
  lines[4] += " runs |CLOCK|";
  return lines;
}

TEST(LineEndScreens, LfAndMixedDocumentsShowTheScreensOfCrLf) {
  using screen::keys::Enter;
  using screen::keys::Right;
  const std::vector<std::string> example(fixtures::kWorkedExampleLines.begin(),
                                         fixtures::kWorkedExampleLines.end());
  struct Document {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::vector<KeyCode>> steps;
    std::vector<std::string> firstRows;  // of the last screen, in the CR LF form
  };
  const std::vector<Document> documents = {
      // Main menu, Getting started, back to Main menu, then Keys.
      {"worked example",
       example,
       {{Enter}, {Enter}, {Right, Enter}},
       {"Keys", "Arrow keys move between links."}},
      // Home, the first screen of Long, its second screen (Next), the first again
      // (Previous).
      {"long page",
       LongDocument(),
       {{Enter}, {Right, Enter}, {Enter}},
       {"Long", "line 1", "line 2 runs CLOCK"}},
  };
  for (const Document& document : documents) {
    SCOPED_TRACE(document.name);
    const std::vector<Shown> crLf = Walk(Bytes(document.lines, Ends::CrLf), document.steps);
    ASSERT_GE(crLf.back().window.size(), document.firstRows.size());
    EXPECT_EQ(std::vector<std::string>(crLf.back().window.begin(),
                                       crLf.back().window.begin() +
                                           static_cast<std::ptrdiff_t>(document.firstRows.size())),
              document.firstRows);
    for (const Ends ends : {Ends::Lf, Ends::Mixed}) {
      const std::vector<Shown> other = Walk(Bytes(document.lines, ends), document.steps);
      ASSERT_EQ(other.size(), crLf.size());
      for (std::size_t n = 0; n < crLf.size(); ++n) {
        EXPECT_EQ(other[n], crLf[n])
            << (ends == Ends::Lf ? "LF" : "mixed") << ", screen " << n << "\n"
            << ::testing::PrintToString(other[n].window);
      }
    }
  }
}

}  // namespace
}  // namespace tessary::viewer
