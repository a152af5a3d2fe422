#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/memory_file.h"
#include "text/text_encoding.h"

namespace tessary::document {

// The byte-order mark that may begin a UTF-8 document. It is no text: the document's
// first line begins after it, so that line can be the first page line.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where the document's first line begins: after a byte-order mark, else at 0.
std::int32_t FirstLineOffset(const MemoryFile& document);

// How the loaded document's bytes are read, decided once from all of them: UTF-8
// when it begins with a byte-order mark or is well-formed UTF-8 with at least one
// multi-byte sequence; code page 437 otherwise.
text::TextEncoding DocumentEncodingOf(const MemoryFile& document);

// Loads the document as MemoryFile::Open does and decides its encoding as
// DocumentEncodingOf does, from the bytes as they are read, on the threads that
// read them: the decision costs no pass of its own over the document.
LoadOutcome OpenDocument(platform::Machine& machine, std::string_view fileName,
                         MemoryFile& document, text::TextEncoding& encoding);

// How many of the document's first bytes, at most `most`, read alike as code page
// 437 and as UTF-8: printable ASCII, CR and LF (a control shows as a different glyph
// in each, and anything above ASCII may).
std::int32_t LeadingBytesAlike(const MemoryFile& document, std::int32_t most);

// Loads the document as OpenDocument does, for the viewer, which may show a screen
// of it before all of it is read for its encoding: nothing of it is read here, and
// the encoding is left undecided (`undecided` set, `encoding` code page 437 until
// DocumentEncodingOf, or an EncodingScan, decides).
LoadOutcome OpenDocumentDecidingLater(platform::Machine& machine, std::string_view fileName,
                                      MemoryFile& document, text::TextEncoding& encoding,
                                      bool& undecided);

// A line of a UTF-8 document holds at most this many characters, as a line of a
// code page 437 document holds this many bytes.
inline constexpr std::size_t kLineCharacters = TextLine::kCapacity;

// The text of the UTF-8 line that begins at `offset`, by the same line rule as
// ReadLine (line_end.h), cut to its first kLineCharacters characters: up to four
// times the bytes ReadLine delivers. Empty at or beyond the end of the data.
void ReadUtf8Line(const MemoryFile& document, std::int32_t offset, std::string& text);

}  // namespace tessary::document
