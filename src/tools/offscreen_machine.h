#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory_listings.h"
#include "platform/machine.h"

namespace tessary::tools {

// Where the author tools run: the directory relative names are taken from (empty
// for the process's current directory) and the environment they read (PATH,
// COMSPEC and SHELL for the program search).
struct ToolContext {
  std::string baseDirectory;
  std::function<std::optional<std::string>(std::string_view name)> environment;
  // What the directories the program search looks in hold, read once for the run:
  // the letter-case fallback of each lookup (one for each program link and each
  // directory of PATH) then reads no directory again. Copies share it.
  std::shared_ptr<platform::DirectoryListings> listings =
      std::make_shared<platform::DirectoryListings>();
  // What --check --watch waits on between runs (see tools/check/check_watch.h);
  // none: the kernel's file notifications and Ctrl-C.
  std::function<bool(const std::vector<std::string>& files, std::ostream& err)> changeWait{};
};

// A PC whose screen exists only in memory, for the tools that lay pages out as the
// viewer does without a terminal: a colour VGA in 80 columns and 25, 43 or 50 rows.
// It never waits for input and starts no program; an Exit (a run-time error of the
// units it drives) throws platform::ProgramExit.
class OffscreenMachine : public platform::Machine {
 public:
  OffscreenMachine(const ToolContext& context, int rows);

  platform::VideoState& Video() override { return video_; }
  platform::KeyboardBuffer& Keyboard() override { return keyboard_; }
  platform::MouseDriver& Mouse() override { return mouse_; }
  // Nothing is ever typed here: a wait would never end, so it ends the run.
  void WaitForInput() override { throw platform::ProgramExit{0, true, {}}; }
  void Bell() override {}
  std::optional<std::string> Environment(std::string_view name) override;
  using Machine::Execute;
  int Execute(const std::string& program, const std::vector<std::string>& arguments,
              const ProgramScreen& screen) override;
  std::size_t LargestFreeBlock() override;
  [[noreturn]] void ExitWithReport(int code, const std::string& report) override {
    throw platform::ProgramExit{code, false, report};
  }

 private:
  platform::DosFiles& FileServices() override { return files_; }

  platform::VideoState video_;
  platform::KeyboardBuffer keyboard_;
  platform::MouseDriver mouse_;
  platform::DosFiles files_;
  std::function<std::optional<std::string>(std::string_view)> environment_;
};

}  // namespace tessary::tools
