/*
 * Starts the watch on the document file and answers each change with a reload. A failed reload
 * reports on the key row at once; a successful one leaves its message pending for the redraw its
 * caller makes.
 */
#include "viewer/reload/document_change.h"

#include <string>

#include "viewer/reload/document_reload.h"
#include "viewer/reload/reload_position.h"
#include "viewer/search/search_prompt.h"

namespace tessary::viewer {

void StartFollowingChanges(ViewerState& state) {
  if (state.documentFromInput) return;
  // An explicit watchRequested wins over the environment; an unset variable counts as "1", so only
  // exactly "0" turns following off.
  const bool follow =
      state.watchRequested.value_or(state.machine.Environment(kWatchVariable).value_or("1") != "0");
  if (!follow) return;
  platform::DosFiles& files = state.machine.Files();
  if (!state.machine.WatchDocument(files.Resolve(DocumentFileOf(state)))) {
    state.pendingKeyRowMessage = kNotFollowedNotice;
  }
}

bool FollowDocumentChange(ViewerState& state, document::PageRecord& page, std::int16_t selection) {
  const DocumentReload reload = ReloadDocument(state);
  switch (reload.result) {
    case DocumentReload::Result::Unchanged:
      return false;
    case DocumentReload::Result::Unavailable:
      // While this is set, ReloadDocument loads the file even when its times match the text held,
      // instead of answering Unchanged.
      state.keptTextShown = true;
      ShowKeyRowMessage(state, "Cannot read " + reload.fileName + " (" + reload.reason + ")" +
                                   std::string(kKeptTextNotice));
      return false;
    case DocumentReload::Result::Reloaded:
      break;
  }
  // The notice of a page that is gone takes precedence over both index notices.
  std::string message = FindShownPlaceAgain(state, page, selection);
  if (message.empty() && reload.indexInMemory) message = kReloadedInMemoryNotice;
  if (message.empty() && reload.indexBuilt) message = kReloadedNotice;
  state.pendingKeyRowMessage = message;
  return true;
}

}  // namespace tessary::viewer
