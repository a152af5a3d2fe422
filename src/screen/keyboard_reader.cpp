/*
 * Waits for keystrokes and folds each into one signed byte that a key loop can switch on.
 */
#include "screen/keyboard_reader.h"

namespace tessary::screen {

KeyCode KeyCodeOf(platform::Keystroke key) {
  // Scan 48h with character 0 gives C8h, which is -56 signed: keys::Up.
  const std::uint8_t byte =
      key.character != 0 ? key.character : static_cast<std::uint8_t>(key.scan + 0x80);
  return static_cast<KeyCode>(byte);
}

KeyCode ReadKeyCode(platform::Machine& machine) {
  return KeyCodeOf(ReadKeystroke(machine));
}

platform::Keystroke ReadKeystroke(platform::Machine& machine) {
  platform::KeyboardBuffer& keyboard = machine.Keyboard();
  do {
    machine.Idle();
  } while (keyboard.Empty());
  return keyboard.Take();
}

}  // namespace tessary::screen
