#pragma once

#include <string>

#include "platform/machine.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer {

// The viewer from start to end: settings, loading the document and its index,
// the framed screen, the page loop and the way out with the closing notice.
// Ends through Machine::Exit with code 0 on every path of the viewer itself.
[[noreturn]] void RunViewer(platform::Machine& machine, std::string commandTail);

// The parts of the run, for the tests that drive one of them.
void StartViewer(ViewerState& state);
void RunPageLoop(ViewerState& state);
void ShutDownViewer(ViewerState& state);

}  // namespace tessary::viewer
