// Checks that a program gave the terminal back as it found it, shared by the probe's
// and the viewer's end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pty_terminal.h"

namespace tessary::e2e {

// The last setting of a private mode ("?1006") in the output: 'h', 'l' or 0.
inline char LastModeSetting(const std::string& output, const std::string& mode) {
  const std::string set = "\x1b[" + mode;
  std::size_t at = output.rfind(set);
  while (at != std::string::npos) {
    const std::size_t end = at + set.size();
    if (end < output.size() && (output[end] == 'h' || output[end] == 'l')) return output[end];
    at = at == 0 ? std::string::npos : output.rfind(set, at - 1);
  }
  return 0;
}

// The normal screen, the cursor shown, no mouse reporting (nor its SGR form) and the
// modes from before the start.
inline void ExpectRestored(const PtyTerminal& terminal) {
  EXPECT_FALSE(terminal.AlternateScreen());
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_EQ(terminal.MouseMode(), 0);
  EXPECT_NE(LastModeSetting(terminal.Output(), "?1006"), 'h');
  EXPECT_TRUE(PtyTerminal::SameModes(terminal.Modes(), terminal.InitialModes()))
      << "the terminal's modes differ from those before the start";
}

}  // namespace tessary::e2e
