/*
 * Runs a program against a scripted PC: input comes from a queue, files live in a temporary
 * directory, and program launches are recorded instead of started. Scripting calls append events
 * to the queue, and WaitForInput takes one from its front when nothing else gives it a reason to
 * return. Input due during work takes a second path, keyed by a count of checks. Both paths meet
 * in Deliver, which changes the keyboard, mouse, standard input or document state, and then in
 * BreakEndsDocument. A mutex guards just the background work count and its flag.
 */
#include "platform/emulated/emulated_machine.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/cp437.h"
#include "text/ascii_case.h"
#include "text/utf8_text.h"

namespace tessary::platform {

namespace {

// mkdtemp overwrites the X's in place, so the string must be writable, and afterwards it holds the
// real path that is returned.
std::string MakeTemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessary-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

// Members initialise in the order the class declares them: mouse_ asks video_ for its rows, and
// files_ takes directory_ as its base, so those declarations must keep their order.
EmulatedMachine::EmulatedMachine(const EmulatedSetup& setup)
    : video_(setup.bios, setup.startupMode, setup.startupFont8x8),
      mouse_(video_.Rows()),
      directory_(MakeTemporaryDirectory()),
      files_(std::make_unique<DosFiles>(directory_)),
      largestFreeBlock_(setup.largestFreeBlock) {
  // The cell under the cursor decides the console's starting attribute.
  video_.WriteCell(0, 0, Cell{' ', setup.startupAttribute});
  if (setup.mouseDriver) mouse_.InstallDriver({0x0100, 0xC800, 0x55});
}

// The file services go before the directory they work in. The error_code overload reports a failed
// removal without throwing a filesystem_error out of the destructor.
EmulatedMachine::~EmulatedMachine() {
  files_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

void EmulatedMachine::WaitForInput() {
  ++waits_;
  // A look again after something was consumed is no wait the user would see.
  const bool lookAgain = ConsumedSinceLastWait();
  // The hook may push keys itself; the next check then returns at once and leaves the script
  // untouched.
  if (!lookAgain && onWait_) onWait_(*this);
  if (!keyboard_.Empty() || lookAgain) return;
  {
    // The lock ends with this block, before Deliver runs: an edit called from there may announce
    // work, which takes the same mutex.
    std::unique_lock<std::mutex> lock(work_);
    workEnded_.wait(lock, [this] { return workRunning_ == 0; });
    // Clearing the flag makes finished work count for one return, however many pieces ended. With
    // two pieces done and one key scripted, this wait returns for the work and the next delivers
    // the key.
    if (std::exchange(workEndedSinceWait_, false)) return;
  }
  // The true marks an exhausted script, whereas ExitWithReport passes false for an exit the
  // program asked for.
  if (script_.empty()) throw ProgramExit{0, true, {}};
  const ScriptedEvent event = script_.front();
  script_.pop_front();
  Deliver(event);
  BreakEndsDocument();
}

void EmulatedMachine::BreakEndsDocument() {
  // Ctrl-C while the document still comes ends the document, as the terminal does.
  if (!keyboard_.BreakPending() || !standardInput_ || standardInput_->Ended()) return;
  // For the keys a, b, break, c, the loop takes a, b and the empty entry, then stops, so c is
  // still there to read.
  keyboard_.ClearBreak();
  // The keys typed before it go with the break's own empty entry; those after stay.
  while (!keyboard_.Empty() && keyboard_.Take() != Keystroke{}) {
  }
  standardInput_->Stop();
  // Makes the next TakeDocumentArrival answer true, so the caller notices that the document has
  // ended.
  documentArrived_ = true;
}

void EmulatedMachine::BackgroundWorkStarted() {
  const std::lock_guard<std::mutex> lock(work_);
  ++workRunning_;
}

void EmulatedMachine::BackgroundWorkEnded() {
  {
    const std::lock_guard<std::mutex> lock(work_);
    --workRunning_;
    // Count and flag change under one lock, so a waiter that sees the count reach zero also sees
    // that work ended.
    workEndedSinceWait_ = true;
  }
  workEnded_.notify_all();
}

void EmulatedMachine::DeliverArrivedInput() {
  ++arrivalChecks_;
  // Takes every entry whose count has been reached. An event set with n = 2 after five checks is
  // keyed 7, so the sixth check passes it by and the seventh delivers it. Events with the same key
  // come in the order they were added.
  const auto due = arrivals_.upper_bound(arrivalChecks_);
  for (auto at = arrivals_.begin(); at != due; ++at) Deliver(at->second);
  arrivals_.erase(arrivals_.begin(), due);
  BreakEndsDocument();
}

void EmulatedMachine::AttendDuringWork() {
  ++attendances_;
  if (onAttend_) onAttend_(*this, attendances_);
}

void EmulatedMachine::ArriveAtCheck(int n, ScriptedEvent event) {
  arrivals_.emplace(arrivalChecks_ + n, event);
}

void EmulatedMachine::Deliver(const ScriptedEvent& event) {
  if (const auto* key = std::get_if<ScriptedKey>(&event)) {
    keyboard_.Push(key->key);
  } else if (std::holds_alternative<ScriptedBreak>(event)) {
    keyboard_.PushBreak();
  } else if (const auto* arrival = std::get_if<ScriptedDocumentArrival>(&event)) {
    if (standardInput_) standardInput_->Arrive(arrival->bytes);
    documentArrived_ = true;
  } else if (const auto* move = std::get_if<ScriptedMouseMove>(&event)) {
    // Turns 1-based cells into 0-based mouse units, eight to a cell: column 1 gives 0 and column
    // 11 gives 80.
    mouse_.MoveTo((move->column - 1) * 8, (move->row - 1) * 8);
  } else if (const auto* button = std::get_if<ScriptedMouseButton>(&event)) {
    if (button->down) {
      mouse_.ButtonDown(button->button);
    } else {
      mouse_.ButtonUp(button->button);
    }
  } else if (const auto* wheel = std::get_if<ScriptedMouseWheel>(&event)) {
    mouse_.WheelTurned(wheel->steps);
  } else if (const auto* change = std::get_if<ScriptedDocumentChange>(&event)) {
    // An edit of -1, or an empty function, changes no files, but the change is still reported
    // below.
    if (change->edit >= 0 && edits_[static_cast<std::size_t>(change->edit)]) {
      edits_[static_cast<std::size_t>(change->edit)](*this);
    }
    // Only a followed document's change is delivered, as on the terminal.
    documentChanged_ = !watchedDocument_.empty();
  }
}

bool EmulatedMachine::WatchDocument(const std::string& path) {
  ++watchCalls_;
  // A new watch drops a change still pending from the previous one. A refused watch also clears
  // the path, so later scripted changes go unreported.
  documentChanged_ = false;
  if (watchesRefused_) {
    watchedDocument_.clear();
    return false;
  }
  watchedDocument_ = path;
  return true;
}

bool EmulatedMachine::TakeDocumentChange() {
  const bool changed = documentChanged_;
  documentChanged_ = false;
  return changed;
}

std::optional<std::string> EmulatedMachine::Environment(std::string_view name) {
  // The map's own lookup respects letter case, hence the scan. If two names differ only in case,
  // the first in map order wins.
  for (const auto& [key, value] : environment_) {
    if (text::EqualIgnoringAsciiCase(key, name)) return value;
  }
  return std::nullopt;
}

int EmulatedMachine::Execute(const std::string& program, const std::vector<std::string>& arguments,
                             const ProgramScreen& screen) {
  // Recorded before the hook runs, so the hook can already find this launch in Launches. Without a
  // hook the result is 0.
  launches_.push_back(RecordedLaunch{program, arguments, screen});
  return launchHook_ ? launchHook_(launches_.back()) : 0;
}

void EmulatedMachine::ExitWithReport(int code, const std::string& report) {
  throw ProgramExit{code, false, report};
}

void EmulatedMachine::Type(std::uint8_t character, std::uint8_t scan) {
  script_.push_back(ScriptedKey{Keystroke{character, scan, false}});
}

void EmulatedMachine::PressExtended(std::uint8_t scan) {
  Type(0, scan);
}

void EmulatedMachine::TypeText(std::string_view text) {
  for (char c : text) Type(static_cast<std::uint8_t>(c));
}

void EmulatedMachine::TypeUtf8(std::u32string_view text) {
  for (const char32_t c : text) {
    if (c < 0x80) {
      Type(static_cast<std::uint8_t>(c));
    } else {
      // A character with no code page byte is sent as byte 0, with the character itself beside it
      // to tell which one was typed.
      script_.push_back(ScriptedKey{Keystroke{Cp437FromUnicode(c).value_or(0), 0, false, c}});
    }
  }
}

void EmulatedMachine::PressBreak() {
  script_.push_back(ScriptedBreak{});
}

void EmulatedMachine::MoveMouse(int column, int row) {
  script_.push_back(ScriptedMouseMove{column, row});
}

void EmulatedMachine::Click(int button, int column, int row) {
  script_.push_back(ScriptedMouseMove{column, row});
  script_.push_back(ScriptedMouseButton{button, true});
  script_.push_back(ScriptedMouseButton{button, false});
}

void EmulatedMachine::WriteFile(std::string_view name, std::string_view bytes) {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + PathOf(name));
  // Closing writes out what the stream still buffers; done after the stamp, that could change the
  // file's time again.
  out.close();
  // Files written one after the other carry times in that order, as on a machine
  // whose clock is finer than the file system's tick: a test that writes a document
  // and then its index means the index to be the later.
  const std::optional<DosFiles::Handle> handle = files_->Open(name, DosFiles::Access::Read);
  if (!handle || !files_->StampAfter(*handle, lastWritten_)) {
    throw std::runtime_error("cannot stamp " + PathOf(name));
  }
  // Read back after stamping, since these times are what the next WriteFile must exceed.
  lastWritten_ = *files_->TimesOf(*handle);
  files_->Close(*handle);
}

std::string EmulatedMachine::ReadFile(std::string_view name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + PathOf(name));
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

std::string EmulatedMachine::RowBytes(int row, int column, int count) const {
  std::string bytes;
  // Column 5 with count 3 reads columns 5, 6 and 7; a count reaching past the right edge is cut
  // off there.
  for (int c = column; c < column + count && c <= kScreenColumns; ++c) {
    bytes += static_cast<char>(CellAt(c, row).character);
  }
  return bytes;
}

std::vector<std::uint8_t> EmulatedMachine::RowAttributes(int row, int column, int count) const {
  std::vector<std::uint8_t> attributes;
  for (int c = column; c < column + count && c <= kScreenColumns; ++c) {
    attributes.push_back(CellAt(c, row).attribute);
  }
  return attributes;
}

std::string EmulatedMachine::RowText(int row, int column, int count) const {
  std::string text;
  for (int c = column; c < column + count && c <= kScreenColumns; ++c) {
    // The left neighbour is read even when it lies before the requested range, because CellText
    // needs it to recognise the right half of a wide character. Column 1 has no neighbour and
    // passes null.
    const Cell before = c > 1 ? CellAt(c - 1, row) : Cell{};
    const char32_t shown = CellText(CellAt(c, row), c > 1 ? &before : nullptr);
    if (shown != 0) text::AppendUtf8(text, shown);
  }
  return text;
}

std::string EmulatedMachine::ScreenText() const {
  std::string text;
  for (int row = 1; row <= video_.Rows(); ++row) {
    text += RowText(row);
    text += '\n';
  }
  return text;
}

}  // namespace tessary::platform
