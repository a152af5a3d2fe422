#include "viewer/render/key_row_prompt.h"

#include <cstddef>
#include <vector>

#include "screen/character_cell.h"
#include "screen/display_adapter.h"
#include "text/utf8_text.h"
#include "viewer/render/screen_layout.h"

namespace tessary::viewer {

namespace {

namespace keys = screen::keys;

constexpr screen::KeyCode kFirstTyped = 0x20;
constexpr screen::KeyCode kLastTyped = 0x7E;
// The row's last cell keeps what the viewer screen put there.
constexpr int kRowWidth = platform::kScreenColumns - 1;

bool ReadsUtf8(const ViewerState& state) {
  return state.documentEncoding == text::TextEncoding::Utf8;
}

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

// The cells that show some text: in a code page 437 document a byte each; in a
// UTF-8 one each character as the console writes it (beyond the code page as a
// stand-in byte with the character beside it, a wide one in two cells, a mark of
// no width composed with the character before it where Unicode can).
std::vector<platform::Cell> CellsOf(std::string_view text, bool utf8) {
  std::vector<platform::Cell> cells;
  if (!utf8) {
    for (const char byte : text) cells.push_back(platform::Cell{static_cast<std::uint8_t>(byte)});
    return cells;
  }
  for (std::size_t at = 0; at < text.size();) {
    const text::DecodedCharacter decoded = text::DecodeCharacter(text.substr(at));
    at += decoded.length;
    const char32_t shown = text::ShownCharacter(decoded.character);
    const int width = text::CharacterWidth(shown);
    if (width == 0) {
      if (!cells.empty()) screen::JoinMark(cells.back(), shown);
      continue;
    }
    if (width == 1) {
      cells.push_back(screen::CellShowing(shown, 0x07));
    } else {
      cells.push_back(platform::Cell{screen::kStandInByte, 0x07, shown});
      cells.push_back(platform::Cell{' ', 0x07, platform::kWideContinuation});
    }
  }
  return cells;
}

// Writes the text over the key summary row in the key summary's own colours,
// blanks after it, and returns the cells it took. The cells are written directly:
// the text window stays active.
int WriteKeyRow(ViewerState& state, std::string_view text) {
  platform::VideoState& video = state.machine.Video();
  const std::uint8_t attribute = state.Search.savedKeyRow.front().attribute;
  std::vector<platform::Cell> cells = CellsOf(text, ReadsUtf8(state));
  // Cut to the row; a wide character cut there is not shown by half.
  const auto width = static_cast<std::size_t>(kRowWidth);
  if (cells.size() > width) {
    if (cells[width].extra == platform::kWideContinuation) cells[width - 1] = platform::Cell{};
    cells.resize(width);
  }
  for (int column = 0; column < kRowWidth; ++column) {
    const auto at = static_cast<std::size_t>(column);
    platform::Cell cell = at < cells.size() ? cells[at] : platform::Cell{};
    cell.attribute = attribute;
    video.WriteCell(column, KeyRow(state), cell);
  }
  return static_cast<int>(cells.size());
}

// Whether a keystroke types a character of the text, and its bytes in the
// document's encoding. A code page 437 document takes the characters 20h to 7Eh
// and, typed beyond ASCII, those the code page has (as their byte); a UTF-8 one
// takes ASCII's and every character that shows as itself.
std::optional<std::string> TypedBytes(const platform::Keystroke& key, bool utf8) {
  if (key.typed == 0) {
    const auto code = static_cast<std::uint8_t>(screen::KeyCodeOf(key));
    if (code < kFirstTyped || code > kLastTyped) return std::nullopt;
    return std::string(1, static_cast<char>(code));
  }
  if (!utf8) {
    if (key.character == 0) return std::nullopt;
    return std::string(1, static_cast<char>(key.character));
  }
  if (text::ShownCharacter(key.typed) != key.typed) return std::nullopt;
  std::string bytes;
  text::AppendUtf8(bytes, key.typed);
  return bytes;
}

// Where the last character of the text begins that Backspace takes back: in UTF-8
// the last one that takes a cell, with the marks of no width after it; a mark at
// the very start goes with the marks after it.
std::size_t LastCharacterStart(std::string_view text, bool utf8) {
  if (!utf8) return text.size() - 1;
  std::size_t last = 0;
  for (std::size_t at = 0; at < text.size();) {
    const text::DecodedCharacter decoded = text::DecodeCharacter(text.substr(at));
    if (text::CharacterWidth(text::ShownCharacter(decoded.character)) != 0) last = at;
    at += decoded.length;
  }
  return last;
}

}  // namespace

std::optional<std::string> ReadKeyRowText(ViewerState& state, std::string_view prompt,
                                          const PromptKeyAction& onKey) {
  platform::VideoState& video = state.machine.Video();
  const platform::CursorShape shape = video.ReadCursorShape();
  const int cursorColumn = video.CursorColumn();
  const int cursorRow = video.CursorRow();
  SaveKeyRow(state);
  screen::RestoreCursor(state.machine);

  const bool utf8 = ReadsUtf8(state);
  // The prompt, the text and the cursor after it fit the row.
  const std::size_t longest =
      static_cast<std::size_t>(kRowWidth) - 1 - CellsOf(prompt, utf8).size();
  std::string text;
  std::optional<std::string> result;
  for (bool done = false; !done;) {
    const int cells = WriteKeyRow(state, std::string(prompt) + text);
    video.SetCursorPosition(cells, KeyRow(state));
    const platform::Keystroke keystroke = screen::ReadKeystroke(state.machine);
    const screen::KeyCode key = screen::KeyCodeOf(keystroke);
    if (onKey && onKey(key, text)) continue;
    const std::optional<std::string> typed = TypedBytes(keystroke, utf8);
    if (typed) {
      std::string longer = text + *typed;
      if (CellsOf(longer, utf8).size() <= longest) text = std::move(longer);
    } else if (key == keys::Enter) {
      result = text;
      done = true;
    } else if (key == keys::Esc || (key == keys::Backspace && text.empty())) {
      done = true;
    } else if (key == keys::Backspace) {
      text.resize(LastCharacterStart(text, utf8));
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
  WriteKeyRow(state, message);
}

void RestoreKeyRow(ViewerState& state) {
  std::vector<platform::Cell>& saved = state.Search.savedKeyRow;
  platform::VideoState& video = state.machine.Video();
  for (std::size_t column = 0; column < saved.size(); ++column) {
    video.WriteCell(static_cast<int>(column), KeyRow(state), saved[column]);
  }
  saved.clear();
}

}  // namespace tessary::viewer
