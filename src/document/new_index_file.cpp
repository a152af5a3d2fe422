/*
 * The handle marks an unfinished file: Commit and Abandon both reset it, so whichever runs first
 * settles the outcome and later calls do nothing.
 */
#include "document/new_index_file.h"

namespace tessary::document {

// Member order matters: temporary_ is declared before handle_, so it is constructed before
// CreateNew receives it.
NewIndexFile::NewIndexFile(platform::DosFiles& files, std::string_view indexName)
    : files_(files), indexName_(indexName), handle_(files.CreateNew(indexName, temporary_)) {}

void NewIndexFile::Write(std::span<const std::uint8_t> bytes) {
  if (handle_ && written_) written_ = files_.Write(*handle_, bytes);
}

bool NewIndexFile::Commit(const std::optional<platform::DosFiles::Times>& documentTimes) {
  if (!handle_) return false;
  if (written_ && documentTimes) written_ = files_.StampAfter(*handle_, *documentTimes);
  // Closes even after a failed write or stamp; only the rename is skipped then.
  const bool closed = files_.Close(*handle_);
  handle_.reset();
  const bool saved = written_ && closed && files_.Rename(temporary_, indexName_);
  if (!saved) files_.Remove(temporary_);
  return saved;
}

void NewIndexFile::Abandon() {
  if (!handle_) return;
  files_.Close(*handle_);
  handle_.reset();
  files_.Remove(temporary_);
}

}  // namespace tessary::document
