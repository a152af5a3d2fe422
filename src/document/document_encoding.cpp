#include "document/document_encoding.h"

#include <algorithm>
#include <cstring>

#include "document/line_end.h"
#include "shared/utf8_text.h"

namespace tessary::document {

namespace {

// From this size a document is decided as it is read, by the threads that read it:
// reading it takes long enough for "Reading file" to be shown meanwhile anyway.
constexpr std::int64_t kDecidedWhileRead = std::int64_t{8} << 20;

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

std::int32_t LeadingBytesAlike(const MemoryFile& document, std::int32_t most) {
  const std::int32_t end = std::min(most, document.Size());
  const std::size_t capacity = ChunkCapacity(document.RecordSize());
  std::int32_t at = 0;
  while (at < end) {
    const MemoryChunk& chunk = document.Chunk(static_cast<std::size_t>(at) / capacity);
    const std::size_t within = static_cast<std::size_t>(at) % capacity;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(end - at),
                                                chunk.size > within ? chunk.size - within : 0);
    if (n == 0) break;
    const std::uint8_t* bytes = chunk.data.get() + within;
    std::size_t i = 0;
    while (i < n) {
      // Eight printable bytes at a time; a word with any other (a line end, mostly)
      // is looked at byte by byte.
      if (n - i >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + i, 8);
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
        constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
        const std::uint64_t below = (word - kOnes * 0x20) & ~word & kHigh;
        const std::uint64_t above = ((word + kOnes * (0x7F - 0x7E)) | word) & kHigh;
        if ((below | above) == 0) {
          i += 8;
          continue;
        }
      }
      const std::size_t stop = std::min(n, i + 8);
      for (; i < stop; ++i) {
        const std::uint8_t byte = bytes[i];
        if ((byte < 0x20 || byte > 0x7E) && byte != '\r' && byte != '\n') {
          return at + static_cast<std::int32_t>(i);
        }
      }
    }
    at += static_cast<std::int32_t>(n);
  }
  return at;
}

LoadOutcome OpenDocumentDecidingLater(platform::Machine& machine, std::string_view fileName,
                                      MemoryFile& document, text::TextEncoding& encoding,
                                      bool& undecided) {
  text::EncodingByParts scan;
  // The size is known before the first stretch is shown.
  document.SetReadObserver([&](std::size_t offset, std::span<const std::uint8_t> bytes) {
    if (document.FileSize() >= kDecidedWhileRead) scan.Scan(offset, bytes);
  });
  const LoadOutcome outcome = document.Open(machine, fileName, 1);
  document.SetReadObserver(nullptr);
  encoding = text::TextEncoding::Cp437;
  undecided = outcome && document.FileSize() < kDecidedWhileRead;
  if (outcome && !undecided) encoding = scan.Result(static_cast<std::size_t>(document.Size()));
  return outcome;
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
