#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "platform/pc_keys.h"

namespace tessary::screen {

// One keystroke as a signed byte: the character code when it is not 0, otherwise
// the scan code plus 80h (modulo 256).
using KeyCode = std::int8_t;

// The KeyCode of a keystroke of this character and scan code.
constexpr KeyCode KeyCodeOf(std::uint8_t character, std::uint8_t scan) {
  return static_cast<KeyCode>(character != 0 ? character : static_cast<std::uint8_t>(scan + 0x80));
}
constexpr KeyCode KeyCodeOf(platform::PcKey key) {
  return KeyCodeOf(key.character, key.scan);
}
// The KeyCode of a BIOS keystroke.
constexpr KeyCode KeyCodeOf(platform::Keystroke key) {
  return KeyCodeOf(key.character, key.scan);
}

// The key codes the viewer's key loops test, those of the keys in platform::pc_keys.
namespace keys {
inline constexpr KeyCode Backspace = KeyCodeOf(platform::pc_keys::Backspace);      // 08h
inline constexpr KeyCode Tab = KeyCodeOf(platform::pc_keys::Tab);                  // 09h
inline constexpr KeyCode Enter = KeyCodeOf(platform::pc_keys::Enter);              // 0Dh
inline constexpr KeyCode Esc = KeyCodeOf(platform::pc_keys::Esc);                  // 1Bh
inline constexpr KeyCode Search = KeyCodeOf(platform::pc_keys::Slash);             // "/"
inline constexpr KeyCode SearchBack = KeyCodeOf(platform::pc_keys::Question);      // "?"
inline constexpr KeyCode SearchAgain = KeyCodeOf(platform::pc_keys::LetterN);      // "n"
inline constexpr KeyCode SearchOtherWay = KeyCodeOf(platform::pc_keys::CapitalN);  // "N"
inline constexpr KeyCode Space = KeyCodeOf(platform::pc_keys::Space);              // " "
inline constexpr KeyCode LetterB = KeyCodeOf(platform::pc_keys::LetterB);          // "b"
inline constexpr KeyCode LetterF = KeyCodeOf(platform::pc_keys::LetterF);          // "f"
inline constexpr KeyCode GoToPage = KeyCodeOf(platform::pc_keys::LetterG);         // "g"
inline constexpr KeyCode LetterQ = KeyCodeOf(platform::pc_keys::LetterQ);          // "q"
inline constexpr KeyCode CapitalQ = KeyCodeOf(platform::pc_keys::CapitalQ);        // "Q"
inline constexpr KeyCode F1 = KeyCodeOf(platform::pc_keys::F1);                    // -69
inline constexpr KeyCode F10 = KeyCodeOf(platform::pc_keys::F10);                  // -60
inline constexpr KeyCode Home = KeyCodeOf(platform::pc_keys::Home);                // -57
inline constexpr KeyCode Up = KeyCodeOf(platform::pc_keys::Up);                    // -56
inline constexpr KeyCode PgUp = KeyCodeOf(platform::pc_keys::PgUp);                // -55
inline constexpr KeyCode Left = KeyCodeOf(platform::pc_keys::Left);                // -53
inline constexpr KeyCode Right = KeyCodeOf(platform::pc_keys::Right);              // -51
inline constexpr KeyCode End = KeyCodeOf(platform::pc_keys::End);                  // -49
inline constexpr KeyCode Down = KeyCodeOf(platform::pc_keys::Down);                // -48
inline constexpr KeyCode PgDn = KeyCodeOf(platform::pc_keys::PgDn);                // -47
}  // namespace keys

// The q and Q that end every terminal program at once, without a closing word.
constexpr bool IsQuitKey(KeyCode key) {
  return key == keys::LetterQ || key == keys::CapitalQ;
}

// Esc, and the quit keys: each leaves a screen that Esc leaves.
constexpr bool IsLeaveKey(KeyCode key) {
  return key == keys::Esc || IsQuitKey(key);
}

// Waits for one keystroke, signalling idle before every look at the buffer, and
// removes it from the keyboard buffer.
KeyCode ReadKeyCode(platform::Machine& machine);
// The same, the whole keystroke (for a prompt that takes the character typed).
platform::Keystroke ReadKeystroke(platform::Machine& machine);

}  // namespace tessary::screen
