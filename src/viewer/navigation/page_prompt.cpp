#include "viewer/navigation/page_prompt.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "document/page_record.h"
#include "viewer/navigation/browse_keys.h"
#include "viewer/render/document_text.h"
#include "viewer/render/key_row_prompt.h"
#include "viewer/render/screen_layout.h"

namespace tessary::viewer {

namespace {

constexpr std::string_view kGoToPrompt = "Go to page: ";
// Columns of names in the list at most: a name and its two blanks take three
// cells or more.
constexpr int kMostListColumns = 25;

bool IsUtf8Continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The text window's cells, kept while the list of names covers them.
class CoveredWindow {
 public:
  explicit CoveredWindow(ViewerState& state)
      : state_(state), layout_(LayoutForRows(state.ScreenRows)) {}
  CoveredWindow(const CoveredWindow&) = delete;
  CoveredWindow& operator=(const CoveredWindow&) = delete;

  void Keep() {
    if (!cells_.empty()) return;
    const platform::VideoState& video = state_.machine.Video();
    for (int row = layout_.windowTop; row <= layout_.windowBottom; ++row) {
      for (int column = layout_.windowLeft; column <= layout_.windowRight; ++column) {
        cells_.push_back(video.ReadCell(column - 1, row - 1));
      }
    }
  }

  void PutBack() {
    if (cells_.empty()) return;
    platform::VideoState& video = state_.machine.Video();
    std::size_t at = 0;
    for (int row = layout_.windowTop; row <= layout_.windowBottom; ++row) {
      for (int column = layout_.windowLeft; column <= layout_.windowRight; ++column) {
        video.WriteCell(column - 1, row - 1, cells_[at++]);
      }
    }
    cells_.clear();
  }

 private:
  ViewerState& state_;
  ScreenLayout layout_;
  std::vector<platform::Cell> cells_;
};

// Tab at the prompt: the first completes, the one after it lists.
class NameCompletion {
 public:
  explicit NameCompletion(ViewerState& state) : state_(state), window_(state) {}

  bool OnKey(screen::KeyCode key, std::string& text) {
    const bool listing = lastWasTab_;
    lastWasTab_ = key == screen::keys::Tab;
    if (!lastWasTab_) return false;
    if (listing) {
      List(text);
    } else {
      Complete(text);
    }
    return true;
  }

  void PutBackWindow() { window_.PutBack(); }

 private:
  void Complete(std::string& text) {
    const document::PageNameOrder& names = PageNamesOf(state_);
    const document::PageNameOrder::Candidates candidates = names.Complete(text);
    if (candidates.count == 0) return;
    std::size_t length = candidates.common.size();
    // A UTF-8 character is completed whole or not at all.
    const std::string_view first = names.NameAt(candidates.first);
    if (state_.documentEncoding == text::TextEncoding::Utf8) {
      while (length > 0 && length < first.size() && IsUtf8Continuation(first[length])) --length;
    }
    // The start typed stays when the names part inside a character.
    if (length >= text.size()) text.assign(first.substr(0, length));
  }

