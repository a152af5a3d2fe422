// The document reader over arbitrary bytes: lines with and without terminators,
// lone LF and 1Ah, long lines, NUL bytes, and the same bytes across the boundary
// of the first and second chunk. Every line read must be what the line rule,
// stated below over the raw bytes, gives: its text and how far it moves, which is
// what ReadLine reports; seeks to any offset, before or past the data, read
// nothing outside it.
//
// The same bytes as a UTF-8 document: the encoding decided over the chunks is the
// one the whole bytes give; each line's characters are the first 80 of the line the
// rule gives, uncut by the line buffer; what they show as is well-formed UTF-8
// without a control; and a cut to the window's cells ends between two characters,
// within the cells.
//
// Input: one layout byte (bit 0: across the chunk boundary, bit 1: starting a line
// there, bit 2: a byte-order mark first), one byte of shift for that layout, four
// offsets to seek to, then the document.

#include <cstdint>
#include <string>

#include "document/document_encoding.h"
#include "document/document_format.h"
#include "document/memory_file.h"
#include "fuzz_support.h"
#include "screen/text_console.h"
#include "text/text_encoding.h"
#include "viewer/render/document_text.h"

namespace {

using tessary::TextLine;
using tessary::document::MemoryFile;
using tessary::fuzz::Require;

using tessary::document::kEndOfFileMark;
using tessary::document::kLineFeed;

bool HoldsTerminator(std::string_view text) {
  return text.find(static_cast<char>(kLineFeed)) != std::string_view::npos ||
         text.find(static_cast<char>(kEndOfFileMark)) != std::string_view::npos;
}

// The segments of a split line are views into it, in order, and keep every byte
// that is not a marker.
void CheckSplit(std::string_view line) {
  const char* cursor = line.data();
  for (const auto& segment : tessary::document::SplitLine(line)) {
    Require(segment.text.data() >= cursor, "segments out of order");
    Require(segment.text.data() + segment.text.size() <= line.data() + line.size(),
            "segment outside its line");
    Require(segment.kind != tessary::document::SegmentKind::PlainText || !segment.text.empty(),
            "empty plain text");
    cursor = segment.text.data() + segment.text.size();
  }
}

// The line rule on its own, written from the bytes alone: a line runs to the first
// LF or 1Ah (or the end of the data); its text is the bytes before that less a
// final CR, cut to the line buffer; the reader moves just past the terminator,
// and one byte further for a 1Ah that begins its line.
struct ExpectedLine {
  std::string_view text;
  std::int32_t moved = 0;
};

ExpectedLine LineAt(std::string_view bytes, std::size_t start) {
  const std::size_t end = bytes.find_first_of(std::string_view("\n\x1A", 2), start);
  const std::size_t stop = end == std::string_view::npos ? bytes.size() : end;
  std::string_view text = bytes.substr(start, stop - start);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  std::size_t moved = stop - start;
  if (end != std::string_view::npos) moved += (end == start && bytes[end] == '\x1A') ? 2 : 1;
  return {text.substr(0, TextLine::kCapacity), static_cast<std::int32_t>(moved)};
}

// Reads line after line from the start: the walk ends, each line is the one the
// rule gives, and the position moves by what ReadLine returned.
void WalkLines(const MemoryFile& document, std::string_view bytes) {
  TextLine line;
  tessary::document::LineCursor file(document);
  std::size_t lines = 0;
  while (!file.AtEnd()) {
    const std::int32_t before = file.Position();
    const std::int32_t moved = file.ReadLine(line);
    Require(moved > 0, "a line read inside the data did not move the position");
    Require(file.Position() == before + moved, "the position moved by another amount");
    Require(line.Length() <= TextLine::kCapacity, "a line longer than its buffer");
    const ExpectedLine expected = LineAt(bytes, static_cast<std::size_t>(before));
    Require(line.View() == expected.text, "a line that is not the one the rule gives");
    Require(moved == expected.moved, "a move that is not the one the rule gives");
    Require(!HoldsTerminator(line.View()), "a line holding its terminator");
    CheckSplit(line.View());
    Require(++lines <= bytes.size() + 1, "more lines than bytes");
  }
}

// The line the rule gives at `start`, not cut to the line buffer.
std::string_view WholeLineAt(std::string_view bytes, std::size_t start) {
  const std::size_t end = bytes.find_first_of(std::string_view("\n\x1A", 2), start);
  std::string_view text =
      bytes.substr(start, (end == std::string_view::npos ? bytes.size() : end) - start);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (; !text.empty(); ++count) text.remove_prefix(tessary::text::DecodeCharacter(text).length);
  return count;
}

// Every line of the document read as UTF-8 from where its first line begins.
void WalkUtf8Lines(const MemoryFile& document, std::string_view bytes) {
  using tessary::text::TextEncoding;
  const bool mark = bytes.starts_with(tessary::document::kByteOrderMark);
  const std::int32_t first = tessary::document::FirstLineOffset(document);
  Require(first == (mark ? 3 : 0), "the first line begins elsewhere than after the mark");
  const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const TextEncoding encoding = tessary::document::DocumentEncodingOf(document);
  Require(encoding == tessary::text::DetectEncoding({raw, bytes.size()}),
          "the encoding decided over the chunks is not that of the whole bytes");
  Require(!mark || encoding == TextEncoding::Utf8,
          "a document with the mark read as code page 437");

  TextLine line;
  std::string text;
  tessary::document::LineCursor file(document, first);
  while (!file.AtEnd()) {
    const std::int32_t start = file.Position();
    file.ReadLine(line);
    tessary::document::ReadUtf8Line(document, start, text);
    const std::string_view whole = WholeLineAt(bytes, static_cast<std::size_t>(start));
    const std::size_t characters = CharacterCount(text);
    Require(whole.starts_with(text), "a UTF-8 line that is not the start of its line");
    Require(characters <= tessary::document::kLineCharacters,
            "a UTF-8 line of more than 80 characters");
    Require(text.size() == whole.size() || characters == tessary::document::kLineCharacters,
            "a UTF-8 line cut short of 80 characters");
    Require(
        CharacterCount(whole.substr(0, text.size())) + CharacterCount(whole.substr(text.size())) ==
            CharacterCount(whole),
        "a UTF-8 line cut inside a character");

    // The line as drawn in either encoding, whichever was decided.
    for (const TextEncoding way : {TextEncoding::Cp437, TextEncoding::Utf8}) {
      tessary::fuzz::RequireShowable(tessary::viewer::ShownUtf8(way, text), false,
                                     "a line's text shows as a control or as no UTF-8");
      const std::size_t kept = tessary::viewer::BytesWithinCells(way, text, 76);
      Require(kept <= text.size(), "a cut past the line");
      Require(tessary::viewer::CellCount(way, text.substr(0, kept)) <= 76,
              "a cut to the window that takes more than its cells");
      Require(way == TextEncoding::Cp437 ||
                  CharacterCount(text.substr(0, kept)) + CharacterCount(text.substr(kept)) ==
                      CharacterCount(text),
              "a cut to the window inside a character");
    }
  }
}

// Any seek, also one the index could give from a damaged record.
void ReadAt(const MemoryFile& document, std::int32_t offset) {
  TextLine line;
  tessary::document::LineCursor file(document, offset);
  const std::int32_t moved = file.ReadLine(line);
  Require(moved >= 0, "a line moved the position back");
  Require(line.Length() <= TextLine::kCapacity, "a line longer than its buffer");
  if (offset < 0 || offset >= document.Size()) {
    Require(line.Empty(), "text read outside the data");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tessary::platform::EmulatedMachine machine;
  static tessary::screen::TextConsole console(machine);

  tessary::fuzz::InputReader input(data, size);
  const std::uint8_t layout = input.Byte();
  const std::uint8_t shift = input.Byte();
  std::int32_t offsets[4];
  for (std::int32_t& offset : offsets) offset = input.Offset();
  const std::string_view rest = input.Rest();
  std::string bytes = tessary::fuzz::LaidOut(rest, layout, shift);
  if ((layout & 4) != 0) bytes.insert(0, tessary::document::kByteOrderMark);

  MemoryFile file;
  tessary::fuzz::LoadDocument(file, console, bytes);
  Require(file.Size() == static_cast<std::int32_t>(bytes.size()), "bytes lost in loading");
  WalkLines(file, bytes);
  WalkUtf8Lines(file, bytes);
  for (const std::int32_t offset : offsets) ReadAt(file, offset);
  // The chunk boundary itself and the bytes around it.
  for (std::int32_t offset = tessary::document::kChunkLimit - 2;
       offset <= tessary::document::kChunkLimit + 1; ++offset) {
    ReadAt(file, offset);
  }
  return 0;
}
