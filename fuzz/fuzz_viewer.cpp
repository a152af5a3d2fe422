// The whole viewer on the emulated PC: an arbitrary document (and, at times, an
// index beside it, fresh or stale) and an arbitrary stream of keys and mouse
// events, on every adapter, start-up mode and screen height, run until the input
// is used up. Programs and the command shell are only recorded by the emulated
// machine, never started. After the run the document is unchanged, no temporary
// index is left, and the index on disk is either the one given (when fresh and its
// records fit the document) or exactly the one that reading the document line after
// line with ReadLine gives. Whenever the viewer waits for input, the screen as the
// terminal would draw it (each cell's glyph, as the terminal presenter takes it) is
// well-formed UTF-8 that holds no control, whatever the document holds: a byte-order
// mark before the document makes it UTF-8 whatever bytes follow.
//
// Input: two setup bytes, a document of a 16-bit length, an index of a 16-bit
// length, then the events (see QueueEvents).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "document/document_encoding.h"
#include "document/index_reference.h"
#include "document/memory_file.h"
#include "fuzz_support.h"
#include "platform/terminal/display/screen_frame.h"
#include "screen/text_console.h"
#include "viewer/program_driver.h"

namespace {

using tessary::fuzz::Require;
using tessary::platform::EmulatedMachine;
using tessary::platform::EmulatedSetup;
using tessary::platform::ProgramExit;

constexpr std::size_t kEventLimit = 256;
constexpr std::uint8_t kDisplays[] = {0x00, 0x01, 0x02, 0x04, 0x05, 0x07, 0x08, 0x0B};

// First setup byte: display (bits 0-2), no 8x8 font (bit 3), started with the 8x8
// font (bit 4), monochrome mode 7 (bit 5), mouse driver (bit 6).
EmulatedSetup SetupFrom(std::uint8_t choice) {
  EmulatedSetup setup;
  setup.bios.activeDisplay = kDisplays[choice % std::size(kDisplays)];
  const bool ega = setup.bios.activeDisplay == 0x04 || setup.bios.activeDisplay == 0x05;
  const bool vga = setup.bios.activeDisplay == 0x07 || setup.bios.activeDisplay == 0x08;
  setup.bios.rowsWith8x8Font = ega ? 43 : 50;
  setup.bios.font8x8Available = (choice & 0x08) == 0;
  setup.startupFont8x8 = (choice & 0x10) != 0 && setup.bios.font8x8Available && (ega || vga);
  setup.startupMode = (choice & 0x20) != 0 ? 7 : 3;
  setup.mouseDriver = (choice & 0x40) != 0;
  return setup;
}

// Second setup byte.
constexpr std::uint8_t kTallSwitch = 0x01;      // "/43"
constexpr std::uint8_t kGivenIndex = 0x02;      // an index file beside the document
constexpr std::uint8_t kStaleIndex = 0x04;      // ... older than the document
constexpr std::uint8_t kAcrossChunks = 0x08;    // the document across the chunk boundary
constexpr std::uint8_t kColourSwitches = 0x10;  // "/N", "/L", "/S", "/B" from the next bytes
constexpr std::uint8_t kByteOrderMark = 0x20;   // the document begins with one

// The screen as the terminal draws it, checked each time it changed.
void CheckScreenGlyphs(EmulatedMachine& machine, std::uint64_t& checked) {
  const tessary::platform::VideoState& video = machine.Video();
  if (video.Generation() == checked) return;
  checked = video.Generation();
  std::vector<tessary::platform::Cell> frame;
  for (int row = 0; row < video.Rows(); ++row) {
    for (int column = 0; column < tessary::platform::kScreenColumns; ++column) {
      frame.push_back(video.ReadCell(column, row));
    }
  }
  tessary::fuzz::RequireShowable(
      tessary::platform::ScreenText(frame, tessary::platform::kScreenColumns), true,
      "the screen's glyphs hold a control or no UTF-8");
}

std::vector<std::uint8_t> IndexOf(const std::string& document) {
  static EmulatedMachine machine;
  static tessary::screen::TextConsole console(machine);
  tessary::document::MemoryFile file;
  tessary::fuzz::LoadDocument(file, console, document);
  return tessary::document::IndexByReadLine(file);
}

std::string Hex(std::uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[value >> 4], kDigits[value & 15]};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessary::fuzz::InputReader input(data, size);
  EmulatedMachine machine(SetupFrom(input.Byte()));
  const std::uint8_t options = input.Byte();
  std::string tail = "doc";
  if ((options & kTallSwitch) != 0) tail += "/43";
  if ((options & kColourSwitches) != 0) {
    for (const char letter : {'N', 'L', 'S', 'B'})
      tail += std::string("/") + letter + Hex(input.Byte());
  }

  std::string document(input.Take(input.Word()));
  if ((options & kAcrossChunks) != 0)
    document = tessary::fuzz::AcrossChunkBoundary(document, input.Byte(), true);
  if ((options & kByteOrderMark) != 0) document.insert(0, tessary::document::kByteOrderMark);
  const std::string givenIndex(input.Take(input.Word()));
  machine.WriteFile("doc.tsy", document);
  const bool freshIndex = (options & kGivenIndex) != 0 && (options & kStaleIndex) == 0;
  // A fresh index is kept only when its records fit the document.
  const bool keptIndex = freshIndex && tessary::fuzz::IndexBytesFit(givenIndex, document.size());
  if ((options & kGivenIndex) != 0) {
    machine.WriteFile("doc.ndx", givenIndex);
    const auto documentTime = std::filesystem::last_write_time(machine.PathOf("doc.tsy"));
    const auto shift = std::chrono::seconds(freshIndex ? 4 : -10);
    std::filesystem::last_write_time(machine.PathOf("doc.ndx"), documentTime + shift);
  }
  // Something for program links and F10 to find, which the machine only records.
  machine.WriteFile("CLOCK.COM", "");
  machine.WriteFile("tool.bat", "");
  machine.SetEnvironment("PATH", machine.Directory());
  machine.SetEnvironment("SHELL", "/bin/sh");
  tessary::fuzz::QueueEvents(machine, input, kEventLimit);
  std::uint64_t checked = ~std::uint64_t{0};
  machine.OnWait([&checked](EmulatedMachine& waiting) { CheckScreenGlyphs(waiting, checked); });

  try {
    tessary::viewer::RunViewer(machine, tail);
  } catch (const ProgramExit& exit) {
    // Ctrl-Break ends the program at once, as it did under DOS.
    Require(exit.inputExhausted || exit.code == 0 || exit.code == tessary::screen::kBreakExitCode,
            "the viewer ended with an error");
  }

  Require(machine.ReadFile("doc.tsy") == document, "the document changed");
  for (const auto& entry : std::filesystem::directory_iterator(machine.Directory())) {
    Require(!entry.path().filename().string().starts_with("doc.ndx-"),
            "a temporary index left behind");
  }
  if (keptIndex) {
    Require(machine.ReadFile("doc.ndx") == givenIndex, "a fresh index that fits was changed");
  } else if (machine.Files().IsRegularFile("doc.ndx")) {
    const std::string written = machine.ReadFile("doc.ndx");
    const std::vector<std::uint8_t> expected = IndexOf(document);
    Require(
        written.size() == expected.size() &&
            std::equal(expected.begin(), expected.end(), written.begin(),
                       [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }),
        "the index written is not the document's");
  }
  return 0;
}
