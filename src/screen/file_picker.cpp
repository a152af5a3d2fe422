#include "screen/file_picker.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/cp437.h"
#include "screen/keyboard_reader.h"
#include "screen/popup_window.h"
#include "text/utf8_text.h"

namespace tessary::screen {

namespace {

constexpr TextAttribute kPlain = 0x12;        // green on blue
constexpr TextAttribute kHighlighted = 0x70;  // black on light grey

// The window's interior has ten grid rows (8 to 17) of three names. More would
// land on the bottom frame row and below the window, where hiding it would not
// restore the screen, so the list stops at 30.
constexpr std::size_t kMostNames = 30;
// A grid column holds 12 characters; a longer name is shown as its first 11 and
// this mark.
constexpr std::size_t kShownLength = 12;
constexpr char kCutMark = '~';

constexpr std::string_view kNoMatch = "No matching files. Esc leaves.";

using NameTable = std::array<std::string, kMostNames>;

// The name as the grid shows it: its characters as code page 437 bytes, "?" for any
// that the code page lacks, for a control character and for a byte that is not
// UTF-8 as the viewer reads it elsewhere (a control byte would move the cursor
// instead of showing), cut to fit a grid column.
std::string ShownName(std::string_view name) {
  std::string shown;
  while (!name.empty()) {
    const text::DecodedCharacter decoded = text::DecodeCharacter(name);
    name.remove_prefix(decoded.length);
    std::optional<std::uint8_t> byte;
    if (decoded.valid && decoded.character >= 0x20) {
      byte = platform::Cp437FromUnicode(decoded.character);
    }
    shown += (byte && *byte >= 0x20) ? static_cast<char>(*byte) : '?';
  }
  if (shown.size() > kShownLength) {
    shown.resize(kShownLength - 1);
    shown += kCutMark;
  }
  return shown;
}

// Cursor to entry i's cell: three entries to a row, 14 columns apart, from (20, 8).
void GridPosition(TextConsole& console, std::size_t i) {
  console.MoveCursor(static_cast<int>(20 + 14 * ((i - 1) % 3)), static_cast<int>(8 + (i - 1) / 3));
}

// Writes entry i over the cells of its name only, then leaves the plain attribute.
void ShowEntry(TextConsole& console, const NameTable& names, std::size_t i, bool highlighted) {
  GridPosition(console, i);
  console.CurrentAttribute = highlighted ? kHighlighted : kPlain;
  console.WriteText(ShownName(names[i - 1]));
  console.CurrentAttribute = kPlain;
}

}  // namespace

void PickFile(TextConsole& console, std::string_view pattern, std::string& name) {
  const std::string searchPattern(pattern);
  const TextAttribute savedAttribute = console.CurrentAttribute;

  PopupWindow window(console);
  window.Init(18, 6, 62, 18, 1, kSingleLineFrame, 2, true);
  window.Show();

  console.CurrentAttribute = kPlain;
  NameTable names;
  std::size_t count = 0;
  for (std::string& found : console.Machine().Files().Search(searchPattern)) {
    if (count == kMostNames) break;
    ++count;
    GridPosition(console, count);
    console.WriteText(ShownName(found));
    names[count - 1] = std::move(found);
  }

  std::size_t selected = 1;
  if (count > 0) {
    ShowEntry(console, names, selected, true);
  } else {
    // Nothing to highlight or to take: say so where the first name would stand.
    GridPosition(console, 1);
    console.WriteText(kNoMatch);
  }

  for (bool done = false; !done;) {
    const KeyCode key = ReadKeyCode(console.Machine());
    std::size_t next = selected;
    switch (key) {
      case keys::Left:
        if (selected > 1) next = selected - 1;
        break;
      case keys::Right:
        if (selected < count) next = selected + 1;
        break;
      case keys::Up:
        if (selected > 3) next = selected - 3;
        break;
      case keys::Down:
        if (selected + 3 <= count) next = selected + 3;
        break;
      case keys::Enter:
        if (count > 0) {
          name = names[selected - 1];
          done = true;
        }
        continue;
      case keys::Esc:
      case keys::LetterQ:  // as in every terminal program
      case keys::CapitalQ:
        name.clear();
        done = true;
        continue;
      default:
        continue;
    }
    if (count == 0) continue;
    ShowEntry(console, names, selected, false);
    selected = next;
    ShowEntry(console, names, selected, true);
  }

  console.CurrentAttribute = savedAttribute;
  window.Hide();
  window.Done();
}

}  // namespace tessary::screen
