/*
 * Handles the screen around a program's run: clears it before, asks the terminal for the cursor's
 * position afterwards to tell whether output was left, and holds that output until a key comes.
 * The position goes from AskCursorPosition, which has ParseCursorReport find it, to
 * ProgramLeftOutput and WaitForKeyAfterProgram. ClearForProgram has to come first, since
 * ProgramLeftOutput takes row 1, column 1 to mean that nothing was written. Both functions that
 * read input hold a KeysUnbuffered, so the terminal's modes come back on every return.
 */
#include "platform/terminal/host/program_screen.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "platform/terminal/host/terminal_write.h"

namespace tessary::platform {

namespace {

// The terminal's modes with echo, line editing and signal keys off while it lives,
// as they were afterwards; what was typed meanwhile stays to be read.
class KeysUnbuffered {
 public:
  explicit KeysUnbuffered(int in) : in_(in), saved_(tcgetattr(in, &before_) == 0) {
    if (!saved_) return;
    termios raw = before_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    // With VMIN and VTIME both 0 a read returns at once with what is there, so the waiting is left
    // to poll.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_, TCSANOW, &raw);
  }
  ~KeysUnbuffered() {
    if (saved_) tcsetattr(in_, TCSANOW, &before_);
  }
  KeysUnbuffered(const KeysUnbuffered&) = delete;
  KeysUnbuffered& operator=(const KeysUnbuffered&) = delete;

 private:
  int in_;
  termios before_{};
  bool saved_;
};

// Waits for `in` to have bytes, at most `timeout` milliseconds (-1: without end).
bool WaitReadable(int in, int timeout) {
  pollfd watched{in, POLLIN, 0};
  for (;;) {
    const int ready = poll(&watched, 1, timeout);
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

bool Send(int out, std::string_view bytes) {
  return WriteAll(out, bytes.data(), bytes.size());
}

}  // namespace

std::optional<CursorPosition> ParseCursorReport(std::string_view bytes) {
  // A key's sequence ahead of the answer fails a check and the search goes on: ESC [ A ESC [ 5 ;
  // 10 R gives row 5, column 10.
  for (std::size_t start = bytes.find("\x1b["); start != std::string_view::npos;
       start = bytes.find("\x1b[", start + 1)) {
    const char* const begin = bytes.data() + start + 2;
    const char* const end = bytes.data() + bytes.size();
    CursorPosition position;
    const auto [afterRow, rowError] = std::from_chars(begin, end, position.row);
    if (rowError != std::errc() || afterRow == end || *afterRow != ';') continue;
    const auto [afterColumn, columnError] = std::from_chars(afterRow + 1, end, position.column);
    if (columnError != std::errc() || afterColumn == end || *afterColumn != 'R') continue;
    if (position.row < 1 || position.column < 1) continue;
    return position;
  }
  return std::nullopt;
}

bool ProgramLeftOutput(const std::optional<CursorPosition>& after) {
  // An empty optional differs from {1, 1} too, so no answer counts as output.
  return after != CursorPosition{1, 1};
}

void ClearForProgram(int out) {
  Send(out, "\x1b[H\x1b[2J");
}

std::optional<CursorPosition> AskCursorPosition(int in, int out, std::chrono::milliseconds wait) {
  const KeysUnbuffered unbuffered(in);
  if (!Send(out, "\x1b[6n")) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::string answer;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !WaitReadable(in, static_cast<int>(left.count()))) break;
    // One byte at a time: what follows the answer is typed ahead, for the viewer.
    char byte = 0;
    if (read(in, &byte, 1) != 1) break;
    answer += byte;
    // An R may also be a typed letter, so reading goes on until one completes a report.
    if (byte == 'R') {
      if (const auto position = ParseCursorReport(answer)) return position;
    }
  }
  return std::nullopt;
}

void WaitForKeyAfterProgram(int in, int out, int rows, std::optional<CursorPosition> at,
                            std::string_view prompt) {
  winsize size{};
  if (ioctl(out, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) rows = size.ws_row;
  std::string text;
  // On the last row the line break scrolls the text up, so that the prompt does not replace it: of
  // 24 rows, a cursor at row 24, column 5 scrolls, one at column 1 does not.
  if (at && at->row >= rows && at->column > 1) text += "\r\n";
  text += "\x1b[" + std::to_string(rows) + ";1H\x1b[K";
  text += prompt;
  Send(out, text);
  const KeysUnbuffered unbuffered(in);
  if (!WaitReadable(in, -1)) return;
  // The bytes of a key sent as a sequence come together.
  char key[32];
  while (read(in, key, sizeof key) < 0 && errno == EINTR) {
  }
}

}  // namespace tessary::platform
