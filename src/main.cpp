// tessary: a full-screen viewer for hypertext documents.
#include <string>
#include <vector>

#include "platform/terminal/terminal_machine.h"
#include "viewer/command_tail.h"
#include "viewer/program_driver.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  tessary::platform::TerminalMachine machine;
  tessary::viewer::RunViewer(machine, tessary::viewer::CommandTailFrom(arguments));
}
