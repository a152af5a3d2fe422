#include "document/document_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/emulated/emulated_machine.h"

namespace tessary::document {
namespace {

using platform::EmulatedMachine;
using text::TextEncoding;

std::string Repeat(std::string_view text, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += text;
  return out;
}

struct LoadedCase {
  const char* name;
  std::string bytes;
  TextEncoding encoding;
  std::int32_t firstLine;
  // Builds the bytes in their place for a large case, inside the test that reads it:
  // a parameter table is set up in every test process, before its first case.
  std::string (*build)() = nullptr;
};

// A document large enough to be read by several threads, parts of whole 2 MiB
// each: a four-byte character across every 2 MiB boundary, begun one, two and three
// bytes before it in turn, so that each part boundary cuts one.
std::string AcrossEveryPart(std::string_view broken = {}) {
  constexpr std::size_t kStep = std::size_t{2} << 20;
  std::string bytes;
  for (std::size_t boundary = kStep; boundary <= std::size_t{24} << 20; boundary += kStep) {
    const std::size_t before = 1 + boundary / kStep % 3;
    bytes += std::string(boundary - before - bytes.size(), 'a');
    bytes += "\xF0\x9F\x98\x80";
  }
  return bytes + std::string(broken) + "\r\n";
}

// The case's bytes, written as doc.tsy.
class LoadedDocument : public ::testing::TestWithParam<LoadedCase> {
 protected:
  void SetUp() override {
    bytes = GetParam().build != nullptr ? GetParam().build() : GetParam().bytes;
    machine.WriteFile("doc.tsy", bytes);
  }
  std::string bytes;
  EmulatedMachine machine;
  MemoryFile file;
};

TEST_P(LoadedDocument, IsReadInTheEncodingItsBytesDecide) {
  const LoadedCase& c = GetParam();
  TextEncoding encoding = TextEncoding::Cp437;
  ASSERT_TRUE(OpenDocument(machine, "doc.tsy", file, encoding));
  EXPECT_EQ(file.Size(), static_cast<std::int32_t>(bytes.size()));
  EXPECT_EQ(encoding, c.encoding);
  EXPECT_EQ(DocumentEncodingOf(file), c.encoding) << "decided over the loaded chunks";
  EXPECT_EQ(FirstLineOffset(file), c.firstLine);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, LoadedDocument,
    ::testing::Values(
        LoadedCase{"Ascii", "@Home\r\nplain\r\n\x1A", TextEncoding::Cp437, 0},
        LoadedCase{"Utf8", "@Home\nCaf\xC3\xA9\n", TextEncoding::Utf8, 0},
        LoadedCase{"Cp437", "@Home\r\nCaf\x82 \xC9\xCD\xBB\r\n", TextEncoding::Cp437, 0},
        LoadedCase{"MarkAndIllFormed", "\xEF\xBB\xBF@Home\n\xFF\n", TextEncoding::Utf8, 3},
        LoadedCase{"MarkAlone", "\xEF\xBB\xBF", TextEncoding::Utf8, 3},
        LoadedCase{"PartOfAMark", "\xEF\xBB@Home", TextEncoding::Cp437, 0},
        LoadedCase{"Empty", "", TextEncoding::Cp437, 0},
        LoadedCase{
            "LargeAcrossEveryPart", {}, TextEncoding::Utf8, 0, [] { return AcrossEveryPart(); }},
        LoadedCase{"LargeBrokenAtItsEnd",
                   {},
                   TextEncoding::Cp437,
                   0,
                   [] { return AcrossEveryPart("\xE2\x82"); }}),
    [](const auto& each) { return std::string(each.param.name); });

// The viewer's load leaves every document undecided, reading nothing of it for the
// encoding: it is decided after the first screen, as DocumentEncodingOf decides it.
TEST_P(LoadedDocument, DecidedLaterIsDecidedAlike) {
  const LoadedCase& c = GetParam();
  TextEncoding encoding = TextEncoding::Utf8;
  bool undecided = false;
  ASSERT_TRUE(OpenDocumentDecidingLater(machine, "doc.tsy", file, encoding, undecided));
  EXPECT_EQ(file.Size(), static_cast<std::int32_t>(bytes.size()));
  EXPECT_TRUE(undecided);
  EXPECT_EQ(encoding, TextEncoding::Cp437) << "until decided";
  EXPECT_EQ(DocumentEncodingOf(file), c.encoding);
}

// Eight bytes are taken at a time: a byte that ends the run is found wherever it
// lies in its word, and in a later chunk.
TEST(DecidedLater, LeadingBytesAlikeEndAtTheFirstOtherByte) {
  const std::string run(40, 'x');
  const struct {
    std::string bytes;
    std::int32_t most;
    std::int32_t alike;
  } cases[] = {
      {"abc\r\ndef\n", 100, 9},
      {run, 16, 16},
      {"", 16, 0},
      {"\x7F" + run, 100, 0},
      {run.substr(0, 7) + "\x01" + run, 100, 7},
      {run.substr(0, 8) + "\x1A" + run, 100, 8},
      {run.substr(0, 9) + "\t" + run, 100, 9},
      {run.substr(0, 15) + "\x80" + run, 100, 15},
      {run.substr(0, 16) + "\xC3\xA9" + run, 100, 16},
      {run.substr(0, 23) + std::string(1, '\0') + run, 100, 23},
      {run.substr(0, 10) + "\x1F" + run, 100, 10},  // just below the printable ones
      {run.substr(0, 12) + "\xFF" + run, 100, 12},  // the byte that carries into the next
      {run + "~ }" + "\x7F", 100, 43},
      {std::string(60005, 'y') + "\xFF", 70000, 60005},
  };
  for (const auto& c : cases) {
    EmulatedMachine machine;
    machine.WriteFile("doc.tsy", c.bytes);
    MemoryFile file;
    TextEncoding encoding = TextEncoding::Cp437;
    ASSERT_TRUE(OpenDocument(machine, "doc.tsy", file, encoding));
    EXPECT_EQ(LeadingBytesAlike(file, c.most), c.alike) << c.bytes.substr(0, 30);
  }
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::int32_t offset;
  std::string text;
};

class Utf8Line : public ::testing::TestWithParam<LineCase> {};

TEST_P(Utf8Line, IsTheLineUpToItsEndCutTo80Characters) {
  const LineCase& c = GetParam();
  EmulatedMachine machine;
  MemoryFile file;
  const auto* raw = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
  ASSERT_TRUE(file.Load(machine, {raw, c.bytes.size()}, 1));
  std::string text = "left over";
  ReadUtf8Line(file, c.offset, text);
  EXPECT_EQ(text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Utf8Line,
    ::testing::Values(LineCase{"CrLf", "Caf\xC3\xA9\r\nnext", 0, "Caf\xC3\xA9"},
                      LineCase{"Lf", "Caf\xC3\xA9\nnext", 0, "Caf\xC3\xA9"},
                      LineCase{"EndOfFileMark", "\xE2\x9C\x93\r\x1A", 0, "\xE2\x9C\x93"},
                      LineCase{"LastLineUnended", "x\n\xE4\xB8\xAD\r", 2, "\xE4\xB8\xAD"},
                      LineCase{"LoneCrStays", "a\rb\n", 0, "a\rb"},
                      // 80 characters of four bytes each are more than a code page 437 line holds.
                      LineCase{"EightyFourByteCharacters", Repeat("\xF0\x9F\x98\x80", 80) + "\r\n",
                               0, Repeat("\xF0\x9F\x98\x80", 80)},
                      LineCase{"CutAfter80Characters", Repeat("\xC3\xA9", 81) + "\r\n", 0,
                               Repeat("\xC3\xA9", 80)},
                      // A cut after 80 characters, one of them ill-formed, at a CR before the end.
                      LineCase{"IllFormedCountsAsOne", "\xE2\x82" + Repeat("b", 79) + "\r\n", 0,
                               "\xE2\x82" + Repeat("b", 79)},
                      LineCase{"CutBeforeALineEndsCr", Repeat("\xF0\x9F\x98\x80", 80) + "\r", 0,
                               Repeat("\xF0\x9F\x98\x80", 80)},
                      LineCase{"AtTheEnd", "abc", 3, ""},
                      LineCase{"BeforeTheStart", "abc", -1, ""}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace tessary::document
