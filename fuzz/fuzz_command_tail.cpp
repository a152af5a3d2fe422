// The command tail: arguments of any length and bytes (switch words, blanks, runs
// of "/", tails of 127 characters and more) joined into the tail, cut into words
// and read as switches on every kind of adapter. The word loop ends, no word holds
// a "/", a switch value is read only from hexadecimal digits, and the settings that
// come out are always a screen the viewer can draw: 25, 43 or 50 rows, the name
// within its 80 characters.
//
// Input: one byte choosing the adapter and start-up mode, then the arguments
// separated by NUL bytes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "viewer/startup/command_tail.h"
#include "viewer/startup/settings.h"
#include "viewer/viewer_state.h"

namespace {

using tessary::fuzz::Require;
using tessary::platform::EmulatedMachine;
using tessary::platform::EmulatedSetup;
using tessary::platform::ProgramExit;

// Display combination codes: none, MDA, CGA, EGA colour and mono, VGA mono and
// colour, MCGA.
constexpr std::uint8_t kDisplays[] = {0x00, 0x01, 0x02, 0x04, 0x05, 0x07, 0x08, 0x0B};

EmulatedSetup SetupFrom(std::uint8_t choice) {
  EmulatedSetup setup;
  setup.bios.activeDisplay = kDisplays[choice % std::size(kDisplays)];
  const bool ega = setup.bios.activeDisplay == 0x04 || setup.bios.activeDisplay == 0x05;
  setup.bios.rowsWith8x8Font = ega ? 43 : 50;
  setup.bios.font8x8Available = (choice & 0x08) == 0;
  const bool vga = setup.bios.activeDisplay == 0x07 || setup.bios.activeDisplay == 0x08;
  // Only an EGA or VGA can have started with the 8x8 font.
  setup.startupFont8x8 = (choice & 0x10) != 0 && setup.bios.font8x8Available && (ega || vga);
  setup.startupMode = (choice & 0x20) != 0 ? 7 : 3;
  return setup;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void CheckWords(std::string tail) {
  std::size_t words = 0;
  const std::size_t limit = tail.size() + 1;
  while (!tail.empty()) {
    const std::size_t before = tail.size();
    const std::string word = tessary::viewer::NextCommandWord(tail);
    Require(tail.size() < before, "a word taken without shortening the tail");
    Require(word.find('/') == std::string::npos, "a word holding a \"/\"");
    Require(++words <= limit, "more words than characters");
    std::uint8_t value = 0;
    if (tessary::viewer::ParseSwitchValue(word, value)) {
      Require(word.size() >= 2, "a switch value without digits");
      for (std::size_t i = 1; i < word.size(); ++i) {
        Require(IsHexDigit(word[i]), "a switch value read from a character that is no digit");
      }
    }
  }
}

void CheckSettings(const tessary::viewer::ViewerState& state, EmulatedMachine& machine) {
  Require(state.ScreenRows == 25 || state.ScreenRows == 43 || state.ScreenRows == 50,
          "a screen height the viewer cannot draw");
  Require(state.ScreenRows == machine.Video().Rows(), "the rows are not the screen's");
  Require(state.BottomLinkRow == state.ScreenRows - 5, "the link row is not above the frame");
  Require(state.DocumentName.Length() <= 80, "a name longer than 80");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessary::fuzz::InputReader input(data, size);
  EmulatedMachine machine(SetupFrom(input.Byte()));
  // A document the name may lead to, alone or through a directory.
  machine.WriteFile("guide.tsy", "@Home\r\ntext\r\n\x1a");
  std::filesystem::create_directory(machine.PathOf("docs"));
  machine.WriteFile("docs/guide.tsy", "@Home\r\ntext\r\n\x1a");

  std::vector<std::string> arguments;
  const std::string_view rest = input.Rest();
  std::size_t start = 0;
  for (std::size_t end = rest.find('\0'); start <= rest.size(); end = rest.find('\0', start)) {
    if (end == std::string_view::npos) end = rest.size();
    arguments.emplace_back(rest.substr(start, end - start));
    start = end + 1;
  }

  tessary::viewer::ViewerState state(machine);
  state.commandTail = tessary::viewer::CommandTailFrom(arguments);
  std::size_t at = 0;
  for (const std::string& argument : arguments) {
    at = state.commandTail.find(argument, at);
    Require(at != std::string::npos, "an argument lost from the tail");
    at += argument.size();
  }
  CheckWords(state.commandTail);

  try {
    tessary::viewer::LoadSettings(state);
  } catch (const ProgramExit& exit) {
    // No name: the picker waited for keys there are none of.
    Require(exit.inputExhausted, "the settings ended the program");
    Require(state.DocumentName.Empty(), "the picker ran although a name was given");
  }
  CheckSettings(state, machine);
  return 0;
}
