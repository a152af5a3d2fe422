#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace tessary::screen {

// The display adapter and display the video BIOS reports. Codes 3 to 6 can show 43
// (EGA) or 50 (VGA) rows with the 8x8 font; on code 2 the border colour is set and
// pop-up windows wait for vertical retrace.
enum DisplayAdapter : std::uint8_t {
  NoDisplay = 0,
  MDA = 1,
  CGA = 2,  // also every display combination the BIOS table does not list
  EGAMono = 3,
  EGAColour = 4,
  VGAMono = 5,
  VGAColour = 6,
  MCGAMono = 7,
  MCGAColour = 8,
};

// Probes the video BIOS anew on every call: the display combination (function 1Ah),
// else the EGA information (function 12h, BL = 10h), else the initial video mode of
// the equipment word (interrupt 11h).
DisplayAdapter DetectDisplayAdapter(platform::Machine& machine);

// The border (overscan) colour, 0 to 15: video BIOS function 0Bh with BH = 00h.
void SetBorderColour(platform::Machine& machine, std::uint8_t colour);

// Makes the text cursor invisible by setting bit 5 of its start scan line; its shape
// is otherwise kept. Does not nest: one RestoreCursor shows it again.
void HideCursor(platform::Machine& machine);
// Makes the cursor visible again: the start scan line keeps only its low four bits.
void RestoreCursor(platform::Machine& machine);

}  // namespace tessary::screen
