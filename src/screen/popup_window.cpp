#include "screen/popup_window.h"

#include <new>
#include <span>

#include "screen/display_adapter.h"
#include "screen/run_time_error.h"

namespace tessary::screen {

namespace {

// Where a save buffer could not be had, for the run-time error report.
constexpr std::uint32_t kPlaceSaveBuffer = 0x0003'0001;

constexpr std::uint8_t kRetraceBit = 0x08;

}  // namespace

void PopupWindow::Init(int left, int top, int right, int bottom, std::uint8_t backgroundColour,
                       FrameStyle style, std::uint8_t colour, bool save) {
  Done();
  x1 = static_cast<std::uint8_t>(left - 1);
  y1 = static_cast<std::uint8_t>(top - 1);
  x2 = static_cast<std::uint8_t>(right - 1);
  y2 = static_cast<std::uint8_t>(bottom - 1);
  background = static_cast<std::uint8_t>(backgroundColour & 7);
  frameStyle = style;
  frameColour = colour;
  saveContents = save;
  if (saveContents && Rows() > 0 && RowBytes() > 0) {
    const auto bytes = static_cast<std::size_t>(Rows()) * static_cast<std::size_t>(RowBytes());
    if (console_.Machine().LargestFreeBlock() < bytes) {
      RunTimeError(console_, kErrorHeapExhausted, kPlaceSaveBuffer);
    }
    try {
      savedCells.resize(bytes);
      savedExtras.resize(bytes / 2);
    } catch (const std::bad_alloc&) {
      RunTimeError(console_, kErrorHeapExhausted, kPlaceSaveBuffer);
    }
  }
  adapter = DetectDisplayAdapter(console_.Machine());
}

void PopupWindow::WaitForRetrace() const {
  if (adapter != CGA) return;
  // Bit 3 is set while the beam returns: copying then does not show as snow. A
  // retrace already under way will do, so this waits for the bit, not for its edge.
  const platform::VideoState& video = console_.Machine().Video();
  while ((video.ReadStatusPort() & kRetraceBit) == 0) {
  }
}

void PopupWindow::Show() {
  platform::VideoState& video = console_.Machine().Video();
  if (saveContents && !savedCells.empty()) {
    const auto rowBytes = static_cast<std::size_t>(RowBytes());
    for (int row = 0; row < Rows(); ++row) {
      WaitForRetrace();
      const std::span<std::uint8_t> into(savedCells.data() + row * rowBytes, rowBytes);
      video.ReadBytes(console_.VideoSegment(), ScreenOffset(x1, y1 + row), into);
      video.ReadExtraCharacters(x1, y1 + row, ExtrasOfRow(row));
    }
  }
  // The whole rectangle, frame cells included, becomes black on the background.
  video.BlankRectangle(x1, y1, x2, y2, static_cast<std::uint8_t>(background * 16));
  if (frameStyle >= 1 && frameStyle <= 4) {
    // A sum, not a bitwise or: a frame colour above 15 carries into the background.
    DrawFrame(console_, static_cast<std::uint8_t>(x1 + 1), static_cast<std::uint8_t>(y1 + 1),
              static_cast<std::uint8_t>(x2 + 1), static_cast<std::uint8_t>(y2 + 1), frameStyle,
              static_cast<TextAttribute>(frameColour + 16 * background));
  }
}

void PopupWindow::Hide() {
  if (!saveContents || savedCells.empty()) return;
  platform::VideoState& video = console_.Machine().Video();
  const auto rowBytes = static_cast<std::size_t>(RowBytes());
  for (int row = 0; row < Rows(); ++row) {
    WaitForRetrace();
    const std::span<const std::uint8_t> from(savedCells.data() + row * rowBytes, rowBytes);
    video.WriteBytes(console_.VideoSegment(), ScreenOffset(x1, y1 + row), from);
    // After the bytes, whose writing clears the extra characters.
    video.WriteExtraCharacters(x1, y1 + row, ExtrasOfRow(row));
  }
}

std::span<char32_t> PopupWindow::ExtrasOfRow(int row) {
  const auto columns = static_cast<std::size_t>(Columns());
  return std::span<char32_t>(savedExtras).subspan(static_cast<std::size_t>(row) * columns, columns);
}

void PopupWindow::Done() {
  savedCells.clear();
  savedCells.shrink_to_fit();
  savedExtras.clear();
  savedExtras.shrink_to_fit();
}

}  // namespace tessary::screen
