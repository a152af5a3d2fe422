/*
 * Takes the next keystroke out of the keyboard buffer, idling at least once even when one is
 * already waiting.
 */
#include "screen/keyboard_reader.h"

namespace tessary::screen {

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
