/*
 * Keeps ordinary and enhanced-only keys in one bounded first-in, first-out queue; Take and
 * TakeEnhanced both remove from its front and count what they removed.
 */
#include "platform/keyboard_buffer.h"

namespace tessary::platform {

void KeyboardBuffer::Push(Keystroke key) {
  if (keys_.size() < kCapacity) keys_.push_back(key);
}

void KeyboardBuffer::PushBreak() {
  // The flag is kept apart from the queue, so a break registers even when the buffer is full and
  // Push drops its entry.
  breakPending_ = true;
  Push(Keystroke{0, 0, false});
}

void KeyboardBuffer::DropEnhanced() {
  // Function 00h discards what only the enhanced functions may report.
  while (!keys_.empty() && keys_.front().enhancedOnly) keys_.pop_front();
}

bool KeyboardBuffer::Empty() const {
  for (const Keystroke& key : keys_) {
    if (!key.enhancedOnly) return false;
  }
  return true;
}

Keystroke KeyboardBuffer::Take() {
  DropEnhanced();
  if (keys_.empty()) return Keystroke{};
  const Keystroke key = keys_.front();
  keys_.pop_front();
  ++taken_;
  return key;
}

std::optional<Keystroke> KeyboardBuffer::TakeEnhanced() {
  if (keys_.empty() || !keys_.front().enhancedOnly) return std::nullopt;
  const Keystroke key = keys_.front();
  keys_.pop_front();
  ++taken_;
  return key;
}

}  // namespace tessary::platform
