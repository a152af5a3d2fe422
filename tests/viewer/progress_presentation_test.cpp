// Reading a document and building its index is long work between two waits for
// input: the driver's screens must offer the machine a presentation as they go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/emulated/emulated_machine.h"
#include "viewer/program_driver.h"
#include "viewer_run.h"

namespace tessary::viewer {
namespace {

using platform::EmulatedMachine;

// A machine on which all work is slow: whenever the console writes, a presentation
// is due, and the screen as then presented is kept.
class SlowMachine : public EmulatedMachine {
 public:
  void PresentIfDue() override { presented.push_back(ScreenText()); }
  std::vector<std::string> presented;
};

bool Shows(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

TEST(ProgressPresentationTest, ReadingAndEveryCountOfTheIndexBuildArePresentedAsTheyHappen) {
  SlowMachine machine;
  std::string document;
  for (int page = 1; page <= 5; ++page) document += "@Page " + std::to_string(page) + "\r\nx\r\n";
  machine.WriteFile("doc.tsy", document + "\x1a");
  machine.Type(' ');   // the index screen's key
  machine.Type(0x1B);  // Esc on the first page
  machine.Type(' ');   // the closing notice's key
  testing::RunViewerToExit(machine, "doc");

  // In order: the reading alone, then the index screen with each count in turn.
  std::size_t at = 0;
  const auto next = [&](const std::string& text, const std::string& absent) {
    for (; at < machine.presented.size(); ++at) {
      const std::string& screen = machine.presented[at];
      if (Shows(screen, text) && (absent.empty() || !Shows(screen, absent))) return true;
    }
    return false;
  };
  ASSERT_TRUE(next("Reading file doc.TSY", "Building index")) << "the read was not shown";
  ASSERT_TRUE(next("Building index for file doc.TSY", "Keys: 1"));
  for (int count = 1; count <= 5; ++count) {
    const std::string shown = "Keys: " + std::to_string(count);
    ASSERT_TRUE(next(shown, count < 5 ? "Keys: " + std::to_string(count + 1) : ""))
        << "count " << count << " was not shown";
  }
}

// A machine on which a presentation is due at every so many asks: the build writes
// the count then, and each write's presentation is kept as row 9 shows it.
class PacedMachine : public EmulatedMachine {
 public:
  explicit PacedMachine(int every) : every_(every) {}
  bool PresentationDue() override { return every_ > 0 && ++asks_ % every_ == 0; }
  void PresentIfDue() override {
    const std::string row = RowBytes(9, 20, 12);
    if (presented.empty() || presented.back() != row) presented.push_back(row);
  }
  std::vector<std::string> presented;

 private:
  int every_;
  int asks_ = 0;
};

struct PaceCase {
  const char* name;
  int every;  // a presentation due at every this many asks, never for 0
  std::vector<std::string> rows;
};

class IndexCountPace : public ::testing::TestWithParam<PaceCase> {};

TEST_P(IndexCountPace, TheCountIsWrittenWhenPresentedAndAtTheEnd) {
  PacedMachine machine(GetParam().every);
  std::string document;
  for (int page = 1; page <= 10; ++page) document += "@Page " + std::to_string(page) + "\r\nx\r\n";
  machine.WriteFile("doc.tsy", document + "\x1a");
  machine.Type(' ');   // the index screen's key
  machine.Type(0x1B);  // Esc on the first page
  machine.Type(' ');   // the closing notice's key
  testing::RunViewerToExit(machine, "doc");

  // Row 9 as each presentation found it, up to the index screen's end.
  std::vector<std::string> rows;
  for (const std::string& row : machine.presented) {
    if (row.rfind("Keys:", 0) == 0) rows.push_back(row);
  }
  EXPECT_EQ(rows, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Index, IndexCountPace,
    ::testing::Values(
        // A slow build: the count grows on the screen, and ends at the last page.
        PaceCase{"EveryThirdRecord",
                 3,
                 {"Keys:       ", "Keys: 3     ", "Keys: 6     ", "Keys: 9     ", "Keys: 10    "}},
        // A fast one shows the final count alone.
        PaceCase{"NeverDue", 0, {"Keys:       ", "Keys: 10    "}}),
    [](const auto& param) { return std::string(param.param.name); });

// The label and exactly that number after it.
bool ShowsCount(const std::string& screen, const std::string& label, std::size_t count) {
  const std::string text = label + std::to_string(count);
  for (std::size_t at = screen.find(text); at != std::string::npos;
       at = screen.find(text, at + 1)) {
    const std::size_t after = at + text.size();
    if (after == screen.size() || screen[after] < '0' || screen[after] > '9') return true;
  }
  return false;
}

TEST(ProgressPresentationTest, ReadingStandardInputPresentsEveryCountUpToTheFirstScreen) {
  SlowMachine machine;
  // A first page of 20 lines: its first screen (18 lines and the one after them,
  // 66 bytes) has come with the third piece; the other pages come after it.
  std::string document = "@Page 1\r\n";
  for (int line = 1; line <= 20; ++line) document += "x\r\n";
  for (int page = 2; page <= 5; ++page) document += "@Page " + std::to_string(page) + "\r\nx\r\n";
  machine.SetStandardInput(platform::ScriptedInput(document)).InPiecesOf(25);
  machine.Type(0x1B);  // Esc on the first page
  testing::RunViewerToExit(machine, "-");

  // In order: each count of bytes as the pieces come (25, 50, 75), the pages found
  // beside them, and nothing of what came after the first screen.
  std::vector<std::pair<std::string, std::size_t>> expected;
  for (const std::size_t bytes : {25u, 50u, 75u}) expected.emplace_back("Bytes: ", bytes);
  std::size_t at = 0;
  for (const auto& [label, count] : expected) {
    while (at < machine.presented.size() && !ShowsCount(machine.presented[at], label, count)) ++at;
    ASSERT_LT(at, machine.presented.size()) << label << count << " was not shown in turn";
    EXPECT_NE(machine.presented[at].find("Reading standard input"), std::string::npos);
  }
  bool pagesShown = false;
  for (const std::string& screen : machine.presented) {
    pagesShown = pagesShown || (ShowsCount(screen, "Pages: ", 1) && Shows(screen, "Bytes: 25"));
    EXPECT_FALSE(ShowsCount(screen, "Bytes: ", 100)) << "read on before the first screen";
  }
  EXPECT_TRUE(pagesShown);
}

}  // namespace
}  // namespace tessary::viewer
