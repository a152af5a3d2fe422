/*
 * Draws a one-line prompt or message over the key summary row and later puts the row back. The
 * prompt and the messages share the saved cells in the viewer state: the row is copied there
 * before the first overwrite, its colour is taken from that copy, and restoring empties it. An
 * empty copy therefore means that the row is not covered. The prompt restores the row itself
 * before it returns, while a message stays until RestoreKeyRow is called.
 */
#include "viewer/search_prompt.h"

#include <algorithm>

#include "screen/display_adapter.h"
#include "screen/keyboard_reader.h"
#include "viewer/screen_layout.h"

namespace tessary::viewer {

namespace {

namespace keys = screen::keys;

constexpr screen::KeyCode kBackspace = 0x08;
constexpr screen::KeyCode kFirstTyped = 0x20;
constexpr screen::KeyCode kLastTyped = 0x7E;
// The row's last cell keeps what the viewer screen put there.
constexpr int kRowWidth = platform::kScreenColumns - 1;

int KeyRow(const ViewerState& state) {
  return LayoutForRows(state.ScreenRows).keyRow - 1;
}  // zero-based

void SaveKeyRow(ViewerState& state) {
  std::vector<platform::Cell>& saved = state.Search.savedKeyRow;
  if (!saved.empty()) return;  // the row under an earlier message is the one to keep
  const platform::VideoState& video = state.machine.Video();
  for (int column = 0; column < platform::kScreenColumns; ++column) {
    saved.push_back(video.ReadCell(column, KeyRow(state)));
  }
}

// Writes the text over the key summary row in the key summary's own colours,
// blanks after it. The cells are written directly: the text window stays active.
void WriteKeyRow(ViewerState& state, std::string_view text) {
  platform::VideoState& video = state.machine.Video();
  // Needs SaveKeyRow to have run first: front() on an empty copy is undefined.
  const std::uint8_t attribute = state.Search.savedKeyRow.front().attribute;
  for (int column = 0; column < kRowWidth; ++column) {
    const auto at = static_cast<std::size_t>(column);
    const auto character = static_cast<std::uint8_t>(at < text.size() ? text[at] : ' ');
    video.WriteCell(column, KeyRow(state), platform::Cell{character, attribute});
  }
}

}  // namespace

// Each pass redraws the whole row, so the blanks after the text wipe a character taken back. Enter
// on an empty prompt gives an empty string, which differs from the nullopt of Esc.
std::optional<std::string> ReadSearchText(ViewerState& state) {
  platform::VideoState& video = state.machine.Video();
  const platform::CursorShape shape = video.ReadCursorShape();
  const int cursorColumn = video.CursorColumn();
  const int cursorRow = video.CursorRow();
  SaveKeyRow(state);
  screen::RestoreCursor(state.machine);

  std::string text;
  std::optional<std::string> result;
  for (bool done = false; !done;) {
    WriteKeyRow(state, "/" + text);
    // The "/" takes column 0, so after "abc" the cursor stands at column 4.
    video.SetCursorPosition(static_cast<int>(text.size()) + 1, KeyRow(state));
    const screen::KeyCode key = screen::ReadKeyCode(state.machine);
    if (key == keys::Enter) {
      result = text;
      done = true;
    } else if (key == keys::Esc || (key == kBackspace && text.empty())) {
      done = true;
    } else if (key == kBackspace) {
      // The text cannot be empty here, since the branch above has taken that case.
      text.pop_back();
    } else if (key >= kFirstTyped && key <= kLastTyped && text.size() < kLongestSearchText) {
      text.push_back(static_cast<char>(key));
    }
  }

  RestoreKeyRow(state);
  video.SetCursorShape(shape);
  video.SetCursorPosition(cursorColumn, cursorRow);
  for (std::uint16_t button = 0; button < 3; ++button) state.mouse.MousePresses(button);
  return result;
}

void ShowKeyRowMessage(ViewerState& state, std::string_view message) {
  SaveKeyRow(state);
  WriteKeyRow(state, message.substr(0, std::min<std::size_t>(message.size(), kRowWidth)));
}

void RestoreKeyRow(ViewerState& state) {
  std::vector<platform::Cell>& saved = state.Search.savedKeyRow;
  platform::VideoState& video = state.machine.Video();
  for (std::size_t column = 0; column < saved.size(); ++column) {
    video.WriteCell(static_cast<int>(column), KeyRow(state), saved[column]);
  }
  // Without this, the next SaveKeyRow would keep the old copy and a later restore would draw an
  // outdated row.
  saved.clear();
}

}  // namespace tessary::viewer
