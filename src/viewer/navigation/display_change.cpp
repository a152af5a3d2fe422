/*
 * Rebuilds what depends on the screen's height; the geometry comes from
 * LayoutForRows(state.ScreenRows), so the display is switched before the frame, mouse and history
 * are redone.
 */
#include "viewer/navigation/display_change.h"

#include "viewer/render/screen_layout.h"
#include "viewer/render/screen_reader.h"
#include "viewer/render/viewer_screen.h"
#include "viewer/startup/settings.h"

namespace tessary::viewer {

namespace {

constexpr std::uint8_t kFullBlock = 0xDB;

}  // namespace

void StartMousePointer(ViewerState& state) {
  // The colour goes in the high byte, the character in the low: border 7 gives 0x07DB.
  state.mouse.MouseStart(1, 1, 78,
                         static_cast<std::uint16_t>(LayoutForRows(state.ScreenRows).windowBottom),
                         0, 0, static_cast<std::uint16_t>(state.Colours.border * 256 + kFullBlock));
}

ScreenHistory ScreenStartsBefore(const ViewerState& state, std::int32_t firstScreen,
                                 std::int32_t shown) {
  const ScreenLayout layout = LayoutForRows(state.ScreenRows);
  ScreenHistory history;
  std::int32_t offset = firstScreen;
  // With 500 bytes a screen, going from 0 to 1200 pushes 0, 500 and 1000.
  while (offset < shown) {
    history.Push(offset);
    const ScreenExtent extent =
        MeasureScreen(state.DocumentFile, layout, offset, state.documentEncoding);
    // Without progress the walk would never end.
    if (extent.bytesShown <= 0) break;
    offset = OffsetPlus(offset, extent.bytesShown);
  }
  return history;
}

void FollowDisplayChange(ViewerState& state, const document::PageRecord& page,
                         std::uint16_t startupMode) {
  // Read before History is replaced; with no history, the shown screen is the page's first.
  const std::int32_t firstScreen =
      state.History.Empty() ? page.textOffset : state.History.offsets[0];
  SwitchToDisplay(state, startupMode);
  DrawViewerScreen(state);
  StartMousePointer(state);
  state.History = ScreenStartsBefore(state, firstScreen, page.textOffset);
}

}  // namespace tessary::viewer
