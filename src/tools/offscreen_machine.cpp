#include "tools/offscreen_machine.h"

#include <limits>

namespace tessary::tools {

namespace {

// A VGA whose 8x8 font gives the rows asked for (43 stands for an EGA), or whose
// text modes have them (24 stands for a 24-row terminal).
platform::VideoBiosAnswers AnswersFor(int rows) {
  platform::VideoBiosAnswers answers;
  answers.rowsWith8x8Font = rows > 25 ? rows : 50;
  answers.textModeRows = rows < 25 ? rows : 25;
  return answers;
}

}  // namespace

OffscreenMachine::OffscreenMachine(const ToolContext& context, int rows)
    : video_(AnswersFor(rows), 3, rows > 25),
      mouse_(video_.Rows()),
      files_(context.baseDirectory),
      environment_(context.environment) {
  files_.RememberListings(context.listings);
}

std::optional<std::string> OffscreenMachine::Environment(std::string_view name) {
  if (!environment_) return std::nullopt;
  return environment_(name);
}

int OffscreenMachine::Execute(const std::string& /*program*/,
                              const std::vector<std::string>& /*arguments*/,
                              const ProgramScreen& /*screen*/) {
  return -1;  // the tools only look programs up
}

std::size_t OffscreenMachine::LargestFreeBlock() {
  // The memory test of the loader compares with this; the host's allocator answers
  // for itself when a block cannot be had.
  return std::numeric_limits<std::size_t>::max();
}

}  // namespace tessary::tools
