#include "viewer/startup/settings.h"

#include <array>

#include "screen/display_adapter.h"
#include "screen/file_picker.h"
#include "text/ascii_case.h"
#include "viewer/render/screen_layout.h"
#include "viewer/startup/command_tail.h"
#include "viewer/startup/document_name.h"

namespace tessary::viewer {

namespace {

// Colours for the grey and monochrome text modes 2 and 7, and for every other mode.
// In monochrome the highlight is already reversed, so a found text is underlined.
constexpr ColourScheme kMonochromeColours{0x07, 0x70, 0x0F, 0x07, 0x01};
constexpr ColourScheme kColourColours{0x1B, 0x6E, 0x1E, 0x03, 0x70};

// Looks for a found text, the scheme's own first, for when switches give the text,
// the links or the highlight the scheme's: at least one of four is always free.
constexpr std::array<TextAttribute, 4> kMonochromeMatchLooks{0x01, 0x09, 0x70, 0x0F};
constexpr std::array<TextAttribute, 4> kColourMatchLooks{0x70, 0x2F, 0x4F, 0x0F};

// A found text never looks like page text, a link or the highlighted link.
void KeepMatchLookApart(ColourScheme& colours, bool monochrome) {
  for (const TextAttribute look : monochrome ? kMonochromeMatchLooks : kColourMatchLooks) {
    if (look != colours.normal && look != colours.link && look != colours.selected) {
      colours.match = look;
      return;
    }
  }
}

constexpr std::uint16_t kTallTextMode = 0x103;  // mode 3 with the 8x8 font

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// An EGA or VGA shows 43 or 50 rows only if the machine can load the 8x8 font;
// a terminal too small for 50 rows cannot, so the 43 switch is ignored there.
bool CanShowTallScreens(ViewerState& state) {
  return state.AdapterCode >= screen::EGAMono && state.AdapterCode <= screen::VGAColour &&
         state.machine.Video().Answers().font8x8Available;
}

std::uint8_t TallScreenRows(const ViewerState& state) {
  return state.AdapterCode < screen::VGAMono ? 43 : 50;
}

// The name of a document that can be opened: what the driver will open, the name
// without its extension and with ".tsy".
bool NamesDocument(platform::DosFiles& files, std::string_view name) {
  const std::string_view trimmed = WithoutTrailingBlanks(name);
  return !trimmed.empty() && files.IsRegularFile(DocumentBaseName(files, trimmed) + ".tsy");
}

// Here "/" also separates directories. A first word that was ended by a "/" is
// carried on across the following "/"s when the longer name leads to an existing
// document, the longest such name winning; the switches then start after it. So
// "MANUAL/N1F" still names MANUAL, while "docs/guide /N1F" names docs/guide and a
// tail "/home/me/guide" the document at that path.
bool IsSwitchLetter(char c) {
  const char letter = text::AsciiUpper(c);
  return letter == 'N' || letter == 'L' || letter == 'S' || letter == 'B' || letter == '4';
}

bool IsSwitchWord(std::string_view word) {
  std::uint8_t ignored = 0;
  return !word.empty() && IsSwitchLetter(word.front()) && ParseSwitchValue(word, ignored);
}

void TakeDirectories(platform::DosFiles& files, std::string& word, std::string& tail) {
  std::size_t end = tail.size();  // the candidate name ends here: at a "/" or the end
  while (true) {
    const std::string candidate = word + '/' + tail.substr(0, end);
    if (NamesDocument(files, candidate)) {
      word = candidate;
      tail.erase(0, end < tail.size() ? end + 1 : end);
      return;
    }
    if (end == 0) break;
    end = tail.rfind('/', end - 1);
    if (end == std::string::npos) break;
  }
  // No document there. A "/" after a name that is an existing directory still
  // separates directories, unless a switch follows it, so that the message about
  // a missing "../docs/guide" names that path.
  while (!word.empty() || (!tail.empty() && tail.front() != '/')) {
    if (tail.empty() || word.ends_with(' ')) return;
    const std::size_t slash = tail.find('/');
    const std::string piece = tail.substr(0, slash);
    if (IsSwitchWord(piece)) return;
    const bool directory = word.empty() ? files.IsDirectory("/" + piece) : files.IsDirectory(word);
    if (!directory) return;
    word += '/' + piece;
    tail.erase(0, slash == std::string::npos ? tail.size() : slash + 1);
  }
}

void ApplySwitch(ViewerState& state, std::string_view word) {
  std::uint8_t value = 0;
  if (!ParseSwitchValue(word, value)) return;
  switch (text::AsciiUpper(word.front())) {
    case 'N':
      state.Colours.normal = value;
      break;
    case 'L':
      state.Colours.link = value;
      break;
    case 'S':
      state.Colours.selected = value;
      break;
    case 'B':
      state.Colours.border = value;
      break;
    case '4':  // written 43
      if (value == 3) state.tallScreenRequested = true;
      if (value == 3 && (state.LineModeFlags & kLineModeCapable) != 0) {
        state.LineModeFlags |= kLineModeSwitched;
        state.console.SetTextMode(kTallTextMode);
        state.ScreenRows = TallScreenRows(state);
      }
      break;
    default:
      break;
  }
}

}  // namespace

std::string NextCommandWord(std::string& tail) {
  const std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string::npos) {
    tail.clear();
    return {};
  }
  tail.erase(0, start);
  const std::size_t slash = tail.find('/');
  std::string word;
  if (slash == std::string::npos) {
    word.swap(tail);
  } else {
    word = tail.substr(0, slash);
    tail.erase(0, slash + 1);
  }
  return word;
}

