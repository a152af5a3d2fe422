#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/emulated/emulated_machine.h"
#include "viewer/program_driver.h"

namespace tessary::viewer::testing {

// Runs the whole viewer on the machine; the exit it ended with. The viewer never
// returns: it ends by an exit, or when its scripted input runs out.
inline platform::ProgramExit RunViewerToExit(platform::EmulatedMachine& machine,
                                             const std::string& tail) {
  try {
    RunViewer(machine, tail);
  } catch (const platform::ProgramExit& exit) {
    return exit;
  }
  ADD_FAILURE() << "the viewer returned";
  return {};
}

}  // namespace tessary::viewer::testing
