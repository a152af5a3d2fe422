#pragma once

#include <memory>
#include <vector>

#include "platform/file_watch.h"
#include "platform/machine.h"
#include "platform/terminal/display/terminal_screen.h"
#include "platform/terminal/host/host_memory.h"
#include "platform/terminal/input/fd_byte_source.h"
#include "platform/terminal/input/input_decoder.h"
#include "platform/terminal/input/piped_input.h"
#include "platform/terminal/progress_pace.h"

namespace tessary::platform {

// The real machine: a VGA (colour, or monochrome on a terminal without colours)
// presented in the terminal, keys and mouse from the terminal's input, DOS files
// on the file system, programs as child processes. Only one exists per process.
//
// Standard input and output must be a terminal; otherwise the constructor says so
// on standard error and ends the process with code 1.
//
// With a document on standard input, the keys, the mouse and (when standard output
// is not a terminal) the screen come from the controlling terminal, /dev/tty,
// which takes the place of standard input (and output) for the rest of the run,
// so that child programs get the terminal too; the document is read from the
// original standard input, which must not be a terminal.
class TerminalMachine : public Machine {
 public:
  enum class DocumentSource { Files, StandardInput };

  explicit TerminalMachine(DocumentSource source = DocumentSource::Files);
  ~TerminalMachine() override;
  TerminalMachine(const TerminalMachine&) = delete;
  TerminalMachine& operator=(const TerminalMachine&) = delete;

  VideoState& Video() override { return video_; }
  KeyboardBuffer& Keyboard() override { return keyboard_; }
  MouseDriver& Mouse() override { return mouse_; }
  void WaitForInput() override;
  void DeliverArrivedInput() override;
  void AttendDuringWork() override;
  void PresentIfDue() override;
  bool PresentationDue() override { return pace_.Due(); }
  void PresentBeforeLongWork() override;
  void SetActiveWindow(int left, int top, int right, int bottom) override;
  void Bell() override;
  std::optional<std::string> Environment(std::string_view name) override;
  std::optional<std::string> ProgramFile() override;
  using Machine::Execute;
  int Execute(const std::string& program, const std::vector<std::string>& arguments,
              const ProgramScreen& screen) override;
  std::optional<std::uint16_t> TakeDisplayChange() override;
  bool WatchDocument(const std::string& path) override;
  bool TakeDocumentChange() override;
  void BackgroundWorkEnded() override;
  InputStream* StandardInput() override { return document_.get(); }
  bool TakeDocumentArrival() override;
  std::size_t LargestFreeBlock() override;
  // Restores the terminal, prints what the screen showed on the normal screen and
  // ends the process with the code.
  [[noreturn]] void ExitWithReport(int code, const std::string& report) override;

  // How many times the input wait has woken from its sleep in poll, for whatever
  // reason. Waiting for input with none coming, it stays as it is.
  std::uint64_t InputWakeUps() const { return inputWakeUps_; }

 private:
  // The console's active window, 1-based screen cells.
  struct Window {
    int left = 1, top = 1, right = kScreenColumns, bottom = kMaxScreenRows;
    bool Contains(int column, int row) const {
      return column >= left && column <= right && row >= top && row <= bottom;
    }
  };

  DosFiles& FileServices() override { return files_; }
  void Present();
  // Acts on the signals that arrived: termination, stop, continue, resize.
  void HandleSignals();
  // After a resize: a display of another height is noted for the viewer.
  void NoteDisplayChange();
  // Decodes the input bytes already there; true when any were taken. Unless told to
  // take everything, it takes none while a key waits in the buffer and stops after
  // one key: bytes typed ahead stay in the terminal for whoever reads it next.
  bool DecodePending(InputDecoder::Extent extent = InputDecoder::Extent::OneKey);
  void Deliver(const InputEvent& event);
  // Ctrl-C while the document still comes ends the document instead; true then.
  bool BreakEndsDocument();
  // Waits until the document's descriptor has bytes or has ended, taking keys and
  // signals meanwhile; false when Ctrl-C broke the reading off.
  bool WaitForDocument(int fd);
  void DeliverMouse(const MouseReport& report);
  // Gives the terminal back, stops the process (with `wholeJob` its whole process
  // group) and, once continued, takes the terminal again and redraws it.
  void Suspend(bool wholeJob);
  // Stops the process for as long as another job has the terminal, ending when a
  // signal asks for it; true when it was stopped.
  bool StopWhileInBackground();
  [[noreturn]] void Finish(int code, const std::string& report = {});
  static void RestoreAtExit();

  int documentFd_;  // first: standard input is taken before the terminal is set up
  std::unique_ptr<TerminalScreen> screen_;  // the video answers depend on it
  VideoState video_;
  KeyboardBuffer keyboard_;
  MouseDriver mouse_;
  DosFiles files_;
  FdByteSource input_;
  InputDecoder decoder_;
  std::vector<InputEvent> events_;
  ProgressPace pace_;
  std::int64_t attendedAtMs_ = 0;  // when AttendDuringWork last looked
  AvailableMemory availableMemory_{ProgressPace::CoarseMonotonicMs};
  std::unique_ptr<PipedInput> document_;
  // The document's descriptor had something when the wait last watched it, and
  // the viewer has not taken that yet: until it does, the wait leaves it alone.
  bool documentArrived_ = false;
  Window window_;
  std::uint64_t inputWakeUps_ = 0;
  // Counts the background work that ended, for the input wait to wake on (eventfd).
  int workEndedFd_ = -1;
  bool finished_ = false;
  // The start-up mode of a display the terminal's new height calls for, until the
  // viewer takes it; whether the input wait has returned for it.
  std::optional<std::uint16_t> displayChange_;
  bool displayChangeWoken_ = false;
  // The document followed, and a settled change to it the viewer has not taken;
  // whether the input wait has returned for that.
  FileWatch documentWatch_;
  bool documentChange_ = false;
  bool documentChangeWoken_ = false;
};

}  // namespace tessary::platform
