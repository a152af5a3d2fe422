#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "shared/short_string.h"
#include "screen/text_console.h"

namespace tessary::document {

// One block of a file held in memory: at most 60000 bytes, never a split record.
struct MemoryChunk {
  std::unique_ptr<std::uint8_t[]> data;
  std::uint16_t size = 0;
  std::unique_ptr<MemoryChunk> next;
};

inline constexpr std::uint16_t kChunkLimit = 60000;
inline constexpr std::uint8_t kLineFeed = 0x0A;
inline constexpr std::uint8_t kEndOfFileMark = 0x1A;

// A whole file held in memory as a chain of chunks, read by record number or by
// text line without touching the disk again.
class MemoryFile {
 public:
  MemoryFile() = default;
  virtual ~MemoryFile() { Close(); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // Loads the whole file; false when it cannot be opened or does not fit in memory.
  // The object must hold no file. An allocation that fails after the memory test
  // ends the program with the run-time error for exhausted memory.
  bool Open(screen::TextConsole& console, std::string_view fileName, std::uint16_t recordSize);
  // Releases every chunk; the object then holds no file.
  void Close();
  // Copies record n into destination (recordSize bytes). A record beyond the data
  // leaves the destination as it was.
  void ReadRecord(std::uint16_t n, std::span<std::uint8_t> destination) const;
  void Seek(std::int32_t position) { position_ = position; }
  // Delivers the line that begins at the position and moves past it.
  void ReadLine(TextLine& destination);
  bool AtEnd() const { return position_ >= recordCount_; }

  const MemoryChunk* FirstChunk() const { return firstChunk_.get(); }
  std::uint16_t RecordSize() const { return recordSize_; }
  std::int32_t RecordCount() const { return recordCount_; }
  std::int32_t Position() const { return position_; }

 private:
  std::unique_ptr<MemoryChunk> firstChunk_;
  std::uint16_t recordSize_ = 1;
  std::int32_t recordCount_ = 0;
  std::int32_t position_ = 0;
};

// Opens baseName + extension into file, or writes "Unable to open " with the name
// at column 20, row 7 and ends the program with exit code 0.
void OpenDocumentOrStop(screen::TextConsole& console, std::string_view baseName, MemoryFile& file,
                        std::string_view extension, std::uint16_t recordSize);

}  // namespace tessary::document
