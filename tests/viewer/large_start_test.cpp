// A large document's first screen is drawn before all of it is read: its encoding
// is guessed from the first screen's bytes and decided by a scan behind the screen,
// and a kept index is taken unchecked, each record checked before it is followed
// and all of them by the page lookup's build. What those find later changes the
// screen: a document read otherwise is drawn again, a damaged index rebuilt (on
// disk, or in memory where it cannot be replaced) and the page drawn anew.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "document/memory_file.h"
#include "document/page_index.h"
#include "document/page_record.h"
#include "platform/emulated/emulated_machine.h"
#include "viewer/startup/index_screen.h"
#include "viewer_run.h"

namespace tessary::viewer {
namespace {

using platform::EmulatedMachine;

// Keeps the screen of every wait, the first text row's cells (the attributes of its
// first twelve, the text in each case), and
// every screen shown, at a wait or presented before work that follows.
class WatchedMachine : public EmulatedMachine {
 public:
  WatchedMachine() {
    OnWait([this](EmulatedMachine& machine) {
      waits.push_back(machine.ScreenText());
      shown.push_back(waits.back());
      firstRows.push_back(machine.RowText(4, 3, 20));
      firstRowAttributes.push_back(machine.RowAttributes(4, 3, 12));
      continueRows.push_back(machine.RowText(11, 20, 24));
    });
  }
  void PresentBeforeLongWork() override { shown.push_back(ScreenText()); }
  std::vector<std::string> waits;
  std::vector<std::string> shown;
  std::vector<std::string> firstRows;
  std::vector<std::vector<std::uint8_t>> firstRowAttributes;
  std::vector<std::string> continueRows;
};

bool Shows(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

// Plain lines past the size from which the start reads nothing whole.
std::string Padding() {
  const std::string line = "plain words of a line that reads alike in either encoding\r\n";
  std::string lines;
  lines.reserve(document::kLongReadBytes + line.size());
  while (static_cast<std::int64_t>(lines.size()) < document::kLongReadBytes) lines += line;
  return lines;
}

const std::string& SharedPadding() {
  static const std::string padding = Padding();
  return padding;
}

// The index the document's own build gives, as its file holds it.
std::string RecordsOf(EmulatedMachine& machine, const std::string& text) {
  document::MemoryFile file;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  EXPECT_TRUE(file.Load(machine, std::span<const std::uint8_t>(bytes, text.size()), 1));
  const std::vector<std::uint8_t> records = document::CollectPageRecords(file);
  return {records.begin(), records.end()};
}

// Record n's text offset set to `offset`.
std::string WithOffset(std::string records, std::size_t n, std::uint32_t offset) {
  for (std::size_t i = 0; i < 4; ++i) {
    records[n * document::kPageRecordSize + 42 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
  }
  return records;
}

// --- The encoding decided behind the first screen -----------------------------------

struct LateEncodingCase {
  const char* name;
  std::string home;         // the home page's first line, as written
  std::string far;          // the page Far's first line, 8 MiB on
  std::string firstScreen;  // the home page's first row at the first wait, 20 cells
  std::string redrawn;      // the same row once the whole document was read
  std::string farShown;     // what Far shows
};

void PrintTo(const LateEncodingCase& c, std::ostream* out) {
  *out << c.name;
}

class LateEncoding : public ::testing::TestWithParam<LateEncodingCase> {};

TEST_P(LateEncoding, TheScreenIsDrawnAgainInTheEncodingOfTheWholeDocument) {
  const LateEncodingCase& c = GetParam();
  WatchedMachine machine;
  machine.WriteFile(
      "doc.tsy", "@Home\r\n" + c.home + "\r\n" + SharedPadding() + "@Far\r\n" + c.far + "\r\n\x1A");
  machine.Type(' ');   // the key for the screen of the index build
  machine.Type(0x0D);  // Enter on the link to Far
  machine.Type(0x1B);  // Esc
  machine.Type(' ');   // the closing notice's key
  testing::RunViewerToExit(machine, "doc");

  std::size_t home = 0;
  while (home < machine.waits.size() && !Shows(machine.waits[home], "See ")) ++home;
  ASSERT_LT(home + 1, machine.waits.size()) << "the first page was not shown";
  // The first screen, as guessed, and at the next wait as the whole document reads.
  EXPECT_EQ(machine.firstRows[home], c.firstScreen);
  EXPECT_EQ(machine.firstRows[home + 1], c.redrawn);
  // "See " and the rest in the normal colour, the link highlighted.
  std::vector<std::uint8_t> attributes(12, 0x1B);
  for (int n = 4; n < 7; ++n) attributes[static_cast<std::size_t>(n)] = 0x6E;
  EXPECT_EQ(machine.firstRowAttributes[home], attributes);
  EXPECT_EQ(machine.firstRowAttributes[home + 1], attributes) << machine.waits[home + 1];
  bool far = false;
  for (std::size_t at = home + 1; at < machine.waits.size(); ++at) {
    far = far || Shows(machine.waits[at], c.farShown);
  }
  EXPECT_TRUE(far) << "Far did not show " << c.farShown;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, LateEncoding,
    ::testing::Values(
        // Plain text up to the first multi-byte sequence, 8 MiB on: UTF-8 after all.
        LateEncodingCase{"Utf8FarAway", "See <Far> here", "Caf\xC3\xA9", "See Far here        ",
                         "See Far here        ", "Café"},
        // UTF-8 on the first screen, an ill-formed byte 8 MiB on: code page 437.
        LateEncodingCase{"Cp437AfterAnIllFormedByte", "See <Far>, caf\xC3\xA9",
                         "box \xC9\xCD\xBB \xFF", "See Far, café       ", "See Far, caf├⌐      ",
                         "box ╔═╗"}),
    [](const auto& each) { return std::string(each.param.name); });

// --- A kept index checked behind the first screen -----------------------------------

// A document of `pages` pages after the home page, each a line of text, padded to
// 8 MiB; page "P n" says "page n".
std::string PagedDocument(int pages) {
  std::string text = "@Home\r\nSee <Far>\r\n";
  for (int n = 1; n <= pages; ++n) {
    text += "@P " + std::to_string(n) + "\r\npage " + std::to_string(n) + "\r\n";
  }
  return text + SharedPadding() + "@Far\r\nthe far page\r\n\x1A";
}

struct DamageCase {
  const char* name;
  int pages;           // besides Home and Far: above 8192 records the build has a thread
  bool damageHome;     // record 0 (the first page shown) points past the end, else Far's
  bool indexWritable;  // the rebuilt index can replace the damaged one
};

void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.name;
}

class DamagedKeptIndex : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedKeptIndex, IsRebuiltAndTheRecordNeverFollowed) {
  const DamageCase& c = GetParam();
  WatchedMachine machine;
  const std::string text = PagedDocument(c.pages);
  machine.WriteFile("doc.tsy", text);
  const std::string records = RecordsOf(machine, text);
  const std::size_t count = records.size() / document::kPageRecordSize;
  ASSERT_EQ(count, static_cast<std::size_t>(c.pages) + 2);
  const std::string damaged = WithOffset(records, c.damageHome ? 0 : count - 1,
                                         static_cast<std::uint32_t>(text.size()) + 5);
  machine.WriteFile("doc.ndx", damaged);  // written after the document: kept
  if (!c.indexWritable) {
    // The new index's name is taken by a directory: nothing can be written.
    ASSERT_EQ(::mkdir(machine.PathOf("doc.ndx-new").c_str(), 0755), 0);
    machine.Files().SetSuffixSource([] { return std::string("-new"); });
  }
  machine.Type(' ');   // the key for the screen of the rebuild
  machine.Type(0x0D);  // Enter on the link to Far
  machine.Type(0x1B);  // Esc
  machine.Type(' ');   // the closing notice's key
  testing::RunViewerToExit(machine, "doc");