  // Fills the text window column by column with the names that begin with the
  // text, in order, as many columns as the widest of those shown lets fit; when
  // they do not all fit, the last row says how many more there are.
  void List(const std::string& text) {
    const document::PageNameOrder& names = PageNamesOf(state_);
    const document::PageNameOrder::Candidates candidates = names.Complete(text);
    const ScreenLayout layout = LayoutForRows(state_.ScreenRows);
    const int rows = layout.windowBottom - layout.windowTop + 1;
    const int width = static_cast<int>(layout.windowWidth);
    const text::TextEncoding encoding = state_.documentEncoding;

    // The cells of each name that any layout could show.
    const std::size_t mostShown =
        std::min<std::size_t>(candidates.count, static_cast<std::size_t>(rows) * kMostListColumns);
    std::vector<int> cells;
    for (std::size_t n = 0; n < mostShown; ++n) {
      const std::string_view name = names.NameAt(candidates.first + n);
      cells.push_back(
          static_cast<int>(CellCount(encoding, ShownName(encoding, name, PageName::kCapacity))));
    }
    int columns = kMostListColumns;
    std::size_t shown = 0;
    for (; columns > 1; --columns) {
      shown = Shown(candidates.count, rows, columns);
      const int widest = shown == 0 ? 0 : *std::max_element(cells.begin(), cells.begin() + shown);
      if (widest + 2 <= width / columns) break;  // two blanks after each name
    }
    shown = Shown(candidates.count, rows, columns);
    const int columnWidth = width / columns;
    const auto rowsUsed = static_cast<int>((shown + columns - 1) / columns);

    window_.Keep();
    screen::TextConsole& console = state_.console;
    const TextAttribute attribute = console.CurrentAttribute;
    console.CurrentAttribute = state_.Colours.normal;
    console.ClearWindow();
    for (std::size_t n = 0; n < shown; ++n) {
      const auto column = static_cast<int>(n) / rowsUsed;
      const auto row = static_cast<int>(n) % rowsUsed;
      console.MoveCursor(1 + column * columnWidth, 1 + row);
      const std::string_view name = names.NameAt(candidates.first + n);
      WriteDocumentText(console, encoding, ShownName(encoding, name, PageName::kCapacity));
    }
    if (shown < candidates.count) {
      console.MoveCursor(1, rows);
      console.WriteText("... and " + std::to_string(candidates.count - shown) + " more");
    }
    console.CurrentAttribute = attribute;
  }

  // How many names a list of so many columns shows: all when they fit, else the
  // rows but the last (which counts the rest) full.
  static std::size_t Shown(std::size_t count, int rows, int columns) {
    const auto all = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    if (count <= all) return count;
    return static_cast<std::size_t>(rows - 1) * static_cast<std::size_t>(columns);
  }

  ViewerState& state_;
  CoveredWindow window_;
  bool lastWasTab_ = false;
};

// The record of the page a name typed leads to, and the name as the document
// spells it: the page a link of that text leads to, or else the first whose name
// is the same letter case aside.
struct NamedPage {
  std::uint32_t record = 0;
  std::string name;
};

std::optional<NamedPage> FindNamedPage(ViewerState& state, std::string_view typed) {
  const PageName asLink(typed);
  if (const std::optional<std::uint32_t> record = state.Pages.Find(asLink.View())) {
    return NamedPage{*record, std::string(asLink.View())};
  }
  const document::PageNameOrder& names = PageNamesOf(state);
  const std::size_t position = names.FindIgnoringCase(asLink.View());
  if (position == names.Size()) return std::nullopt;
  return NamedPage{names.RecordAt(position), std::string(names.NameAt(position))};
}

}  // namespace

const document::PageNameOrder& PageNamesOf(ViewerState& state) {
  const std::uint64_t generation = state.Pages.Generation();
  if (state.pageNamesGeneration != generation) {
    state.pageNames.Build(state.IndexFile);
    state.pageNamesGeneration = generation;
  }
  return state.pageNames;
}

void GoToNamedPage(ViewerState& state, LinkSelection& loop) {
  NameCompletion completion(state);
  const std::optional<std::string> typed =
      ReadKeyRowText(state, kGoToPrompt, [&completion](screen::KeyCode key, std::string& text) {
        return completion.OnKey(key, text);
      });
  completion.PutBackWindow();
  if (!typed || typed->empty()) return;
  const std::optional<NamedPage> page = FindNamedPage(state, *typed);
  if (!page || page->record >= static_cast<std::uint32_t>(state.IndexFile.RecordCount())) {
    ShowKeyRowMessage(state, std::string(kNoPageMessage) + *typed);
    return;
  }
  RecordVisit(state, loop);
  state.CurrentPageName = PageName(page->name);
  loop.page = document::ReadPageRecord(state.IndexFile, page->record);
  state.History.Clear();
  loop.done = true;
}

}  // namespace tessary::viewer
