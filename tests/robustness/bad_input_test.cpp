// What the viewer does with documents and indexes that the format does not provide
// for: an index without records, name lengths above 40, text offsets outside the
// document, and lines longer than the line buffer. Each runs the whole viewer on
// the emulated PC and reads the screen back.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/emulated/emulated_machine.h"
#include "support/document_bytes.h"
#include "viewer/program_driver.h"

namespace tessary::robustness {
namespace {

using platform::EmulatedMachine;
using platform::ProgramExit;

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kEnter = 0x0D;
constexpr std::uint8_t kRight = 0x4D;  // scan codes of extended keys
constexpr std::uint8_t kPgDn = 0x51;
constexpr std::uint8_t kNormal = 0x1B;
constexpr std::uint8_t kHeading = 0x1F;
constexpr std::uint8_t kSelected = 0x6E;
// The text window: screen columns 3 to 78, rows 3 to 22 at 25 rows.
constexpr int kLeft = 3;
constexpr int kWidth = 76;
constexpr int kTop = 3;
constexpr int kBottom = 22;

using test_support::Document;
using test_support::EndMark;

// One 46-byte index record with the length byte as given, whatever the name.
std::string Record(std::uint8_t lengthByte, const std::string& name, std::uint8_t lineCount,
                   std::int32_t textOffset) {
  std::string record(46, '\0');
  record[0] = static_cast<char>(lengthByte);
  record.replace(1, std::min<std::size_t>(name.size(), 40), name.substr(0, 40));
  record[41] = static_cast<char>(lineCount);
  const auto offset = static_cast<std::uint32_t>(textOffset);
  for (int i = 0; i < 4; ++i) record[42 + i] = static_cast<char>(offset >> (8 * i));
  return record;
}
std::string Record(const std::string& name, std::uint8_t lineCount, std::int32_t textOffset) {
  return Record(static_cast<std::uint8_t>(name.size()), name, lineCount, textOffset);
}

// An index beside the document and newer than it, so the viewer keeps it as it is.
void WriteKeptIndex(EmulatedMachine& machine, const std::string& name, const std::string& bytes) {
  machine.WriteFile(name + ".ndx", bytes);
  const auto documentTime = std::filesystem::last_write_time(machine.PathOf(name + ".tsy"));
  std::filesystem::last_write_time(machine.PathOf(name + ".ndx"),
                                   documentTime + std::chrono::seconds(4));
}

ProgramExit RunToEnd(EmulatedMachine& machine, const std::string& tail) {
  try {
    viewer::RunViewer(machine, tail);
  } catch (const ProgramExit& exit) {
    return exit;
  }
  ADD_FAILURE() << "the viewer returned";
  return {};
}

std::string WindowRow(const EmulatedMachine& machine, int row) {
  return machine.RowBytes(row, kLeft, kWidth);
}

// Text-window rows from..to are blank on the page background (a blank shows the
// same whatever its foreground).
void ExpectBlankRows(const EmulatedMachine& machine, int from, int to) {
  for (int row = from; row <= to; ++row) {
    EXPECT_EQ(WindowRow(machine, row), std::string(kWidth, ' ')) << "row " << row << "\n"
                                                                 << machine.ScreenText();
    for (const std::uint8_t attribute : machine.RowAttributes(row, kLeft, kWidth)) {
      ASSERT_EQ(attribute & 0xF0, kNormal & 0xF0) << "row " << row;
    }
  }
}

// The heading at each wait, a change at a time.
void RecordHeadings(EmulatedMachine& machine, std::vector<std::string>& headings) {
  machine.OnWait([&headings](EmulatedMachine& m) {
    const std::string heading = m.RowBytes(kTop, kLeft, kWidth);
    if (headings.empty() || headings.back() != heading) headings.push_back(heading);
  });
}

// A document without any page line is one page named after its file: its text
// from the first line after a byte-order mark to the last, which has no end-of-file
// mark after it, reached by Next.
TEST(NoPageLineTest, TheWholeTextIsOnePageNamedAfterTheFile) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 30; ++n) lines.push_back("line " + std::to_string(n) + " \xC3\xA9");
  EmulatedMachine machine;
  machine.WriteFile("doc.tsy", "\xEF\xBB\xBF" + Document(lines, EndMark::Absent));
  machine.Type(' ');  // the key after the index is built
  std::vector<std::string> firstRows;
  machine.OnWait([&](EmulatedMachine& m) {
    if (m.PendingEvents() == 1) {
      for (int row = kTop; row <= kTop + 2; ++row) firstRows.push_back(m.RowText(row, kLeft, 10));
    }
  });
  machine.Type(kEnter, 0x1C);  // "Next", the only link
  EXPECT_TRUE(RunToEnd(machine, "doc").inputExhausted);
  EXPECT_EQ(firstRows,
            (std::vector<std::string>{"doc       ", "line 1 \u00e9  ", "line 2 \u00e9  "}))
      << machine.ScreenText();
  EXPECT_EQ(machine.RowText(kTop, kLeft, 10), "doc       ") << machine.ScreenText();
  EXPECT_EQ(machine.RowText(kTop + 1, kLeft, 10), "line 19 \u00e9 ");
  EXPECT_EQ(machine.RowText(kTop + 12, kLeft, 10), "line 30 \u00e9 ");
  EXPECT_EQ(machine.RowText(kTop + 13, kLeft, 10), std::string(10, ' '));
  EXPECT_EQ(machine.RowBytes(kBottom, kLeft + 34, 4), "    ") << "no Next after the last line";
}