  // The rebuild's screen, waiting for its key, after the first screen went out;
  // with the damaged home record no page is shown before it.
  std::size_t rebuilt = 0;
  while (rebuilt < machine.waits.size() &&
         !Shows(machine.waits[rebuilt], "Press a key to continue")) {
    ++rebuilt;
  }
  ASSERT_LT(rebuilt, machine.waits.size()) << "no rebuild";
  const std::string& screen = machine.waits[rebuilt];
  EXPECT_TRUE(Shows(screen, "Building index for file doc.TSY")) << screen;
  EXPECT_TRUE(Shows(screen, "Keys: " + std::to_string(count))) << screen;
  EXPECT_EQ(Shows(screen, std::string(kIndexNotSavedNotice)), !c.indexWritable) << screen;
  EXPECT_EQ(machine.continueRows[rebuilt], "Press a key to continue ");
  std::size_t shownBefore = 0;
  while (shownBefore < machine.shown.size() && machine.shown[shownBefore] != screen) ++shownBefore;
  if (c.damageHome) {
    EXPECT_EQ(shownBefore, 0u) << "a page was shown from the damaged record:\n" << machine.shown[0];
  } else {
    ASSERT_GT(shownBefore, 0u);
    EXPECT_TRUE(Shows(machine.shown[shownBefore - 1], "See Far")) << machine.shown[0];
  }
  // Then the home page again, and Far from the new index.
  std::size_t after = rebuilt;
  while (after < machine.waits.size() && Shows(machine.waits[after], "Press a key to continue")) {
    ++after;
  }
  ASSERT_LT(after, machine.waits.size());
  EXPECT_TRUE(Shows(machine.waits[after], "See Far")) << machine.waits[after];
  bool far = false;
  for (std::size_t at = after; at < machine.waits.size(); ++at) {
    far = far || Shows(machine.waits[at], "the far page");
  }
  EXPECT_TRUE(far) << "Far was not shown from the rebuilt index";
  // On disk: the document's own index, or the damaged one left as it was.
  EXPECT_EQ(machine.ReadFile("doc.ndx"), c.indexWritable ? records : damaged);
}

INSTANTIATE_TEST_SUITE_P(Indexes, DamagedKeptIndex,
                         ::testing::Values(DamageCase{"FewPagesFarRecord", 3, false, true},
                                           DamageCase{"ManyPagesFarRecord", 9000, false, true},
                                           DamageCase{"ManyPagesHomeRecord", 9000, true, true},
                                           DamageCase{"CannotBeReplaced", 9000, false, false}),
                         [](const auto& each) { return std::string(each.param.name); });

// A sound kept index is taken as it is: no rebuild, the pages found by name.
TEST(KeptIndexOfALargeDocument, IsTakenAsItIs) {
  WatchedMachine machine;
  const std::string text = PagedDocument(9000);
  machine.WriteFile("doc.tsy", text);
  const std::string records = RecordsOf(machine, text);
  machine.WriteFile("doc.ndx", records);
  machine.Type(0x0D);  // Enter on the link to Far
  machine.Type(0x1B);  // Esc
  machine.Type(' ');   // the closing notice's key
  testing::RunViewerToExit(machine, "doc");
  bool far = false;
  for (const std::string& screen : machine.waits) {
    EXPECT_FALSE(Shows(screen, "Press a key to continue")) << screen;
    far = far || Shows(screen, "the far page");
  }
  EXPECT_TRUE(far);
  EXPECT_EQ(machine.ReadFile("doc.ndx"), records);
}

}  // namespace
}  // namespace tessary::viewer
