// tessary: a full-screen viewer for hypertext documents.
#include <string>

#include "platform/terminal/terminal_machine.h"
#include "viewer/program_driver.h"

int main(int argc, char** argv) {
  // The command tail is the arguments joined by single blanks, as DOS passed it.
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  tessary::platform::TerminalMachine machine;
  tessary::viewer::RunViewer(machine, tail);
}
