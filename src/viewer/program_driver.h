#pragma once

#include <optional>
#include <string>

#include "platform/machine.h"
#include "viewer/navigation/link_selection.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer {

// The viewer from start to end: settings, loading the document and its index,
// the framed screen, the page loop and the way out, with the closing notice unless
// the user quit at once. Ends through Machine::Exit with code 0 on every path of
// the viewer itself, a document choice left without choosing included. A start
// page, when named, is shown first; a name that no page has shows the home page
// and says so on the key summary row. Changes to the document file are shown as
// they are saved unless `watch` is false (or, when it is none, the environment
// says TESSARY_WATCH=0).
[[noreturn]] void RunViewer(platform::Machine& machine, std::string commandTail,
                            std::string startPage = {}, std::optional<bool> watch = std::nullopt);

// The parts of the run, for the tests that drive one of them. RunPageLoop says how
// the user asked to end (EndViewer or QuitNow); ShutDownViewer shows the closing
// notice only after EndViewer.
void StartViewer(ViewerState& state);
PageLoopStep RunPageLoop(ViewerState& state);
void ShutDownViewer(ViewerState& state, PageLoopStep how = PageLoopStep::EndViewer);

}  // namespace tessary::viewer