TEST(NoPagesTest, AnIndexWithoutRecordsSaysSoUntilEsc) {
  const std::string message = "This document has no pages: no line of it begins with @.";
  const std::string leave = "Press <ESC> to quit.";
  const struct {
    const char* what;
    std::string document;
    bool keptEmptyIndex;  // an empty index file newer than the document
  } cases[] = {
      {"a document whose only page line is its last line",
       Document({"only a preamble", "@last line"}, EndMark::Absent), false},
      {"an empty index kept beside a document with pages", Document({"@Home", "text"}), true},
  };
  for (const auto& c : cases) {
    for (const bool esc : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (esc ? ", then Esc" : ""));
      EmulatedMachine machine;
      machine.WriteFile("doc.tsy", c.document);
      if (c.keptEmptyIndex) {
        WriteKeptIndex(machine, "doc", "");
      } else {
        machine.Type(' ');  // the key after the index is built
      }
      // Keys other than Esc, q and Q, and clicks, leave the screen as it is.
      machine.Type('w');
      machine.Type(kEnter, 0x1C);
      machine.PressExtended(kRight);
      if (esc) machine.Type(kEsc, 0x01);
      const ProgramExit exit = RunToEnd(machine, "doc");
      EXPECT_TRUE(exit.inputExhausted);
      if (esc) {
        // Esc reached the closing notice, which waits for its key.
        EXPECT_NE(machine.RowBytes(2).find("Tessary"), std::string::npos) << machine.ScreenText();
        continue;
      }
      EXPECT_EQ(machine.RowBytes(kTop + 1, kLeft, static_cast<int>(message.size())), message)
          << machine.ScreenText();
      EXPECT_EQ(machine.RowBytes(kTop + 3, kLeft, static_cast<int>(leave.size())), leave);
      EXPECT_EQ(machine.CellAt(kLeft, kTop + 1).attribute, kNormal);
      if (c.keptEmptyIndex) {
        EXPECT_EQ(machine.ReadFile("doc.ndx"), "") << "the kept index was rewritten";
      }
    }
  }
}

TEST(DamagedIndexTest, ANameLengthAbove40ReadsAs40Characters) {
  const std::string name40 = "A name of exactly forty characters......";
  ASSERT_EQ(name40.size(), 40u);
  // The record of the second page claims 200 characters: its name is the 40 the
  // record holds, so a link of those 40 finds that page (a record not found would
  // lead to the home page instead).
  const std::string document =
      Document({"@Home", "Go to <" + name40 + ">", "@" + name40, "The forty's own text"});
  EmulatedMachine machine;
  machine.WriteFile("doc.tsy", document);
  const auto second = static_cast<std::int32_t>(document.find("The forty"));
  WriteKeptIndex(machine, "doc", Record("Home", 1, 7) + Record(200, name40, 1, second));
  std::vector<std::string> headings;
  RecordHeadings(machine, headings);
  machine.Type(kEnter, 0x1C);
  EXPECT_TRUE(RunToEnd(machine, "doc").inputExhausted);
  ASSERT_EQ(headings.size(), 2u) << machine.ScreenText();
  EXPECT_EQ(headings[1], name40 + std::string(kWidth - 40, ' '));
  EXPECT_EQ(machine.CellAt(kLeft, kTop).attribute, kHeading);
  EXPECT_EQ(WindowRow(machine, kTop + 1), "The forty's own text" + std::string(kWidth - 20, ' '))
      << machine.ScreenText();
}

