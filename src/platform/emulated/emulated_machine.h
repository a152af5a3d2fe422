#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/emulated/scripted_input.h"
#include "platform/machine.h"

namespace tessary::platform {

// How the emulated PC is set up before a run.
struct EmulatedSetup {
  VideoBiosAnswers bios;                 // VGA colour by default
  std::uint8_t startupMode = 3;          // 80x25 colour text
  bool startupFont8x8 = false;           // the screen already had 43/50 rows
  std::uint8_t startupAttribute = 0x07;  // attribute of the cell under the cursor
  bool mouseDriver = false;              // install an interrupt 33h driver
  std::size_t largestFreeBlock = std::size_t{1} << 32;
};

// Scripted input events, delivered one per wait.
struct ScriptedKey {
  Keystroke key;
};
struct ScriptedBreak {};  // Ctrl-Break
struct ScriptedMouseMove {
  int column, row;  // 1-based screen cells
};
struct ScriptedMouseButton {
  int button;  // 0 left, 1 right, 2 middle
  bool down;
};
struct ScriptedMouseWheel {
  int steps;  // positive down (towards the user), negative up
};
// The followed document changes now: the edit of that number that ChangeDocument
// was given (none: -1) changes the files first, then the wait returns as for a
// settled change.
struct ScriptedDocumentChange {
  int edit = -1;
};
// More of the standard input comes (ScriptedInput::Arrive): `bytes` more of it,
// its end included once all of it has come.
struct ScriptedDocumentArrival {
  std::size_t bytes;
};
using ScriptedEvent =
    std::variant<ScriptedKey, ScriptedBreak, ScriptedMouseMove, ScriptedMouseButton,
                 ScriptedMouseWheel, ScriptedDocumentChange, ScriptedDocumentArrival>;

// A program start that the emulated machine recorded instead of running.
struct RecordedLaunch {
  std::string program;
  std::vector<std::string> arguments;
  Machine::ProgramScreen screen;
};

// The machine tests drive: video cells to read back, a scripted input queue, a real
// temporary directory for files, an environment map and a record of launches. When
// the script is used up, the next wait ends the run with ProgramExit, so a test never
// hangs; Exit throws ProgramExit with the code.
class EmulatedMachine : public Machine {
 public:
  explicit EmulatedMachine(const EmulatedSetup& setup = {});
  ~EmulatedMachine() override;

  VideoState& Video() override { return video_; }
  KeyboardBuffer& Keyboard() override { return keyboard_; }
  MouseDriver& Mouse() override { return mouse_; }
  void WaitForInput() override;
  void DeliverArrivedInput() override;
  void AttendDuringWork() override;
  void Bell() override { ++bells_; }
  std::optional<std::string> Environment(std::string_view name) override;
  std::optional<std::string> ProgramFile() override { return programFile_; }
  using Machine::Execute;
  int Execute(const std::string& program, const std::vector<std::string>& arguments,
              const ProgramScreen& screen) override;
  InputStream* StandardInput() override { return standardInput_ ? &*standardInput_ : nullptr; }
  // After a scripted arrival, and whenever the input has bytes (or its end) that
  // have come and are not read yet.
  bool TakeDocumentArrival() override {
    const bool scripted = std::exchange(documentArrived_, false);
    return scripted || (standardInput_ && standardInput_->HasArrived());
  }
  std::size_t LargestFreeBlock() override { return largestFreeBlock_; }
  [[noreturn]] void ExitWithReport(int code, const std::string& report) override;
  bool WatchDocument(const std::string& path) override;
  bool TakeDocumentChange() override;
  // A wait that would take the next scripted event first waits for every announced
  // piece of work to end, and returns once for them instead: a test sees the
  // screen before the results at one wait (OnWait) and after them at the next, as
  // if the work took no time at all.
  void BackgroundWorkStarted() override;
  void BackgroundWorkEnded() override;

  // --- Scripting ---
  void Type(std::uint8_t character, std::uint8_t scan = 0);
  void PressExtended(std::uint8_t scan);  // character 0
  void TypeText(std::string_view text);
  // Characters as a terminal sends them in UTF-8: ASCII as TypeText, a character
  // beyond it as the terminal machine delivers it (its code page byte or 0, and the
  // character beside it).
  void TypeUtf8(std::u32string_view text);
  void PressBreak();
  void MoveMouse(int column, int row);
  void Click(int button, int column, int row);  // move, press, release
  void TurnWheel(int steps) { Queue(ScriptedMouseWheel{steps}); }
  // At that wait, `bytes` more of the standard input come (all the rest and its
  // end when that is more than is left); the wait returns for it.
  void ArriveInput(std::size_t bytes) { Queue(ScriptedDocumentArrival{bytes}); }
  void Queue(ScriptedEvent event) { script_.push_back(event); }
  std::size_t PendingEvents() const { return script_.size(); }
  // Input that arrives while the viewer works without waiting: delivered by the
  // n-th DeliverArrivedInput from now (1: the next one). The calls are counted, so
  // a test says when a key comes without any clock.
  void ArriveAtCheck(int n, ScriptedEvent event);
  int ArrivalChecks() const { return arrivalChecks_; }
  // Runs at every AttendDuringWork, with the count of them so far (1 for the
  // first): a test ends or inspects long work there, as a signal would.
  void OnAttend(std::function<void(EmulatedMachine&, int)> hook) { onAttend_ = std::move(hook); }
  int Attendances() const { return attendances_; }
  // Runs between waits: a test hook that sees the screen as the user would.
  void OnWait(std::function<void(EmulatedMachine&)> hook) { onWait_ = std::move(hook); }

