#pragma once

#include <string>
#include <string_view>

#include "viewer/viewer_state.h"

namespace tessary::viewer {

// The key row's words after the document was read again: the index built anew and
// saved, or held in memory where it could not be saved.
inline constexpr std::string_view kReloadedNotice = "Reloaded: the index was rebuilt";
inline constexpr std::string_view kReloadedInMemoryNotice =
    "Reloaded: cannot write the index file; using an index in memory";
// After the file name: the document cannot be read now, and what shows stays.
inline constexpr std::string_view kKeptTextNotice = ": showing the text as it was";

// What a look at the changed document came to.
struct DocumentReload {
  enum class Result {
    Unchanged,    // the file is as it was loaded: nothing to do
    Reloaded,     // the state holds the document and index as they now stand
    Unavailable,  // it cannot be read (gone, unreadable, no pages): the old text stays
  };
  Result result = Result::Unchanged;
  // Reloaded: the index was built (it is, whenever the document is newer), and
  // whether it is held in memory.
  bool indexBuilt = false;
  bool indexInMemory = false;
  // Unavailable: the file and why, for the key row.
  std::string fileName;
  std::string reason;
};

// Reads the document file and its index again, through the same load as the start
// (the index checked by every rule of trust, rebuilt with the safe writer when it
// cannot be the document's), but without the index screen or its key: nothing is
// drawn. The new files are loaded beside the ones in use and take their place only
// once both are complete, so that a document that cannot be read leaves the text
// shown as it is. The document's times are taken before and after: a document
// changed meanwhile is read again. Memory that gives out while the index is built
// ends the program with run-time error 203, as at the start.
//
// Not for a document from standard input, which cannot be read again.
DocumentReload ReloadDocument(ViewerState& state);

// The file the document is read from: the plain file, or the document's name with
// ".tsy".
std::string DocumentFileOf(const ViewerState& state);

}  // namespace tessary::viewer
