#pragma once

#include <cstdint>
#include <string_view>

#include "document/memory_file.h"
#include "screen/text_console.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer {

// The stop of a file that cannot be loaded: "Unable to open " and the name at
// column 20, row 7 of the active window and a line end, then the end of the program
// with exit code 1 and, once the terminal is back, one line on standard error that
// names the file and the reason. Memory that gave out after the load's memory test
// ends with run-time error 203 instead.
[[noreturn]] void StopUnableToOpen(screen::TextConsole& console, std::string_view fileName,
                                   document::LoadError error);

// What the start-up screen says at column 20, row 5 for a document from standard
// input, and at 20, 7 and 20, 9 the bytes read and the pages found so far.
inline constexpr std::string_view kReadingInputNotice = "Reading standard input";
inline constexpr std::string_view kInputBytesLabel = "Bytes: ";
inline constexpr std::string_view kInputPagesLabel = "Pages: ";
// The name that a document from standard input is reported by when it fails.
inline constexpr std::string_view kStandardInputTitle = "standard input";

// The document as it stands on disk, and how its bytes are read; stops as above
// when it cannot be loaded.
void LoadDocumentOrStop(ViewerState& state);

// A document under 8 MiB is taken as code page 437 until its first screen is drawn
// (document::OpenDocumentDecidingLater): then all of it is read for its encoding.
// When what that screen shows reads the same in either encoding, it is presented
// first, so that a start does not wait for the whole document to be read. True when
// the encoding turned out UTF-8: the screen must be drawn again (and nothing of it
// went out unless it read alike).
bool SettleEncoding(ViewerState& state);
// Reads the whole document for its encoding when it was left undecided, at once;
// true when that made it UTF-8.
bool DecideEncoding(ViewerState& state);

// The document and its index as they stand on disk, the index checked against the
// document and rebuilt (with its screen) when it cannot be the document's, held in
// memory when the rebuilt one cannot be saved. Nothing reads all of a large
// document or of its kept index here: the index's records are checked as they are
// used and by the page lookup's build, the encoding guessed from the first screen's
// bytes and decided on a thread (background_results.h). Work left running from a
// load before is stopped first, so the load may be made again. Stops as above when either cannot be
// loaded, or at once, before anything is written, when the document has too many
// pages for an index (one of 2 GiB or more).
//
// A document from standard input is read instead until its first screen has come
// (ReadInputDocument), its progress shown, and gets an index in memory that grows
// with it: no file is read or written. It stops with "Unable to open standard
// input" when the input cannot be held (2 GiB or more, no memory, a failed read,
// too many pages), also when that shows later, as the rest is read.
// A document with no page line at all then gets an index in memory of one page,
// the whole document, named after its file (IndexWholeFileWithoutPages).
void LoadDocumentAndIndex(ViewerState& state);
// LoadDocumentAndIndex without the page for a document without page lines.
void LoadFilesAsTheyStand(ViewerState& state);
// When the loaded document has no page line, its index becomes one page, the whole
// document, named after its file, held in memory; otherwise nothing changes.
void IndexWholeFileWithoutPages(ViewerState& state);

}  // namespace tessary::viewer
