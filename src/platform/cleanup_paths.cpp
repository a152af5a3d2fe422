#include "platform/cleanup_paths.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace tessary::platform {

namespace {

constexpr std::size_t kSlots = 8;
constexpr std::size_t kLongestPath = 4095;

// A slot's name is only read while the slot is Armed; it is written while the
// slot is Filling, which a handler that interrupts the writing skips.
enum SlotState : int { Free, Filling, Armed };

struct Slot {
  std::atomic<int> state{Free};
  std::array<char, kLongestPath + 1> path{};
};

std::array<Slot, kSlots> slots;

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slot states");

}  // namespace

bool RegisterCleanupPath(const char* path) {
  if (path == nullptr) return false;
  const std::size_t length = std::strlen(path);
  if (length == 0 || length > kLongestPath) return false;
  for (Slot& slot : slots) {
    int expected = Free;
    if (!slot.state.compare_exchange_strong(expected, Filling)) continue;
    std::memcpy(slot.path.data(), path, length + 1);
    slot.state.store(Armed);
    return true;
  }
  return false;
}

void ClearCleanupPath(const char* path) {
  if (path == nullptr) return;
  for (Slot& slot : slots) {
    if (slot.state.load() == Armed && std::strcmp(slot.path.data(), path) == 0) {
      slot.state.store(Free);
      return;
    }
  }
}

void RemoveCleanupPaths() noexcept {
  for (Slot& slot : slots) {
    int expected = Armed;
    if (!slot.state.compare_exchange_strong(expected, Filling)) continue;
    ::unlink(slot.path.data());
    slot.state.store(Free);
  }
}

}  // namespace tessary::platform
