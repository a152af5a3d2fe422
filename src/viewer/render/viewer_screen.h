#pragma once

#include "viewer/viewer_state.h"

namespace tessary::viewer {

// Paints the fixed parts of the viewer's screen for ScreenRows rows: the solid frame
// with the document's name in its top edge and the program title in its bottom edge,
// the key summary on the last row and the page area in the normal colour. Leaves the
// text window (columns 3 to 78, rows 3 to ScreenRows - 3) active and the cursor
// hidden; sets the screen border only on a CGA.
void DrawViewerScreen(ViewerState& state);

}  // namespace tessary::viewer
