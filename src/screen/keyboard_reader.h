#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace tessary::screen {

// One keystroke as a signed byte: the character code when it is not 0, otherwise
// the scan code plus 80h (modulo 256).
using KeyCode = std::int8_t;

// The key codes the viewer's key loops test.
namespace keys {
inline constexpr KeyCode Enter = 13;
inline constexpr KeyCode Esc = 27;
inline constexpr KeyCode F1 = -69;
inline constexpr KeyCode F10 = -60;
inline constexpr KeyCode Up = -56;
inline constexpr KeyCode PgUp = -55;
inline constexpr KeyCode Left = -53;
inline constexpr KeyCode Right = -51;
inline constexpr KeyCode Down = -48;
inline constexpr KeyCode PgDn = -47;
}  // namespace keys

// Esc, and the q and Q that leave every terminal program: each leaves a screen that
// Esc leaves, as Esc does.
constexpr bool IsLeaveKey(KeyCode key) {
  return key == keys::Esc || key == 'q' || key == 'Q';
}

// The KeyCode of a BIOS keystroke.
KeyCode KeyCodeOf(platform::Keystroke key);

// Waits for one keystroke, signalling idle before every look at the buffer, and
// removes it from the keyboard buffer.
KeyCode ReadKeyCode(platform::Machine& machine);
// The same, the whole keystroke (for a prompt that takes the character typed).
platform::Keystroke ReadKeystroke(platform::Machine& machine);

}  // namespace tessary::screen
