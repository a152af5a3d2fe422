#pragma once

// What the fuzz targets share: reading their input in pieces, checks that stop the
// run on a broken promise, documents placed across the memory file's chunk
// boundary, and the test that text bound for the terminal cannot act on it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "document/memory_file.h"
#include "platform/emulated/emulated_machine.h"
#include "screen/text_console.h"
#include "text/utf8_text.h"

namespace tessary::fuzz {

// A promise the code under test broke: reported like a crash, so libFuzzer keeps
// the input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

inline void Require(bool holds, const char* what) {
  if (!holds) Fail(what);
}
// A load that must succeed.
inline void Require(document::LoadOutcome loaded, const char* what) {
  Require(static_cast<bool>(loaded), what);
}

// A character that would act on the terminal or on the direction of the text
// around it, or that is no character at all: the C0 and C1 controls and DEL, the
// line and paragraph separators, the bidirectional marks, embeddings, overrides
// and isolates, surrogates and values past U+10FFFF.
inline bool ActsOnTerminal(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF;
}

// Text bound for the terminal is well-formed UTF-8 without such a character; only
// the line feeds between rows are allowed where `rows` is set.
inline void RequireShowable(std::string_view utf8, bool rows, const char* what) {
  while (!utf8.empty()) {
    const text::DecodedCharacter decoded = text::DecodeCharacter(utf8);
    Require(decoded.valid, what);
    Require(!ActsOnTerminal(decoded.character) || (rows && decoded.character == U'\n'), what);
    utf8.remove_prefix(decoded.length);
  }
}

// The fuzzer's input, taken from the front. Past its end every byte reads as 0 and
// every piece is empty, so a target never needs to test what is left.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }
  std::uint16_t Word() {
    const std::uint16_t low = Byte();
    return static_cast<std::uint16_t>(low | Byte() << 8);
  }
  std::int32_t Offset() {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) value |= std::uint32_t{Byte()} << shift;
    return static_cast<std::int32_t>(value);
  }
  // A piece of at most n bytes.
  std::string_view Take(std::size_t n) {
    const std::string_view piece = rest_.substr(0, n);
    rest_.remove_prefix(piece.size());
    return piece;
  }
  std::string_view Rest() { return Take(rest_.size()); }
  bool Empty() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// A document whose given bytes begin `before` bytes short of the first chunk's
// end, so that whatever they hold (a line end, a CR, an end-of-file mark) lies
// across the boundary between the first and second chunk. Before them stands one
// long line of filler, ended by CR LF when `lineStart` is set, else running on
// into the bytes.
inline std::string AcrossChunkBoundary(std::string_view bytes, std::uint8_t before,
                                       bool lineStart) {
  const std::size_t filler = document::kChunkLimit - std::min<std::size_t>(before, bytes.size());
  std::string document(filler, 'x');
  if (lineStart && filler >= 2) document.replace(filler - 2, 2, "\r\n");
  document.append(bytes);
  return document;
}

// The document of a target whose layout byte says where its bytes go: as they
// stand, or with bit 0 set across the chunk boundary, `shift` bytes of them before
// it and, with bit 1 set, a line starting there.
inline std::string LaidOut(std::string_view bytes, std::uint8_t layout, std::uint8_t shift) {
  if ((layout & 1) == 0) return std::string(bytes);
  return AcrossChunkBoundary(bytes, shift, (layout & 2) != 0);
}

// Loads bytes held in memory as a document, which cannot fail.
inline void LoadDocument(document::MemoryFile& file, screen::TextConsole& console,
                         std::string_view bytes) {
  const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.data());
  Require(file.Load(console.Machine(), std::span<const std::uint8_t>(raw, bytes.size()), 1),
          "a document held in memory did not load");
}

// Whether index bytes fit a document of that size, worked out from the bytes alone:
// whole 46-byte records, each text offset (little-endian, signed) in 0..size. An
// index that does not is rebuilt, however fresh.
inline bool IndexBytesFit(std::string_view index, std::size_t documentSize) {
  if (index.size() % 46 != 0) return false;
  for (std::size_t at = 0; at < index.size(); at += 46) {
    std::uint32_t offset = 0;
    for (std::size_t i = 4; i-- > 0;) {
      offset = offset << 8 | static_cast<std::uint8_t>(index[at + 42 + i]);
    }
    // A negative offset is above 2^31 when taken unsigned.
    if (offset > documentSize) return false;
  }
  return true;
}

// Scripted input from bytes, for the emulated machine:
//   F0h column row   moves the mouse
//   F1h button       presses a button (0 left, 1 right, 2 middle)
//   F2h button       releases it
//   F3h              Ctrl-Break
//   F4h scan         a key only the enhanced functions report (F11, Alt with an arrow)
//   F5h char scan    a character with its scan code
//   00h scan         an extended key (F1 is 3Bh, F10 44h, the arrows 48h to 51h)
//   anything else    that character typed, with scan code 0
// At most `limit` events are taken: every one may redraw a screen, and a few
// hundred reach every state a longer stream does.
inline void QueueEvents(platform::EmulatedMachine& machine, InputReader& input, std::size_t limit) {
  for (std::size_t n = 0; n < limit && !input.Empty(); ++n) {
    const std::uint8_t code = input.Byte();
    switch (code) {
      case 0xF0: {
        const int column = input.Byte() % platform::kScreenColumns + 1;
        const int row = input.Byte() % platform::kMaxScreenRows + 1;
        machine.Queue(platform::ScriptedMouseMove{column, row});
        break;
      }
      case 0xF1:
        machine.Queue(platform::ScriptedMouseButton{input.Byte() % 3, true});
        break;
      case 0xF2:
        machine.Queue(platform::ScriptedMouseButton{input.Byte() % 3, false});
        break;
      case 0xF3:
        machine.PressBreak();
        break;
      case 0xF4:
        machine.Queue(platform::ScriptedKey{platform::Keystroke{0, input.Byte(), true}});
        break;
      case 0xF5: {
        const std::uint8_t character = input.Byte();
        machine.Type(character, input.Byte());
        break;
      }
      case 0xF6:
        machine.TurnWheel(static_cast<std::int8_t>(input.Byte()));
        break;
      case 0x00:
        machine.PressExtended(input.Byte());
        break;
      default:
        machine.Type(code);
        break;
    }
  }
}

}  // namespace tessary::fuzz
