#include "screen/keyboard_reader.h"

#include <gtest/gtest.h>

#include "platform/emulated/emulated_machine.h"

namespace tessary::screen {
namespace {

using platform::Keystroke;

TEST(KeyCodeTest, MapsCharactersAndExtendedKeys) {
  const struct {
    Keystroke key;
    KeyCode expected;
  } cases[] = {
      {{0x0D, 0x1C}, keys::Enter},
      {{0x1B, 0x01}, keys::Esc},
      {{0x08, 0x0E}, keys::Backspace},
      {{'/', 0x35}, keys::Search},
      {{'n', 0x31}, keys::SearchAgain},
      {{0, 0x3B}, keys::F1},
      {{0, 0x44}, keys::F10},
      {{0, 0x48}, keys::Up},
      {{0, 0x49}, keys::PgUp},
      {{0, 0x4B}, keys::Left},
      {{0, 0x4D}, keys::Right},
      {{0, 0x50}, keys::Down},
      {{0, 0x51}, keys::PgDn},
      {{'a', 0x1E}, 'a'},
      // A typed BBh reads as F1: codes 80h-FFh are negative like extended keys.
      {{0xBB, 0}, keys::F1},
      // The entry Ctrl-Break leaves matches no key of the table.
      {{0, 0}, static_cast<KeyCode>(-128)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyCodeOf(c.key), c.expected)
        << "character " << int{c.key.character} << " scan " << int{c.key.scan};
  }
}

// Esc and q leave; only q and Q quit at once.
TEST(KeyCodeTest, EscAndTheLetterQLeaveAndNoOtherKeyDoes) {
  const struct {
    Keystroke key;
    bool leaves;
    bool quits;
  } cases[] = {
      {{0x1B, 0x01}, true, false},  {{'q', 0x10}, true, true},
      {{'Q', 0x10}, true, true},    {{'w', 0x11}, false, false},
      {{0x0D, 0x1C}, false, false}, {{0, 0x10}, false, false},  // Alt-Q
      {{'n', 0x31}, false, false},  {{0, 0x3B}, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsLeaveKey(KeyCodeOf(c.key)), c.leaves)
        << "character " << int{c.key.character} << " scan " << int{c.key.scan};
    EXPECT_EQ(IsQuitKey(KeyCodeOf(c.key)), c.quits)
        << "character " << int{c.key.character} << " scan " << int{c.key.scan};
  }
}

TEST(ReadKeyCodeTest, SignalsIdleBeforeEveryLookAndTakesTheOldestKey) {
  platform::EmulatedMachine machine;
  machine.Type('x', 0x2D);
  machine.PressExtended(0x50);
  EXPECT_EQ(ReadKeyCode(machine), 'x');
  EXPECT_EQ(machine.Waits(), 1);  // the idle call delivered the key
  // One idle call looks again after the key taken, the next delivers Down.
  EXPECT_EQ(ReadKeyCode(machine), keys::Down);
  EXPECT_EQ(machine.Waits(), 3);
  EXPECT_TRUE(machine.Keyboard().Empty());
  // A key already waiting still gets its idle call first.
  machine.Keyboard().Push(Keystroke{'y', 0x15});
  EXPECT_EQ(ReadKeyCode(machine), 'y');
  EXPECT_EQ(machine.Waits(), 4);
}

TEST(ReadKeyCodeTest, EnhancedOnlyKeysNeverReachTheProgram) {
  platform::EmulatedMachine machine;
  machine.Queue(platform::ScriptedKey{Keystroke{0, 0x85, true}});  // F11
  machine.Type('q');
  EXPECT_EQ(ReadKeyCode(machine), 'q');
}

TEST(ReadKeyCodeTest, EndsTheRunWhenTheScriptIsUsedUp) {
  platform::EmulatedMachine machine;
  try {
    ReadKeyCode(machine);
    FAIL() << "a wait without input returned";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_TRUE(exit.inputExhausted);
  }
}

}  // namespace
}  // namespace tessary::screen
