#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tessary::platform {

// The descriptor curses writes to: a copy of the terminal's, except while a
// presentation is drawn, when it points at a file in memory. What curses wrote
// there is then taken back, so that it can be shortened before it goes to the
// terminal in one write. Curses keeps reading the terminal's modes and size
// through the same descriptor at other times, so it is the terminal then.
class CursesOutput {
 public:
  // Takes a copy of the terminal's descriptor; without a file in memory (the system
  // refuses one), curses writes to the terminal all the time.
  explicit CursesOutput(int terminalFd);
  ~CursesOutput();
  CursesOutput(const CursesOutput&) = delete;
  CursesOutput& operator=(const CursesOutput&) = delete;

  // The stream to hand to curses and its descriptor: the copy, or standard output
  // itself when the copy could not be made.
  std::FILE* Stream() const { return stream_ != nullptr ? stream_ : stdout; }
  int Descriptor() const { return cursesFd_ >= 0 ? cursesFd_ : terminalFd_; }

  // From here curses' writes are held; false when they go to the terminal as ever.
  bool BeginCapture();
  // Back to the terminal: what curses wrote since BeginCapture, valid until the next.
  std::string_view EndCapture();

 private:
  int terminalFd_;
  int cursesFd_ = -1;
  int memoryFd_ = -1;
  std::FILE* stream_ = nullptr;
  bool capturing_ = false;
  std::string captured_;
};

}  // namespace tessary::platform
