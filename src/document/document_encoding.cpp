#include "document/document_encoding.h"

#include <algorithm>

#include "document/line_end.h"
#include "shared/utf8_text.h"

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

LoadOutcome OpenDocument(platform::Machine& machine, std::string_view fileName,
                         MemoryFile& document, text::TextEncoding& encoding) {
  text::EncodingByParts scan;
  document.SetReadObserver([&scan](std::size_t offset, std::span<const std::uint8_t> bytes) {
    scan.Scan(offset, bytes);
  });
  const LoadOutcome outcome = document.Open(machine, fileName, 1);
  document.SetReadObserver(nullptr);
  encoding =
      outcome ? scan.Result(static_cast<std::size_t>(document.Size())) : text::TextEncoding::Cp437;
  return outcome;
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
