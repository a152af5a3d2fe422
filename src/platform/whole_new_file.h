#pragma once

#include <span>
#include <string_view>

#include "platform/dos_files.h"

namespace tessary::platform {

// Writes a file whole under its name without ever writing through what stands
// there: the bytes go to a new file of its own, created exclusively beside the
// name (never through a link, never over a file that exists), which is then
// renamed onto the name. A link planted at the name is replaced by the file, its
// target left untouched; an existing file stays whole until the new one takes its
// place. False when any step failed, with the new file removed and the name as it
// was.
bool WriteWholeNewFile(DosFiles& files, std::string_view name, std::span<const std::uint8_t> bytes);
bool WriteWholeNewFile(DosFiles& files, std::string_view name, std::string_view bytes);

}  // namespace tessary::platform
