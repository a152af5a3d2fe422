#pragma once

#include <memory>
#include <vector>

#include "platform/machine.h"
#include "platform/terminal/fd_byte_source.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/terminal_screen.h"

namespace tessary::platform {

// The real machine: a VGA (colour, or monochrome on a terminal without colours)
// presented in the terminal, keys and mouse from the terminal's input, DOS files
// on the file system, programs as child processes. Only one exists per process.
//
// Standard input and output must be a terminal; otherwise the constructor says so
// on standard error and ends the process with code 1.
class TerminalMachine : public Machine {
 public:
  TerminalMachine();
  ~TerminalMachine() override;
  TerminalMachine(const TerminalMachine&) = delete;
  TerminalMachine& operator=(const TerminalMachine&) = delete;

  VideoState& Video() override { return video_; }
  KeyboardBuffer& Keyboard() override { return keyboard_; }
  MouseHardware& Mouse() override { return mouse_; }
  DosFiles& Files() override { return files_; }
  void WaitForInput() override;
  void Bell() override;
  std::optional<std::string> Environment(std::string_view name) override;
  std::optional<std::string> ProgramFile() override;
  int Execute(const std::string& program, const std::vector<std::string>& arguments) override;
  std::size_t LargestFreeBlock() override;
  // Restores the terminal, prints what the screen showed on the normal screen and
  // ends the process with the code.
  [[noreturn]] void Exit(int code) override;

 private:
  void Present();
  // Acts on the signals that arrived: termination, stop, continue, resize.
  void HandleSignals();
  // Decodes the input bytes already there; true when there were any.
  bool DecodePending();
  void Deliver(const InputEvent& event);
  [[noreturn]] void Finish(int code);
  static void RestoreAtExit();

  std::unique_ptr<TerminalScreen> screen_;  // first: the video answers depend on it
  VideoState video_;
  KeyboardBuffer keyboard_;
  MouseHardware mouse_;
  DosFiles files_;
  FdByteSource input_;
  InputDecoder decoder_;
  std::vector<InputEvent> events_;
  bool finished_ = false;
};

}  // namespace tessary::platform
