#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"
#include "platform/input_stream.h"
#include "platform/keyboard_buffer.h"
#include "platform/mouse_driver.h"
#include "platform/video.h"

namespace tessary::platform {

// The PC the viewer runs on: its video, keyboard buffer, mouse driver, DOS files,
// environment and processes. Above this interface nothing knows whether it runs in
// a terminal or in a test; below it nothing knows about pages or links.
//
// The devices are plain state owned by the machine. What differs between the two
// machines is how input arrives, how the screen is presented, and how programs
// run and the process ends.
class Machine {
 public:
  virtual ~Machine() = default;

  virtual VideoState& Video() = 0;
  virtual KeyboardBuffer& Keyboard() = 0;
  virtual MouseDriver& Mouse() = 0;
  // The DOS file services, after presenting the screen if a presentation is due
  // (PresentIfDue): file work is the long work between two waits (reading a
  // document, writing its index), and what the screen shows meanwhile ("Reading
  // file") must show. Most file operations take microseconds: presenting before
  // each would draw screens that the next moment replaces (the cleared screen,
  // "Reading file" before a small document), a third of the time to the first page.
  DosFiles& Files() {
    PresentIfDue();
    return FileServices();
  }

  // The wait underneath every polling loop of the viewer. When the keyboard buffer
  // is empty: present the screen, then block until input arrives and deliver it
  // into the keyboard buffer and the mouse driver. With a key already waiting it
  // returns at once, and once more after a keystroke or a press has been taken
  // (see ConsumedSinceLastWait). So a loop that polls the keyboard and the mouse
  // consumes one input event per pass, or sleeps; it never spins.
  virtual void WaitForInput() = 0;

  // The DOS idle call (interrupt 28h): the same wait.
  void Idle() { WaitForInput(); }

  // Never waits: acts on the signals that came (a termination ends the program as
  // at a wait) and delivers the input already there into the keyboard buffer and
  // the mouse driver, for long work that a key stops. Without input of its own a
  // machine has nothing to deliver.
  virtual void DeliverArrivedInput() {}

  // Long work that no key ends (building a page index) calls this often: it must
  // cost next to nothing. Once a short while (10 ms) has passed since it last
  // looked, the machine acts on what came meanwhile as DeliverArrivedInput does: a
  // termination ends the program (leaving nothing of the work behind that a
  // registered cleanup file would leave), a stop suspends it until it is continued,
  // and the work then goes on.
  virtual void AttendDuringWork() {}

  // Called as the console writes. A machine that presents the screen only at its
  // waits presents it here too once a while (100 ms) has passed since it last did,
  // so that long work between two waits, such as reading a document and building
  // its index, shows its progress. Cheap when nothing is due.
  virtual void PresentIfDue() {}
  // Whether a presentation is due now, so that what the console writes next shows:
  // work that counts its progress item by item writes the count only then, and the
  // final count at its end. A machine that presents at its waits alone answers
  // true, as everything written there shows at the next wait. Cheap: it may be
  // asked for every item.
  virtual bool PresentationDue() { return true; }
  // Presents the screen now: work follows that may keep the process from writing for
  // long and shows no progress of its own, such as reading a large document, which a
  // cold disk takes seconds over ("Reading file" stays visible meanwhile).
  virtual void PresentBeforeLongWork() {}

  // Work on a thread of its own whose result the viewer takes at its next wait
  // (reading a large document for its encoding, checking its index): announced on
  // the viewer's thread before the worker starts, and ended by the worker once, when
  // it stops for whatever reason. A wait that would block returns once after work
  // ended, so the result is taken while the user reads. Ending is safe from any
  // thread.
  virtual void BackgroundWorkStarted() {}
  virtual void BackgroundWorkEnded() {}

  // The console's active window, in 1-based screen cells. The terminal machine
  // counts a mouse press only inside it: a click on the frame or rows round the
  // window the program writes in acts on nothing.
  virtual void SetActiveWindow(int left, int top, int right, int bottom) {
    (void)left, (void)top, (void)right, (void)bottom;
  }

  // Sound the bell (the console's 07h).
  virtual void Bell() = 0;

  // The value of an environment variable; the name is compared ignoring case.
  virtual std::optional<std::string> Environment(std::string_view name) = 0;