bool ParseSwitchValue(std::string_view word, std::uint8_t& value) {
  if (word.size() < 2) return false;  // the letter and at least one digit
  std::uint64_t number = 0;
  for (const char c : word.substr(1)) {
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    number = number * 16 + static_cast<std::uint64_t>(digit);
    if (number > 0xFFFFFFFFu) return false;
  }
  value = static_cast<std::uint8_t>(number & 0xFF);
  return true;
}

void LoadSettings(ViewerState& state) {
  screen::TextConsole& console = state.console;
  const std::uint16_t startupMode = console.StartupMode();
  // 25 rows, or the 24 of a display with one row less, as the BIOS reports them.
  state.ScreenRows = static_cast<std::uint8_t>(state.machine.Video().Answers().textModeRows);
  state.SavedMode = static_cast<std::uint8_t>(startupMode & 0xFF);
  state.SavedAttribute = console.CurrentAttribute;
  state.LineModeFlags = 0;

  state.AdapterCode = screen::DetectDisplayAdapter(state.machine);
  if (CanShowTallScreens(state)) {
    state.LineModeFlags |= kLineModeCapable;
    // The screen already had more rows: the count is the adapter's, not measured.
    if ((startupMode >> 8) == 1) state.ScreenRows = TallScreenRows(state);
  }

  const bool monochrome = state.SavedMode == 2 || state.SavedMode == 7;
  state.Colours = monochrome ? kMonochromeColours : kColourColours;

  // The name is taken from the whole tail, so that a long path still opens; the
  // switches after it from a working tail of limited length.
  std::string tail = state.commandTail;
  std::string name = NextCommandWord(tail);
  // "-" is standard input, whatever the file system holds.
  state.documentFromInput = IsStandardInputName(name);
  if (!tail.empty() && !state.documentFromInput) TakeDirectories(state.machine.Files(), name, tail);
  state.DocumentName.Assign(name);
  // Trailing blanks are part of the name as shown but of no file name.
  state.documentPath = std::string(WithoutTrailingBlanks(name));

  if (tail.size() > kWorkingTailLength) tail.resize(kWorkingTailLength);
  while (!tail.empty()) ApplySwitch(state, NextCommandWord(tail));
  KeepMatchLookApart(state.Colours, monochrome);

  state.BottomLinkRow = static_cast<std::uint8_t>(LayoutForRows(state.ScreenRows).bottomLinkRow);
  console.ClearWindow();

  if (state.DocumentName.Empty()) {
    console.MoveCursor(20, 21);
    console.WriteText(kProgramTitle);
    console.WriteText(kMakerNotice);
    console.MoveCursor(20, 3);
    console.WriteText("Choose a Tessary document to display");
    // The chosen file's name, or the empty name when the user leaves with Esc.
    std::string chosen;
    screen::PickFile(console, "*.tsy", chosen);
    state.documentChoiceCancelled = chosen.empty();
    state.DocumentName.Assign(chosen);
    state.documentPath = chosen;
  }
}

void SwitchToDisplay(ViewerState& state, std::uint16_t startupMode) {
  state.ScreenRows = static_cast<std::uint8_t>(state.machine.Video().Answers().textModeRows);
  state.AdapterCode = screen::DetectDisplayAdapter(state.machine);
  state.LineModeFlags = 0;
  bool font8x8 = false;
  if (CanShowTallScreens(state)) {
    state.LineModeFlags |= kLineModeCapable;
    font8x8 = (startupMode >> 8) == 1 || state.tallScreenRequested;
    if (font8x8) state.ScreenRows = TallScreenRows(state);
    if (font8x8 && (startupMode >> 8) != 1) state.LineModeFlags |= kLineModeSwitched;
  }
  state.console.SetTextMode(
      static_cast<std::uint16_t>((startupMode & 0xFF) | (font8x8 ? 0x100 : 0)));
  state.BottomLinkRow = static_cast<std::uint8_t>(LayoutForRows(state.ScreenRows).bottomLinkRow);
}

}  // namespace tessary::viewer
