/*
 * Writes a file through a temporary one and a rename, removing the temporary on failure; the text
 * overload passes its bytes on to the other.
 */
#include "platform/whole_new_file.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessary::platform {

bool WriteWholeNewFile(DosFiles& files, std::string_view name,
                       std::span<const std::uint8_t> bytes) {
  std::string temporary;
  const std::optional<DosFiles::Handle> handle = files.CreateNew(name, temporary);
  if (!handle) return false;
  const bool written = files.Write(*handle, bytes);
  // Closed even after a failed write, and before the rename, so a close error also keeps the old
  // file.
  const bool closed = files.Close(*handle);
  if (written && closed && files.Rename(temporary, name)) return true;
  files.Remove(temporary);
  return false;
}

bool WriteWholeNewFile(DosFiles& files, std::string_view name, std::string_view bytes) {
  return WriteWholeNewFile(files, name,
                           {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace tessary::platform