  // The full path of the running program's file, as DOS gives it after the
  // environment block; nullopt where the machine cannot tell.
  virtual std::optional<std::string> ProgramFile() { return std::nullopt; }

  // Once after the display changed for another of a different height (a terminal
  // resized across 25 and 24 rows, or to or from 43 or 50): the mode a start on it
  // would find, as TextConsole::StartupMode gives it (the 8x8 font in the high
  // byte); the video answers then describe it. The input wait returns once for it.
  virtual std::optional<std::uint16_t> TakeDisplayChange() { return std::nullopt; }

  // Follows changes to the document file at `path` from now on (in place of one
  // followed before): a change the user would call one save (a write, a new file
  // renamed over it, its removal) is delivered once it has settled, as the display
  // change is: the input wait returns once for it, and TakeDocumentChange tells.
  // Waiting for it costs nothing while nothing changes. False when the machine
  // cannot follow it (the kernel refuses another watch, or a machine without any).
  virtual bool WatchDocument(const std::string& path) {
    (void)path;
    return false;
  }
  // True, once, after the followed document changed.
  virtual bool TakeDocumentChange() { return false; }

  // What the terminal shows around a program that Execute runs.
  struct ProgramScreen {
    // A line written before the program starts; none when empty.
    std::string banner;
    // When not empty, the program starts on a cleared screen, and when it leaves
    // something there to read (it did not take the whole screen over, as an editor
    // does), this shows on the last row until a key, which is taken.
    std::string returnPrompt;
  };

  // Runs a program with an argument vector (never through a shell's parsing) and
  // returns when it ends; the child gets a normal terminal meanwhile. Returns the
  // exit code, or -1 when it could not be started.
  virtual int Execute(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramScreen& screen) = 0;
  int Execute(const std::string& program, const std::vector<std::string>& arguments) {
    return Execute(program, arguments, ProgramScreen{});
  }

  // The program's standard input as it was at start, for a document piped to the
  // program; nullptr when the machine has none to give (its keys come from there).
  virtual InputStream* StandardInput() { return nullptr; }

  // True, once, after more of the standard input's document came (or it ended)
  // while the input wait watched it: the wait returns once for that, then watches
  // the input no more until this is called, so a loop that does not read the
  // document never spins on it. A document that is still coming is read on with
  // InputStream::ReadArrived while the user reads what came. Ctrl-C while it still
  // comes ends it where it is (as at the start) instead of breaking in: the input
  // is stopped, the keys typed before it dropped (those after it stay), and its
  // end is such an arrival.
  virtual bool TakeDocumentArrival() { return false; }

  // The memory one allocation can still get, for the load test of the memory file.
  virtual std::size_t LargestFreeBlock() = 0;

  // Ends the program with this exit code and, once the terminal is back, `report` as
  // one line on standard error (none when empty). The terminal machine restores the
  // terminal first and leaves what the screen showed readable; the emulated one
  // throws ProgramExit, which keeps the report.
  [[noreturn]] virtual void ExitWithReport(int code, const std::string& report) = 0;
  // The same without a report.
  [[noreturn]] void Exit(int code) {
    ExitWithReport(code, {});
    std::abort();  // ExitWithReport does not return
  }

 protected:
  // The file services themselves, as Files gives them.
  virtual DosFiles& FileServices() = 0;

  // True, once, when a keystroke was taken or a press count read since the last
  // wait. The wait then returns without blocking, so that a polling loop looks
  // once more at what it has not read yet (a press that arrived with a key, or
  // while a screen that ignores it was up) before it sleeps. Each early return
  // needs something consumed since the last one, so no loop can spin on it.
  bool ConsumedSinceLastWait() {
    const std::uint64_t consumed = Keyboard().Taken() + Mouse().PressesTaken();
    if (consumed == consumedAtLastWait_) return false;
    consumedAtLastWait_ = consumed;
    return true;
  }

 private:
  std::uint64_t consumedAtLastWait_ = 0;
};

// How the emulated machine ends a run: Exit, or a wait with no scripted input left.
struct ProgramExit {
  int code = 0;
  bool inputExhausted = false;
  std::string report;  // the line for standard error, if any
};

}  // namespace tessary::platform