  // The document change of a scripted wait: `edit` changes the files, then the wait
  // returns for the change.
  void ChangeDocument(std::function<void(EmulatedMachine&)> edit = {}) {
    edits_.push_back(std::move(edit));
    Queue(ScriptedDocumentChange{static_cast<int>(edits_.size()) - 1});
  }
  // The kernel refuses the next watches (WatchDocument answers false).
  void RefuseWatches() { watchesRefused_ = true; }
  // The path WatchDocument was last given; empty when none.
  const std::string& WatchedDocument() const { return watchedDocument_; }
  int WatchCalls() const { return watchCalls_; }

  // --- Files and environment ---
  const std::string& Directory() const { return directory_; }
  std::string PathOf(std::string_view name) const { return directory_ + "/" + std::string(name); }
  // Writes a file, stamped strictly later than the one written before it.
  void WriteFile(std::string_view name, std::string_view bytes);
  std::string ReadFile(std::string_view name) const;
  void SetEnvironment(std::string name, std::string value) {
    environment_[std::move(name)] = std::move(value);
  }
  // Where the program's file is said to be; unknown until set.
  void SetProgramFile(std::string path) { programFile_ = std::move(path); }
  void SetLargestFreeBlock(std::size_t bytes) { largestFreeBlock_ = bytes; }
  // What the program finds on its standard input; none until set.
  ScriptedInput& SetStandardInput(ScriptedInput input) {
    standardInput_ = std::move(input);
    return *standardInput_;
  }
  const std::vector<RecordedLaunch>& Launches() const { return launches_; }
  void SetLaunchHook(std::function<int(const RecordedLaunch&)> hook) {
    launchHook_ = std::move(hook);
  }

  // --- Reading the screen back (1-based column and row, as the viewer counts) ---
  Cell CellAt(int column, int row) const { return video_.ReadCell(column - 1, row - 1); }
  // The characters of a row from a column, as raw bytes.
  std::string RowBytes(int row, int column = 1, int count = kScreenColumns) const;
  // The characters of a row from a column as they show, in UTF-8: each cell's extra
  // character where it has one, else its byte's glyph; the right half of a wide
  // character adds nothing.
  std::string RowText(int row, int column = 1, int count = kScreenColumns) const;
  // The attributes of the same cells.
  std::vector<std::uint8_t> RowAttributes(int row, int column = 1,
                                          int count = kScreenColumns) const;
  // The whole screen as UTF-8 text, one line per row, for a failing test's message.
  std::string ScreenText() const;
  int Waits() const { return waits_; }
  int Bells() const { return bells_; }

 private:
  DosFiles& FileServices() override { return *files_; }

  void Deliver(const ScriptedEvent& event);
  void BreakEndsDocument();

  VideoState video_;
  KeyboardBuffer keyboard_;
  MouseDriver mouse_;
  std::string directory_;
  std::unique_ptr<DosFiles> files_;
  DosFiles::Times lastWritten_;  // of the file WriteFile wrote last
  std::deque<ScriptedEvent> script_;
  std::map<std::string, std::string> environment_;
  std::optional<std::string> programFile_;
  std::optional<ScriptedInput> standardInput_;
  std::vector<RecordedLaunch> launches_;
  std::function<int(const RecordedLaunch&)> launchHook_;
  std::function<void(EmulatedMachine&)> onWait_;
  std::function<void(EmulatedMachine&, int)> onAttend_;
  int attendances_ = 0;
  std::size_t largestFreeBlock_;
  int waits_ = 0;
  int bells_ = 0;
  int arrivalChecks_ = 0;
  bool documentArrived_ = false;
  // Events for DeliverArrivedInput, by the count of checks that delivers them.
  std::multimap<int, ScriptedEvent> arrivals_;
  std::vector<std::function<void(EmulatedMachine&)>> edits_;
  std::string watchedDocument_;
  int watchCalls_ = 0;
  bool watchesRefused_ = false;
  bool documentChanged_ = false;
  // The background work announced and not ended, and whether any ended since the
  // last wait returned for it.
  std::mutex work_;
  std::condition_variable workEnded_;
  int workRunning_ = 0;
  bool workEndedSinceWait_ = false;
};

}  // namespace tessary::platform
