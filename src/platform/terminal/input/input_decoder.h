#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "platform/keyboard_buffer.h"
#include "platform/terminal/input/byte_source.h"
#include "platform/terminal/input/key_table.h"

namespace tessary::platform {

// Ctrl-C: the terminal is in raw mode, so it arrives as byte 03h and acts as Ctrl-Break.
struct BreakRequest {
  friend bool operator==(const BreakRequest&, const BreakRequest&) = default;
};

// Ctrl-L: the terminal's screen is to be drawn anew, whatever it shows now.
struct RedrawRequest {
  friend bool operator==(const RedrawRequest&, const RedrawRequest&) = default;
};

// Ctrl-Z: the job is to be suspended, as the terminal would do outside raw mode.
struct SuspendRequest {
  friend bool operator==(const SuspendRequest&, const SuspendRequest&) = default;
};

// A mouse report in terminal cells (1-based), the button in the driver's numbering
// (0 left, 1 right, 2 middle). The wheel turns one step up (away from the user) or
// down per report; its button is 0.
struct MouseReport {
  enum class Action : std::uint8_t { Move, Press, Release, WheelUp, WheelDown };
  Action action = Action::Move;
  int button = 0;
  int column = 1;
  int row = 1;
  friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

using InputEvent =
    std::variant<Keystroke, BreakRequest, RedrawRequest, SuspendRequest, MouseReport>;

// Turns the bytes a terminal sends into BIOS keystrokes and mouse reports: the
// escape sequences of xterm, tmux, screen, rxvt and the Linux console (CSI and SS3
// forms, with modifiers), SGR and X10 mouse reports, UTF-8 text, and a lone Esc
// told apart from the start of a sequence by a short wait. Malformed or unknown
// sequences are dropped; every byte is looked at once, so decoding always ends.
class InputDecoder {
 public:
  // How long an incomplete sequence waits for its next byte. An Esc key is
  // answered after this delay.
  static constexpr int kSequenceTimeoutMs = 30;

  // How much DecodePending takes from the source.
  enum class Extent : std::uint8_t {
    Everything,  // every byte pending
    OneKey,      // up to the end of the first keystroke: the rest stays unread
  };

  // Decodes the bytes pending in the source, appending events. Waits only for the
  // rest of a sequence already begun. Returns whether any byte was consumed.
  bool DecodePending(ByteSource& source, std::vector<InputEvent>& events,
                     Extent extent = Extent::Everything);

 private:
  std::optional<std::uint8_t> Next(int timeoutMs);
  std::optional<std::uint8_t> NextInSequence() { return Next(kSequenceTimeoutMs); }
  // A byte that ended a sequence it did not belong to; it is decoded afresh.
  void PushBack(std::uint8_t byte);
  void Emit(InputEvent event) { events_->push_back(event); }

  void DecodeByte(std::uint8_t byte);
  void DecodeEscape();
  void DecodeCsi();
  void DecodeSs3();
  void DecodeLinuxFunctionKey();
  void DecodeX10Mouse();
  void EmitExtended(ExtendedKey key, KeyModifiers modifiers);
  void DecodeUtf8(std::uint8_t lead);

  // A terminal mouse report: button code as the terminal encodes it (button in
  // bits 0-1, 3 = released, bits 2-4 modifiers, bit 5 motion, bit 6 wheel, bit 7
  // extra buttons) and the cell.
  void MouseCode(int code, int column, int row, bool release);

  ByteSource* source_ = nullptr;
  std::vector<InputEvent>* events_ = nullptr;
  std::array<std::uint8_t, 2> pushedBack_{};
  int pushedCount_ = 0;
  // Esc Esc before a sequence: rxvt's way of sending Alt with a key.
  bool altPrefix_ = false;
  // X10 reports do not say which button was released: the driver buttons held.
  std::array<bool, 3> held_{};
};

}  // namespace tessary::platform
