/*
 * Carries a new index from creation to its rename: written_ gathers the outcome of the steps, and
 * handle_, held while the file is open, lets Commit or Abandon finish it only once.
 */
#include "document/new_index_file.h"

namespace tessary::document {

NewIndexFile::NewIndexFile(platform::DosFiles& files, std::string_view indexName)
    : files_(files), indexName_(indexName), handle_(files.CreateUnnamed(indexName)) {
  unnamed_ = handle_.has_value();
  if (!handle_) handle_ = files.CreateNew(indexName, temporary_);
}

void NewIndexFile::Write(std::span<const std::uint8_t> bytes) {
  if (handle_ && written_) written_ = files_.Write(*handle_, bytes);
}

bool NewIndexFile::Commit(const std::optional<platform::DosFiles::Times>& documentTimes) {
  if (!handle_) return false;
  if (written_ && documentTimes) written_ = files_.StampAfter(*handle_, *documentTimes);
  // Whole now: it may have a name.
  if (written_ && unnamed_) written_ = files_.NameUnnamed(*handle_, indexName_, temporary_);
  // Closed even after a failed step; a failed close also prevents the rename.
  const bool closed = files_.Close(*handle_);
  handle_.reset();
  const bool saved = written_ && closed && files_.RenameOverFile(temporary_, indexName_);
  // The name is still empty when an unnamed file failed before getting one: closing it was enough.
  if (!saved && !temporary_.empty()) files_.Remove(temporary_);
  temporary_.clear();
  return saved;
}

void NewIndexFile::Abandon() {
  if (!handle_) return;
  files_.Close(*handle_);
  handle_.reset();
  if (!temporary_.empty()) files_.Remove(temporary_);
  temporary_.clear();
}

}  // namespace tessary::document