TEST(DamagedIndexTest, ATextOffsetAtTheDocumentsEndShowsAnEmptyPage) {
  const std::string document = Document({"@Home", "<At the end>", "@Tail", "t"});
  const auto size = static_cast<std::int32_t>(document.size());
  const std::string index = Record("Home", 1, 7) + Record("At the end", 0, size);
  EmulatedMachine machine;
  machine.WriteFile("doc.tsy", document);
  WriteKeptIndex(machine, "doc", index);
  machine.Type(kEnter, 0x1C);
  EXPECT_TRUE(RunToEnd(machine, "doc").inputExhausted) << "the viewer ended";
  EXPECT_EQ(WindowRow(machine, kTop), "At the end" + std::string(kWidth - 10, ' '))
      << machine.ScreenText();
  // No text rows; only the home link in the bottom row, ending in column 69.
  ExpectBlankRows(machine, kTop + 1, kBottom - 1);
  EXPECT_EQ(WindowRow(machine, kBottom), std::string(65, ' ') + "Home" + std::string(7, ' '));
  EXPECT_EQ(machine.RowAttributes(kBottom, kLeft + 65, 4), std::vector<std::uint8_t>(4, kSelected));
  EXPECT_EQ(machine.ReadFile("doc.ndx"), index);
}

TEST(DamagedIndexTest, ATextOffsetOutsideTheDocumentMakesTheIndexRebuilt) {
  const std::string document =
      Document({"@Home", "<Below> <Far below> <Beyond> <Minus one>", "@Tail", "t"});
  const auto size = static_cast<std::int32_t>(document.size());
  const struct {
    const char* name;
    std::int32_t textOffset;
  } cases[] = {
      {"Below", -5},          {"Far below", INT32_MIN},
      {"Beyond", 0x7FFFFFFF}, {"Past the end", size + 1},
      {"Minus one", -1},
  };
  const std::string rebuilt = Record("Home", 1, 7) + Record("Tail", 1, size - 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmulatedMachine machine;
    machine.WriteFile("doc.tsy", document);
    WriteKeptIndex(machine, "doc", Record("Home", 1, 7) + Record(c.name, 0, c.textOffset));
    machine.Type(' ');  // the index-building screen's key
    EXPECT_TRUE(RunToEnd(machine, "doc").inputExhausted) << "the viewer ended";
    EXPECT_EQ(machine.ReadFile("doc.ndx"), rebuilt);
    EXPECT_EQ(WindowRow(machine, kTop), "Home" + std::string(kWidth - 4, ' '))
        << machine.ScreenText();
  }
}

TEST(DamagedIndexTest, ALineCountBeyondThePageOffersNoNext) {
  // A line count that promises more screens than the page, at the document's end,
  // has: Next is decided from the text, so the empty page offers none.
  const std::string document = Document({"@Home", "<Nowhere>", "@Tail", "t"});
  EmulatedMachine machine;
  machine.WriteFile("doc.tsy", document);
  const auto end = static_cast<std::int32_t>(document.size());
  WriteKeptIndex(machine, "doc", Record("Home", 1, 7) + Record("Nowhere", 200, end));
  machine.Type(kEnter, 0x1C);  // Nowhere
  EXPECT_TRUE(RunToEnd(machine, "doc").inputExhausted);
  EXPECT_EQ(WindowRow(machine, kTop), "Nowhere" + std::string(kWidth - 7, ' '))
      << machine.ScreenText();
  ExpectBlankRows(machine, kTop + 1, kBottom - 1);
  EXPECT_EQ(machine.RowBytes(kBottom, kLeft + 34, 4), "    ") << machine.ScreenText();
  EXPECT_EQ(machine.RowBytes(kBottom, kLeft + 9, 8), "        ");
  EXPECT_EQ(machine.RowBytes(kBottom, kLeft + 65, 4), "Home");
}

