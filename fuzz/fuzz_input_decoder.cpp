// The terminal input decoder over arbitrary bytes, arriving in bursts with pauses
// between them (so that sequences are cut where a timeout would cut them). Decoding
// always ends, gives at most one event per byte, names only the driver's three
// buttons, and what it gives can be delivered to the keyboard buffer and the mouse
// driver at any terminal size.
//
// Input: one byte of burst length (0: all in one burst), two bytes of terminal
// size, then the bytes the terminal sends.

#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz_support.h"
#include "platform/keyboard_buffer.h"
#include "platform/mouse_driver.h"
#include "platform/terminal/display/screen_geometry.h"
#include "platform/terminal/input/input_decoder.h"

namespace {

using tessary::fuzz::Require;
using tessary::platform::InputEvent;
using tessary::platform::MouseReport;

// The bytes in bursts of a fixed length; between two bursts one look finds nothing,
// as when the decoder's wait for the rest of a sequence runs out.
class BurstSource : public tessary::platform::ByteSource {
 public:
  BurstSource(std::string_view bytes, std::size_t burst) : bytes_(bytes), burst_(burst) {}

  std::optional<std::uint8_t> Next(int timeoutMs) override {
    Require(timeoutMs >= 0, "the decoder asked to wait for ever");
    if (at_ >= bytes_.size()) return std::nullopt;
    if (burst_ != 0 && inBurst_ == burst_) {
      inBurst_ = 0;
      return std::nullopt;
    }
    ++inBurst_;
    return static_cast<std::uint8_t>(bytes_[at_++]);
  }

  bool Done() const { return at_ >= bytes_.size(); }
  std::size_t Delivered() const { return at_; }

 private:
  std::string_view bytes_;
  std::size_t burst_;
  std::size_t at_ = 0;
  std::size_t inBurst_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessary::fuzz::InputReader input(data, size);
  const std::size_t burst = input.Byte();
  tessary::platform::ScreenGeometry geometry;
  geometry.terminalColumns = 1 + input.Byte() * 2;
  geometry.terminalRows = 1 + input.Byte();
  geometry.screenRows = 25;
  const std::string_view bytes = input.Rest();

  BurstSource source(bytes, burst);
  tessary::platform::InputDecoder decoder;
  std::vector<InputEvent> events;
  // Every call that finds bytes consumes one, and each pause ends one call.
  const std::size_t callLimit = 2 * bytes.size() + 2;
  std::size_t calls = 0;
  while (!source.Done()) {
    decoder.DecodePending(source, events);
    Require(++calls <= callLimit, "decoding does not end");
  }
  // What is left pending (a sequence begun at the very end) is given out now.
  decoder.DecodePending(source, events);
  Require(events.size() <= source.Delivered(), "more events than bytes");

  tessary::platform::KeyboardBuffer keyboard;
  tessary::platform::MouseDriver mouse(25);
  mouse.InstallDriver({0x0010, 0xC800, 0xEA});
  mouse.ShowPointer();
  for (const InputEvent& event : events) {
    if (const auto* key = std::get_if<tessary::platform::Keystroke>(&event)) {
      keyboard.Push(*key);
    } else if (std::holds_alternative<tessary::platform::BreakRequest>(event)) {
      keyboard.PushBreak();
    } else if (const auto* report = std::get_if<MouseReport>(&event)) {
      Require(report->button >= 0 && report->button <= 2, "a button the driver does not have");
      mouse.MoveTo(geometry.DriverX(report->column), geometry.DriverY(report->row));
      if (report->action == MouseReport::Action::Press) mouse.ButtonDown(report->button);
      if (report->action == MouseReport::Action::Release) mouse.ButtonUp(report->button);
      if (report->action == MouseReport::Action::WheelUp) mouse.WheelTurned(-1);
      if (report->action == MouseReport::Action::WheelDown) mouse.WheelTurned(1);
    }
  }
  mouse.TakeWheel();
  while (!keyboard.Empty()) keyboard.Take();
  return 0;
}
