#include "platform/file_mapping.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <utility>

namespace tessary::platform {

namespace {

// The mappings held, for the SIGBUS handler: it reads them without a lock, so each
// entry's size is set last and cleared first.
struct Range {
  std::atomic<std::uint8_t*> begin{nullptr};
  std::atomic<std::size_t> size{0};
};
constexpr std::size_t kMostMappings = 16;  // a document and its index, and spares
std::array<Range, kMostMappings> ranges;
std::mutex slots;  // taking and giving back entries
std::array<bool, kMostMappings> taken{};
struct sigaction previousBusAction {};
std::once_flag handlerInstalled;

// A page lost to a shortened file: zero pages over it and the rest of its mapping,
// and the access is made again. Any other SIGBUS goes to the action before ours.
void OnBusError(int signal, siginfo_t* info, void* context) {
  // Only a fault has an address; a SIGBUS sent by kill does not.
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (std::size_t n = 0; info->si_code > 0 && n < kMostMappings; ++n) {
    const std::size_t size = ranges[n].size.load(std::memory_order_acquire);
    std::uint8_t* const begin = ranges[n].begin.load(std::memory_order_relaxed);
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    if (size == 0 || address < start || address - start >= size) continue;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // The mapping starts on a page, so the lost page starts a whole number of pages in.
    const std::size_t from = (address - start) / page * page;
    if (::mmap(begin + from, size - from, PROT_READ | PROT_WRITE,
               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      return;
    }
  }
  if ((previousBusAction.sa_flags & SA_SIGINFO) != 0) {
    previousBusAction.sa_sigaction(signal, info, context);
  } else if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
    previousBusAction.sa_handler(signal);
  } else {
    // The default action: the access is made again and ends the process.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal, &fallback, nullptr);
  }
}

void InstallHandler() {
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &previousBusAction);
}

}  // namespace

FileMapping::FileMapping(FileMapping&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      slot_(std::exchange(other.slot_, -1)) {}

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    slot_ = std::exchange(other.slot_, -1);
  }
  return *this;
}

bool FileMapping::Map(int fd, std::size_t bytes) {
  Release();
  if (bytes == 0) return false;
  std::call_once(handlerInstalled, InstallHandler);
  int slot = -1;
  {
    const std::lock_guard<std::mutex> lock(slots);
    for (std::size_t n = 0; n < kMostMappings && slot < 0; ++n) {
      if (!taken[n]) {
        taken[n] = true;
        slot = static_cast<int>(n);
      }
    }
  }
  if (slot < 0) return false;
  // Nothing is read in here: a page is mapped from the file cache when first read
  // (with its neighbours), and copied only when written.
  void* area = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
  if (area == MAP_FAILED) {
    const std::lock_guard<std::mutex> lock(slots);
    taken[static_cast<std::size_t>(slot)] = false;
    return false;
  }
  data_ = static_cast<std::uint8_t*>(area);
  size_ = bytes;
  slot_ = slot;
  Range& range = ranges[static_cast<std::size_t>(slot)];
  range.begin.store(data_, std::memory_order_relaxed);
  range.size.store(bytes, std::memory_order_release);
  return true;
}

void FileMapping::ForgetPages(std::size_t from, std::size_t to) const {
  if (data_ == nullptr) return;
  to = std::min(to, size_);
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t first = (from + page - 1) / page * page;
  // The last page counts when the mapping ends in it: nothing else lies there.
  const std::size_t end = to == size_ ? (to + page - 1) / page * page : to / page * page;
  if (first >= end) return;
  ::madvise(data_ + first, end - first, MADV_DONTNEED);
}

void FileMapping::Release() {
  if (data_ == nullptr) return;
  ranges[static_cast<std::size_t>(slot_)].size.store(0, std::memory_order_release);
  ::munmap(data_, size_);
  {
    const std::lock_guard<std::mutex> lock(slots);
    taken[static_cast<std::size_t>(slot_)] = false;
  }
  data_ = nullptr;
  size_ = 0;
  slot_ = -1;
}

}  // namespace tessary::platform
