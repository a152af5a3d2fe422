#pragma once

#include "viewer/viewer_state.h"

namespace tessary::viewer {

// The work a large document's load leaves running while the first screen is drawn:
// the scan of the whole document for its encoding, and the page lookup's build,
// which checks every record of a kept index that was taken unchecked. Their results
// are taken at the viewer's waits and before each page is shown.

// A large document left undecided gets the encoding its first screen's bytes and
// its first bytes suggest, the rest to be read by StartBackgroundWork; a small one
// stays undecided (SettleEncoding).
void StartEncodingDecision(ViewerState& state);
// After a load, once its first screen is drawn: the screen goes out first when a
// thread is to start (unless `presentFirst` is false: no screen of the document is
// drawn yet), then the rest of a large document is read for its encoding
// and the page lookup is built (the index's records checked on the way when it was
// taken unchecked). Nothing when nothing is due.
void StartBackgroundWork(ViewerState& state, bool presentFirst = true);
// Ends the work where it is: before the files are closed or loaded again, and
// before the program ends.
void StopBackgroundWork(ViewerState& state);

// What a look at the ended work found.
enum class BackgroundResult {
  None,             // nothing that changes the screen
  EncodingChanged,  // the document reads otherwise: the screen shown is drawn again
  IndexRebuilt,     // the index was damaged and is new: the page is found again
};
// Takes what ended, never waiting for what still runs. A damaged index found is
// rebuilt at once (with its screen, from memory when it cannot be saved).
BackgroundResult TakeBackgroundResults(ViewerState& state);

// Before a page is shown: a record that points outside the document can only come
// from a damaged index, and is never followed: the index is rebuilt and the page
// found again by its name (the home page when it is gone). True when that happened.
bool MendPageOutsideDocument(ViewerState& state);

}  // namespace tessary::viewer
