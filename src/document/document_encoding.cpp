#include "document/document_encoding.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "document/line_end.h"
#include "text/utf8_text.h"

namespace tessary::document {

namespace {

// The bytes of the most characters a line can hold (four bytes each), and one more
// to tell a longer line.
constexpr std::size_t kLongestLineBytes = 4 * kLineCharacters;

// Appends up to `count` bytes of the document from `offset` on (fewer at its end).
void CopyBytes(const MemoryFile& document, std::int32_t offset, std::size_t count,
               std::string& out) {
  if (offset < 0 || offset >= document.Size()) return;
  const std::size_t capacity = ChunkCapacity(document.RecordSize());
  auto at = static_cast<std::size_t>(offset);
  const std::size_t end = std::min(at + count, static_cast<std::size_t>(document.Size()));
  while (at < end) {
    const MemoryChunk& chunk = document.Chunk(at / capacity);
    const std::size_t within = at % capacity;
    const std::size_t n = std::min<std::size_t>(end - at, chunk.size - within);
    if (n == 0) break;  // a chain shorter than the size says: nothing more to read
    out.append(reinterpret_cast<const char*>(chunk.data.get()) + within, n);
    at += n;
  }
}

// How many of the bytes, from the first, read alike in both encodings
// (LeadingBytesAlike): eight printable ones at a time, a word with any other (a line
// end, mostly) byte by byte.
std::size_t BytesAlike(std::span<const std::uint8_t> bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes.size() - i >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data() + i, 8);
      const std::uint64_t below = (word - kOnes * 0x20) & ~word & kHigh;  // a byte under 20h
      const std::uint64_t above = ((word + kOnes) | word) & kHigh;        // one of 7Fh or more
      if ((below | above) == 0) {
        i += 8;
        continue;
      }
    }
    for (const std::size_t stop = std::min(bytes.size(), i + 8); i < stop; ++i) {
      const std::uint8_t byte = bytes[i];
      if ((byte < 0x20 || byte > 0x7E) && byte != '\r' && byte != '\n') return i;
    }
  }
  return i;
}

// Loads the document, and decides its encoding as it is read, on the threads that
// read it.
LoadOutcome OpenDeciding(platform::Machine& machine, std::string_view fileName,
                         MemoryFile& document, text::TextEncoding& encoding) {
  text::EncodingByParts scan;
  document.SetReadObserver(
      [&](std::size_t offset, std::span<const std::uint8_t> bytes) { scan.Scan(offset, bytes); });
  const LoadOutcome outcome = document.Open(machine, fileName, 1);
  document.SetReadObserver(nullptr);
  encoding =
      outcome ? scan.Result(static_cast<std::size_t>(document.Size())) : text::TextEncoding::Cp437;
  return outcome;
}

}  // namespace

std::int32_t FirstLineOffset(const MemoryFile& document) {
  std::string start;
  CopyBytes(document, 0, kByteOrderMark.size(), start);
  return start == kByteOrderMark ? static_cast<std::int32_t>(kByteOrderMark.size()) : 0;
}

text::TextEncoding DocumentEncodingOf(const MemoryFile& document) {
  text::EncodingDetector detector;
  for (std::size_t n = 0; n < document.ChunkCount() && !detector.Decided(); ++n) {
    const MemoryChunk& chunk = document.Chunk(n);
    detector.Feed({chunk.data.get(), chunk.size});
  }
  return detector.Result();
}

std::int32_t LeadingBytesAlike(const MemoryFile& document, std::int32_t most) {
  const std::int32_t end = std::min(most, document.Size());
  std::int32_t at = 0;
  for (std::size_t n = 0; n < document.ChunkCount() && at < end; ++n) {
    const MemoryChunk& chunk = document.Chunk(n);
    const auto count = std::min<std::size_t>(chunk.size, static_cast<std::size_t>(end - at));
    const std::size_t alike = BytesAlike({chunk.data.get(), count});
    at += static_cast<std::int32_t>(alike);
    if (alike < count) break;
  }
  return at;
}

LoadOutcome OpenDocumentDecidingLater(platform::Machine& machine, std::string_view fileName,
                                      MemoryFile& document, text::TextEncoding& encoding,
                                      bool& undecided) {
  const LoadOutcome outcome = document.Open(machine, fileName, 1);
  encoding = text::TextEncoding::Cp437;
  undecided = static_cast<bool>(outcome);
  return outcome;
}

LoadOutcome OpenDocument(platform::Machine& machine, std::string_view fileName,
                         MemoryFile& document, text::TextEncoding& encoding) {
  return OpenDeciding(machine, fileName, document, encoding);
}

void ReadUtf8Line(const MemoryFile& document, std::int32_t offset, std::string& text) {
  text.clear();
  CopyBytes(document, offset, kLongestLineBytes + 1, text);
  const auto end = std::find_if(text.begin(), text.end(), [](char byte) {
    return IsLineEnd(static_cast<std::uint8_t>(byte));
  });
  const bool ended = end != text.end();
  const bool wholeLine = ended || text.size() <= kLongestLineBytes;
  const auto before = static_cast<std::int64_t>(end - text.begin());
  if (wholeLine && before > 0) {
    const auto last = static_cast<std::uint8_t>(text[static_cast<std::size_t>(before) - 1]);
    text.resize(static_cast<std::size_t>(LineTextLength(before, last)));
  } else {
    text.resize(static_cast<std::size_t>(before));
  }
  // At most kLineCharacters characters; they always lie within the bytes read.
  std::size_t length = 0;
  for (std::size_t characters = 0; characters < kLineCharacters && length < text.size();
       ++characters) {
    length += text::DecodeCharacter(std::string_view(text).substr(length)).length;
  }
  text.resize(length);
}

}  // namespace tessary::document
