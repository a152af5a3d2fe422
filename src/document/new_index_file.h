#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace tessary::document {

// A new page index, written beside the old one and put in its place only when
// whole: written to a file without a name where the file system makes them (so
// that a process killed meanwhile leaves nothing), else under a name of its own
// that no link or existing file can stand for; stamped past its document's times,
// given its own name if it had none, then renamed over the old index, which stays
// in place until then, so that no moment is without a whole index. Only a regular
// file (or a link) is replaced: a directory or FIFO at the index's name stays.
class NewIndexFile {
 public:
  NewIndexFile(platform::DosFiles& files, std::string_view indexName);
  ~NewIndexFile() { Abandon(); }
  NewIndexFile(const NewIndexFile&) = delete;
  NewIndexFile& operator=(const NewIndexFile&) = delete;

  // Whether the new file could be created.
  bool Opened() const { return handle_.has_value(); }
  // Appends bytes; after a failed write nothing more is written and Commit fails.
  void Write(std::span<const std::uint8_t> bytes);
  // An index counts only when written after its document last changed, and a file
  // system stamps from a coarse clock: a document changed in the same tick would
  // carry the index's time. So the file is stamped once the clock has passed the
  // document's times (when known), then closed and renamed into place. False, with
  // the new file removed, when any step failed.
  bool Commit(const std::optional<platform::DosFiles::Times>& documentTimes);
  // Closes and removes the new file.
  void Abandon();

 private:
  platform::DosFiles& files_;
  std::string indexName_;
  std::string temporary_;  // the new file's name, once it has one
  std::optional<platform::DosFiles::Handle> handle_;
  bool unnamed_ = false;
  bool written_ = true;
};

}  // namespace tessary::document
