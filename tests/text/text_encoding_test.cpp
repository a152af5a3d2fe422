/*
 * Checks that a document is taken for UTF-8 or code page 437 alike whether its bytes are seen
 * whole, in consecutive pieces or as parts scanned out of order. One helper feeds a detector from
 * front to back, the other scans parts from back to front, and the table of documents goes through
 * both at several sizes. The tests after it put cuts inside a sequence, leave gaps and overlaps
 * between parts, and ask at which byte the detector knows its answer.
 */
#include "text/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tessary::text {
namespace {

// The span points into the storage of the text, so the text must outlive it.
std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The encoding of a document fed in pieces of `piece` bytes.
TextEncoding InPieces(std::string_view text, std::size_t piece) {
  EncodingDetector detector;
  for (std::size_t at = 0; at < text.size(); at += piece) {
    // substr shortens the last piece to what is left, so a size that does not divide the text
    // needs no case of its own.
    detector.Feed(BytesOf(text.substr(at, piece)));
  }
  return detector.Result();
}

// The same scanned as parts of `piece` bytes, the last part first.
TextEncoding InParts(std::string_view text, std::size_t piece) {
  EncodingByParts parts;
  // Rounds the size up to a multiple of the piece: 10 bytes in parts of 4 give 12, so the parts
  // start at 8, 4 and 0. An empty text gives 0 and nothing is scanned.
  for (std::size_t at = (text.size() + piece - 1) / piece * piece; at > 0;) {
    at -= piece;
    parts.Scan(at, BytesOf(text.substr(at, piece)));
  }
  return parts.Result(text.size());
}

// ASCII bytes read the same in both encodings, so what a case adds to them decides.
const std::string kAscii40 = "@Home\r\nPlain text of a page, no more.\r\n";

// The text is an owned string because cases are concatenated; a view would be left pointing at a
// destroyed temporary.
struct DetectCase {
  const char* name;
  std::string text;
  TextEncoding encoding;
};

class DetectTest : public testing::TestWithParam<DetectCase> {};

TEST_P(DetectTest, ChoosesTheEncodingWholeAndInPieces) {
  const DetectCase& c = GetParam();
  EXPECT_EQ(DetectEncoding(BytesOf(c.text)), c.encoding);
  // Size 1 cuts between all bytes, so no sequence and no mark arrives whole; the larger sizes move
  // the cuts to other places.
  for (std::size_t piece = 1; piece <= 7; ++piece) {
    EXPECT_EQ(InPieces(c.text, piece), c.encoding) << "pieces of " << piece;
    EXPECT_EQ(InParts(c.text, piece), c.encoding) << "parts of " << piece;
  }
}

// UTF-8 takes either the mark EF BB BF at the start, which outweighs ill-formed bytes after it, or
// at least one multi-byte sequence in a text that is well-formed to its end. The rest, plain ASCII
// and a sequence cut off by the end of the text included, is code page 437.
INSTANTIATE_TEST_SUITE_P(
    Documents, DetectTest,
    testing::Values(
        DetectCase{"Empty", "", TextEncoding::Cp437},
        DetectCase{"AsciiOnly", kAscii40 + kAscii40, TextEncoding::Cp437},
        DetectCase{"ByteOrderMark", "\xEF\xBB\xBF" + kAscii40, TextEncoding::Utf8},
        DetectCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", TextEncoding::Utf8},
        DetectCase{"ByteOrderMarkThenIllFormed", "\xEF\xBB\xBF@Home\r\n\xC9\xCD",
                   TextEncoding::Utf8},
        DetectCase{"PartOfAMarkOnly", "\xEF\xBB", TextEncoding::Cp437},
        DetectCase{"TwoByteAfterAscii", kAscii40 + "Caf\xC3\xA9\r\n", TextEncoding::Utf8},
        DetectCase{"ThreeAndFourByte", "\xE2\x9C\x93 \xF0\x9F\x98\x80", TextEncoding::Utf8},
        DetectCase{"Cp437BoxDrawing", kAscii40 + "\xC9\xCD\xCD\xBB\r\n", TextEncoding::Cp437},
        DetectCase{"Cp437AccentAfterAValidOne", "Caf\xC3\xA9 na\x8Bve", TextEncoding::Cp437},
        DetectCase{"EndsInsideASequence", kAscii40 + "Caf\xC3\xA9\xE2\x82", TextEncoding::Cp437},
        DetectCase{"Surrogate", "\xC3\xA9\xED\xA0\x80", TextEncoding::Cp437},
        DetectCase{"Overlong", "\xC3\xA9\xC0\xAF", TextEncoding::Cp437},
        DetectCase{"IllFormedFarIntoAscii", std::string(1000, 'a') + "\xC3\xA9" + "\xA9",
                   TextEncoding::Cp437},
        // A part of continuation bytes only, or one too many of them.
        DetectCase{"FourByteSequencesInARow", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
                   TextEncoding::Utf8},
        DetectCase{"ContinuationTooMany", "\xE2\x82\xAC\xAC a", TextEncoding::Cp437},
        DetectCase{"ContinuationFirst", "\x80\xC3\xA9", TextEncoding::Cp437},
        DetectCase{"MarkThenContinuation", "\xEF\xBB\xBF\x80", TextEncoding::Utf8}),
    [](const testing::TestParamInfo<DetectCase>& each) { return std::string(each.param.name); });

// A memory file holds a document in chunks of 60000 bytes; a sequence may be split
// anywhere across two of them.
TEST(DetectTest, ASequenceSplitAcrossChunksOfAMemoryFile) {
  constexpr std::size_t kChunk = 60000;
  for (const std::string_view sequence : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
    // At least one byte stays on each side of the boundary: E2 82 AC is split after one byte, then
    // after two.
    for (std::size_t before = 1; before < sequence.size(); ++before) {
      std::string text(kChunk - before, 'a');
      text += sequence;
      text += std::string(100, 'b');
      EXPECT_EQ(InPieces(text, kChunk), TextEncoding::Utf8)
          << sequence.size() << "-byte sequence, " << before << " before the boundary";
      // The same start with the wrong byte after the boundary.
      text[kChunk] = 'x';
      // The overwritten byte was a continuation byte for each split, since the sequence starts
      // before the boundary and ends after it.
      EXPECT_EQ(InPieces(text, kChunk), TextEncoding::Cp437)
          << sequence.size() << "-byte sequence broken after the boundary";
    }
  }
}

// Parts read at once by several threads: each split of a sequence across two of
// them is matched up, and parts that leave a gap or overlap decide nothing.
TEST(DetectTest, PartsOfAMemoryFileReadAtOnce) {
  const std::string text = std::string(50, 'a') + "\xF0\x9F\x98\x80" + std::string(50, 'b');
  // The four-byte character takes offsets 50 to 53, so cuts at 51, 52 and 53 fall inside it and
  // the others beside it.
  for (std::size_t cut = 48; cut <= 56; ++cut) {
    EncodingByParts parts;
    // The later part comes first, so its leading continuation bytes can be matched only once the
    // earlier part is known.
    parts.Scan(cut, BytesOf(std::string_view(text).substr(cut)));
    parts.Scan(0, BytesOf(std::string_view(text).substr(0, cut)));
    EXPECT_EQ(parts.Result(text.size()), TextEncoding::Utf8) << "cut at " << cut;
  }
  EncodingByParts gap;
  // Offset 52 is in neither part.
  gap.Scan(0, BytesOf(std::string_view(text).substr(0, 52)));
  gap.Scan(53, BytesOf(std::string_view(text).substr(53)));
  EXPECT_EQ(gap.Result(text.size()), TextEncoding::Cp437);
  EncodingByParts overlap;
  // Offset 52 is in both parts.
  overlap.Scan(0, BytesOf(std::string_view(text).substr(0, 53)));
  overlap.Scan(52, BytesOf(std::string_view(text).substr(52)));
  EXPECT_EQ(overlap.Result(text.size()), TextEncoding::Cp437);
  EncodingByParts partial;
  partial.Scan(0, BytesOf(text));
  EXPECT_EQ(partial.Result(text.size() + 1), TextEncoding::Cp437) << "not all scanned";
}

TEST(DetectTest, TheAnswerIsKnownAtTheMarkOrTheFirstIllFormedSequence) {
  EncodingDetector marked;
  marked.Feed(BytesOf("\xEF\xBB\xBF@Home"));
  EXPECT_TRUE(marked.Decided());
  EncodingDetector broken;
  // E9 leads a three-byte sequence in UTF-8, so at the end of a piece it is merely unfinished; the
  // space in the next piece breaks it.
  broken.Feed(BytesOf("Caf\xE9"));
  EXPECT_FALSE(broken.Decided()) << "a sequence cut at the end of a piece may go on";
  broken.Feed(BytesOf(" au lait"));
  EXPECT_TRUE(broken.Decided());
  // A well-formed sequence after the decision must not turn it round.
  broken.Feed(BytesOf("\xC3\xA9"));
  EXPECT_EQ(broken.Result(), TextEncoding::Cp437);
  EncodingDetector valid;
  valid.Feed(BytesOf("Caf\xC3\xA9"));
  EXPECT_FALSE(valid.Decided()) << "an ill-formed sequence may still follow";
  // The result may be asked for before the answer is final; it then holds for the bytes fed so
  // far.
  EXPECT_EQ(valid.Result(), TextEncoding::Utf8);
}

}  // namespace
}  // namespace tessary::text
