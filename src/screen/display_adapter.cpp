#include "screen/display_adapter.h"

namespace tessary::screen {

namespace {

constexpr std::uint8_t kDisplayCombinationSupported = 0x1A;  // AL after function 1Ah
constexpr std::uint16_t kEgaInformationRequest = 0x0010;     // BX for function 12h
constexpr std::uint8_t kCursorHidden = 0x20;                 // bit 5 of the start line

// The active display code of function 1Ah. Combinations the table does not list
// (03h, 06h PGA, 09h, 0Dh to FFh) count as a CGA.
DisplayAdapter FromDisplayCombination(std::uint8_t code) {
  switch (code) {
    case 0x00:
      return NoDisplay;
    case 0x01:
      return MDA;
    case 0x02:
      return CGA;
    case 0x04:
      return EGAColour;
    case 0x05:
      return EGAMono;
    case 0x07:
      return VGAMono;
    case 0x08:
      return VGAColour;
    case 0x0A:
    case 0x0C:
      return MCGAColour;
    case 0x0B:
      return MCGAMono;
    default:
      return CGA;
  }
}

// Bits 4 and 5 of the equipment word: the initial video mode.
DisplayAdapter FromEquipmentWord(std::uint16_t equipment) {
  switch ((equipment >> 4) & 0x03) {
    case 1:  // 40x25 colour
    case 2:  // 80x25 colour
      return CGA;
    case 3:  // 80x25 monochrome
      return MDA;
    default:
      return NoDisplay;
  }
}

}  // namespace

DisplayAdapter DetectDisplayAdapter(platform::Machine& machine) {
  const platform::VideoState& video = machine.Video();

  std::uint8_t al = 0x00;  // AL = 00h: read the display combination code
  std::uint8_t bl = 0x00;
  video.ReadDisplayCombination(al, bl);
  if (al == kDisplayCombinationSupported) return FromDisplayCombination(bl);

  // A BIOS without an EGA leaves BX as it was.
  std::uint16_t bx = kEgaInformationRequest;
  video.ReadEgaInformation(bx);
  if (bx == kEgaInformationRequest) return FromEquipmentWord(video.EquipmentWord());

  const std::uint8_t bh = static_cast<std::uint8_t>(bx >> 8);
  return bh == 0 ? EGAColour : EGAMono;
}

void SetBorderColour(platform::Machine& machine, std::uint8_t colour) {
  machine.Video().SetBorderColour(colour);
}

void HideCursor(platform::Machine& machine) {
  platform::VideoState& video = machine.Video();
  platform::CursorShape shape = video.ReadCursorShape();
  shape.start = static_cast<std::uint8_t>(shape.start | kCursorHidden);
  video.SetCursorShape(shape);
}

void RestoreCursor(platform::Machine& machine) {
  platform::VideoState& video = machine.Video();
  platform::CursorShape shape = video.ReadCursorShape();
  shape.start = static_cast<std::uint8_t>(shape.start & 0x0F);
  video.SetCursorShape(shape);
}

}  // namespace tessary::screen
