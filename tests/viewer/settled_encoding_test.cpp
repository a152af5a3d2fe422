// A document whose first bytes read alike as code page 437 and as UTF-8 has its
// first screen presented before the rest is read for the encoding; what the
// viewer shows from then on is what it shows when the encoding is decided at once.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/emulated/emulated_machine.h"
#include "viewer_run.h"

namespace tessary::viewer {
namespace {

using platform::EmulatedMachine;

// Keeps the screen of every presentation made before long work, and of every wait.
class WatchedMachine : public EmulatedMachine {
 public:
  WatchedMachine() {
    OnWait([this](EmulatedMachine& machine) { waits.push_back(machine.ScreenText()); });
  }
  void PresentBeforeLongWork() override { early.push_back(ScreenText()); }
  std::vector<std::string> early;
  std::vector<std::string> waits;
};

bool Shows(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

// Over 64 KiB of plain lines, so that the start of the document decides nothing.
std::string Padding() {
  std::string lines;
  while (lines.size() < (70u << 10)) lines += "plain words of a line that reads alike\r\n";
  return lines;
}

struct SettledCase {
  const char* name;
  std::string document;
  bool presentedFirst;  // the first screen went out before the encoding was decided
  std::string home;     // what the first screen shows
  std::string far;      // what the page Far shows
};

void PrintTo(const SettledCase& c, std::ostream* out) {
  *out << c.name;
}

class SettledEncoding : public ::testing::TestWithParam<SettledCase> {};

TEST_P(SettledEncoding, ShowsEveryScreenInTheEncodingOfTheWholeDocument) {
  const SettledCase& c = GetParam();
  WatchedMachine machine;
  machine.WriteFile("doc.tsy", c.document);
  machine.Type(' ');   // the key for the screen of the index build
  machine.Type(0x0D);  // Enter on the link to Far
  machine.Type(0x1B);  // Esc
  machine.Type(' ');   // the closing notice's key
  testing::RunViewerToExit(machine, "doc");

  if (c.presentedFirst) {
    ASSERT_EQ(machine.early.size(), 1u);
    EXPECT_TRUE(Shows(machine.early[0], c.home)) << machine.early[0];
  } else {
    EXPECT_TRUE(machine.early.empty()) << machine.early[0];
  }
  // The first wait on the first page, and one on Far after it.
  std::size_t home = 0;
  while (home < machine.waits.size() && !Shows(machine.waits[home], "See Far")) ++home;
  ASSERT_LT(home, machine.waits.size()) << "the first page was not shown";
  EXPECT_TRUE(Shows(machine.waits[home], c.home)) << machine.waits[home];
  if (c.presentedFirst) {
    EXPECT_EQ(machine.early[0], machine.waits[home]) << "the screen sent first is the one shown";
  }
  bool far = false;
  for (std::size_t at = home + 1; at < machine.waits.size(); ++at) {
    far = far || Shows(machine.waits[at], c.far);
  }
  EXPECT_TRUE(far) << "Far did not show " << c.far;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, SettledEncoding,
    ::testing::Values(
        // UTF-8 only far beyond the first screen: that goes out first.
        SettledCase{"Utf8Later",
                    "@Home\r\nSee <Far>\r\n" + Padding() + "@Far\r\nCaf\xC3\xA9\r\n\x1A", true,
                    "See Far", "Café"},
        // A byte of code page 437 there keeps the document code page 437.
        SettledCase{"Cp437Later",
                    "@Home\r\nSee <Far>\r\n" + Padding() + "@Far\r\nbox \xC9\xCD\xBB\r\n\x1A", true,
                    "See Far", "box ╔═╗"},
        // The first screen itself shows UTF-8: nothing goes out before it is decided.
        SettledCase{"Utf8FirstScreen",
                    "@Home\r\nSee <Far>, caf\xC3\xA9\r\n" + Padding() + "@Far\r\nend\r\n\x1A",
                    false, "See Far, café", "end"},
        // The byte-order mark is shown by nothing, but decides the encoding.
        SettledCase{
            "MarkFirst",
            "\xEF\xBB\xBF@Home\r\nSee <Far>\r\n" + Padding() + "@Far\r\nCaf\xC3\xA9\r\n\x1A", false,
            "See Far", "Café"},
        // A control shows as another glyph in each encoding.
        SettledCase{"ControlFirstScreen",
                    "@Home\r\nSee <Far>\x01\r\n" + Padding() + "@Far\r\nCaf\xC3\xA9\r\n\x1A", false,
                    "See Far␁", "Café"}),
    [](const auto& each) { return std::string(each.param.name); });

// After a program (F10) the document is read again and the page drawn at once: it is
// drawn in the document's encoding.
TEST(SettledEncodingAfterAProgram, DrawsThePageInTheDocumentsEncoding) {
  WatchedMachine machine;
  machine.SetEnvironment("SHELL", "/bin/sh");
  std::size_t launchedAt = 0;
  machine.SetLaunchHook([&](const platform::RecordedLaunch&) {
    launchedAt = machine.waits.size();
    return 0;
  });
  machine.WriteFile("doc.tsy", "@Home\r\nSee <Far>, caf\xC3\xA9\r\n@Far\r\nend\r\n\x1A");
  machine.Type(' ');            // the key for the screen of the index build
  machine.PressExtended(0x44);  // F10
  machine.Type(0x1B);           // Esc
  machine.Type(' ');            // the closing notice's key
  testing::RunViewerToExit(machine, "doc");

  ASSERT_EQ(machine.Launches().size(), 1u);
  ASSERT_GT(launchedAt, 0u);
  bool shownAfter = false;
  for (std::size_t at = 0; at < machine.waits.size(); ++at) {
    EXPECT_FALSE(Shows(machine.waits[at], "caf\u251C")) << "read as code page 437:\n"
                                                        << machine.waits[at];
    shownAfter = shownAfter || (at >= launchedAt && Shows(machine.waits[at], "See Far, café"));
  }
  EXPECT_TRUE(shownAfter) << "the page was not drawn again after the program";
}

}  // namespace
}  // namespace tessary::viewer
