#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/memory_file.h"
#include "screen/text_console.h"
#include "viewer/startup/document_files.h"

namespace tessary::viewer::testing {

// Loads baseName + extension into file as the viewer's loads do, or stops with
// their stop.
inline void OpenOrStop(screen::TextConsole& console, std::string_view baseName,
                       document::MemoryFile& file, std::string_view extension,
                       std::uint16_t recordSize) {
  const std::string name = std::string(baseName) + std::string(extension);
  const document::LoadOutcome outcome = file.Open(console.Machine(), name, recordSize);
  if (!outcome) StopUnableToOpen(console, name, outcome.error);
}

}  // namespace tessary::viewer::testing
