#pragma once

#include "viewer/state/link_table.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer {

// Runs the program a program link names, or with shellOnly the command interpreter
// (link is then not read); afterwards both files are loaded again (a document from
// standard input stays as it was) and the viewer screen and the current page are
// drawn afresh.
void RunProgram(ViewerState& state, const LinkRecord* link, bool shellOnly);

}  // namespace tessary::viewer
