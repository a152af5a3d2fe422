// Reading a document and building its index is long work between two waits for
// input: the driver's screens must offer the machine a presentation as they go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/emulated/emulated_machine.h"
#include "viewer/program_driver.h"

namespace tessary::viewer {
namespace {

using platform::EmulatedMachine;
using platform::ProgramExit;

// A machine on which all work is slow: whenever the console writes, a presentation
// is due, and the screen as then presented is kept.
class SlowMachine : public EmulatedMachine {
 public:
  void PresentIfDue() override { presented.push_back(ScreenText()); }
  std::vector<std::string> presented;
};

bool Shows(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

TEST(ProgressPresentationTest, ReadingAndEveryCountOfTheIndexBuildArePresentedAsTheyHappen) {
  SlowMachine machine;
  std::string document;
  for (int page = 1; page <= 5; ++page) document += "@Page " + std::to_string(page) + "\r\nx\r\n";
  machine.WriteFile("doc.tsy", document + "\x1a");
  machine.Type(' ');   // the index screen's key
  machine.Type(0x1B);  // Esc on the first page
  machine.Type(' ');   // the closing notice's key
  try {
    RunViewer(machine, "doc");
  } catch (const ProgramExit&) {
  }

  // In order: the reading alone, then the index screen with each count in turn.
  std::size_t at = 0;
  const auto next = [&](const std::string& text, const std::string& absent) {
    for (; at < machine.presented.size(); ++at) {
      const std::string& screen = machine.presented[at];
      if (Shows(screen, text) && (absent.empty() || !Shows(screen, absent))) return true;
    }
    return false;
  };
  ASSERT_TRUE(next("Reading file doc.TSY", "Building index")) << "the read was not shown";
  ASSERT_TRUE(next("Building index for file doc.TSY", "Keys: 1"));
  for (int count = 1; count <= 5; ++count) {
    const std::string shown = "Keys: " + std::to_string(count);
    ASSERT_TRUE(next(shown, count < 5 ? "Keys: " + std::to_string(count + 1) : ""))
        << "count " << count << " was not shown";
  }
}

}  // namespace
}  // namespace tessary::viewer