// The window rows of the screen a run ends on, with their attributes; a blank
// keeps only its background, which is all that shows of it.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> WindowCells(
    const EmulatedMachine& machine) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> rows;
  for (int row = kTop; row <= kBottom; ++row) {
    std::vector<std::uint8_t> attributes = machine.RowAttributes(row, kLeft, kWidth);
    const std::string text = WindowRow(machine, row);
    for (std::size_t n = 0; n < text.size(); ++n) {
      if (text[n] == ' ') attributes[n] &= 0xF0;
    }
    rows.emplace_back(text, attributes);
  }
  return rows;
}

// The row after the first one that shows text, or a note that none does.
std::string RowAfter(const EmulatedMachine& machine, const std::string& text) {
  for (int row = kTop; row < kBottom; ++row) {
    if (WindowRow(machine, row) == text) return WindowRow(machine, row + 1);
  }
  return "(" + text.substr(0, 3) + " not shown)";
}

// Lines longer than the 80-character line buffer, and longer than an 8-bit count
// (255 and more): cut on screen, counted in full by "Next".
TEST(LongLineTest, IsCutOnScreenWhileNextLeadsExactlyToTheLineAfter) {
  std::vector<std::string> lines = {"@Home"};
  for (int n = 1; n <= 40; ++n) {
    std::string line = "L" + std::to_string(n);
    if (n == 16) line += std::string(300, 'a');
    if (n == 17) line += std::string(255 - line.size(), 'b');  // exactly 255 bytes
    if (n == 18) line += std::string(256 - line.size(), 'c');  // 256
    if (n == 19) line += std::string(1000, 'd') + "<hidden link>";
    lines.push_back(line);
  }
  const auto run = [&](const std::vector<std::uint8_t>& scans) {
    auto machine = std::make_unique<EmulatedMachine>();
    machine->WriteFile("doc.tsy", Document(lines));
    machine->Type(' ');  // the index is built
    for (const std::uint8_t scan : scans) {
      if (scan == kEnter) {
        machine->Type(kEnter, 0x1C);
      } else {
        machine->PressExtended(scan);
      }
    }
    EXPECT_TRUE(RunToEnd(*machine, "doc").inputExhausted);
    return machine;
  };
  constexpr std::uint8_t kPgUp = 0x49;
  const auto first = run({});
  const auto second = run({kPgDn, kEnter});
  const auto back = run({kPgDn, kEnter, kPgUp, kEnter});

  // A long line is cut to the window's 76 columns; filling the width, it keeps to
  // its row: the next line takes the row below, and the screen does not scroll.
  EXPECT_EQ(WindowRow(*first, kTop), "Home" + std::string(kWidth - 4, ' ')) << first->ScreenText();
  EXPECT_EQ(RowAfter(*first, "L15" + std::string(kWidth - 3, ' ')),
            "L16" + std::string(kWidth - 3, 'a'));
  EXPECT_EQ(RowAfter(*first, "L16" + std::string(kWidth - 3, 'a')),
            "L17" + std::string(kWidth - 3, 'b'));
  EXPECT_EQ(RowAfter(*first, "L17" + std::string(kWidth - 3, 'b')),
            "L18" + std::string(kWidth - 3, 'c'));
  EXPECT_EQ(RowAfter(*first, "L18" + std::string(kWidth - 3, 'c')).substr(34, 4), "Next");

  // Screen 2 begins exactly at line 19, under its heading, cut as any line is: the
  // link past the buffer is not there. The line after it is line 20.
  const std::string line19 = "L19" + std::string(kWidth - 3, 'd');
  EXPECT_EQ(WindowRow(*second, kTop), "Home" + std::string(kWidth - 4, ' '))
      << second->ScreenText();
  EXPECT_EQ(WindowRow(*second, kTop + 1), line19) << second->ScreenText();
  EXPECT_EQ(WindowRow(*second, kTop + 2), "L20" + std::string(kWidth - 3, ' '));
  EXPECT_EQ(second->CellAt(kLeft + 3, kTop + 1).attribute, kNormal);

  // "Previous" shows the first screen again, cell for cell.
  EXPECT_EQ(WindowCells(*back), WindowCells(*first)) << back->ScreenText();
}

}  // namespace
}  // namespace tessary::robustness
