// What the end-to-end tests of the terminal machine share: the probe program (a
// small program on the terminal machine) started in a real terminal, and the checks
// that the terminal was given back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pty_terminal.h"
#include "terminal_checks.h"

namespace tessary::e2e {

inline constexpr const char* kProbe = TERMINAL_PROBE;

inline std::vector<std::string> ProbeCommand(std::vector<std::string> child = {}) {
  std::vector<std::string> argv = {kProbe};
  argv.insert(argv.end(), child.begin(), child.end());
  return argv;
}

// The probe's screen, readable again on the normal screen after it ended.
inline void ExpectScreenPrinted(const PtyTerminal& terminal) {
  EXPECT_EQ(terminal.Row(1), "Probe ready") << terminal.ScreenText();
  EXPECT_EQ(terminal.Text(20, 7, 26), "Unable to open missing.tsy") << terminal.ScreenText();
}

class ProbeFixture : public testing::Test {
 protected:
  void Start(PtyOptions options = {}, std::vector<std::string> child = {}) {
    terminal_ = std::make_unique<PtyTerminal>(ProbeCommand(std::move(child)), std::move(options));
    ASSERT_TRUE(terminal_->WaitForText("keys 0")) << terminal_->ScreenText();
  }
  // Types and waits until the probe has counted one more keystroke.
  void Key(std::string_view bytes) {
    const std::string next = "keys " + std::to_string(++keys_);
    terminal_->Type(bytes);
    ASSERT_TRUE(terminal_->WaitForText(next)) << terminal_->ScreenText();
  }
  void Quit() {
    terminal_->Type("q");
    const std::optional<ExitStatus> status = terminal_->WaitExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
  }
  PtyTerminal& T() { return *terminal_; }

  std::unique_ptr<PtyTerminal> terminal_;
  int keys_ = 0;
};

}  // namespace tessary::e2e
