// Reading a line costs the bytes of that line, not a scan to the end of its chunk:
// else a document of many short lines (end-of-file marks, say) without a line
// feed takes time in the square of its chunk's size. Shown by making the bytes
// after the line unreadable: a scan that looks past it faults.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "document/memory_file.h"
#include "platform/emulated/emulated_machine.h"
#include "screen/text_console.h"

namespace tessary::robustness {
namespace {

using document::MemoryFile;

// One data block whose pages from `readable` bytes on can be made unreadable.
class GuardedBlock {
 public:
  std::uint8_t* Allocate(std::size_t bytes) {
    size_ = bytes;
    block_ = new std::uint8_t[bytes];
    return block_;
  }
  // Every whole page of the block from byte `from` on.
  void Protect(std::size_t from) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(block_ + from);
    const auto end = reinterpret_cast<std::uintptr_t>(block_ + size_);
    start_ = (begin + page - 1) / page * page;
    length_ = (end / page * page > start_) ? end / page * page - start_ : 0;
    ASSERT_GT(length_, 0u);
    ASSERT_EQ(::mprotect(reinterpret_cast<void*>(start_), length_, PROT_NONE), 0);
  }
  void Unprotect() {
    if (length_ != 0) ::mprotect(reinterpret_cast<void*>(start_), length_, PROT_READ | PROT_WRITE);
    length_ = 0;
  }

 private:
  std::uint8_t* block_ = nullptr;
  std::size_t size_ = 0;
  std::uintptr_t start_ = 0;
  std::size_t length_ = 0;
};

TEST(LineScanTest, ReadingALineLooksOnlyAtItsOwnBytesAndLittleMore) {
  // Lines ended by an end-of-file mark, then a long run with no line feed.
  const std::string document =
      "ab\x1a"
      "c\x1a" +
      std::string(59995, 'x');
  ASSERT_EQ(document.size(), document::kChunkLimit);
  platform::EmulatedMachine machine;
  screen::TextConsole console(machine);
  GuardedBlock guarded;
  MemoryFile file;
  file.SetBlockAllocator([&](std::size_t bytes) { return guarded.Allocate(bytes); });
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(document.data());
  ASSERT_TRUE(file.Load(console.Machine(), {bytes, document.size()}, 1));
  ASSERT_EQ(file.ChunkCount(), 1u);

  guarded.Protect(4096);
  TextLine first;
  TextLine second;
  document::LineCursor cursor(file);
  cursor.ReadLine(first);
  cursor.ReadLine(second);
  guarded.Unprotect();
  EXPECT_EQ(first.View(), "ab");
  EXPECT_EQ(second.View(), "c");
  EXPECT_EQ(cursor.Position(), 5);
}

}  // namespace
}  // namespace tessary::robustness
