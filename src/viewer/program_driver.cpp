#include "viewer/program_driver.h"

#include <cstdlib>
#include <string_view>

#include "document/page_record.h"
#include "screen/display_adapter.h"
#include "screen/keyboard_reader.h"
#include "viewer/navigation/display_change.h"
#include "viewer/navigation/link_selection.h"
#include "viewer/render/closing_notice.h"
#include "viewer/render/page_render.h"
#include "viewer/render/screen_layout.h"
#include "viewer/render/viewer_screen.h"
#include "viewer/startup/document_files.h"
#include "viewer/startup/document_name.h"
#include "viewer/startup/document_search.h"
#include "viewer/startup/settings.h"

namespace tessary::viewer {

namespace {

// A document whose only page line is its last has an index without records. Say
// so in the text window and let the user leave: Esc with the closing notice, q at
// once.
PageLoopStep ShowNoPages(ViewerState& state) {
  screen::TextConsole& console = state.console;
  console.CurrentAttribute = state.Colours.normal;
  console.ClearWindow();
  console.MoveCursor(1, 2);
  console.WriteText("This document has no pages: no line of it begins with @.");
  console.MoveCursor(1, 4);
  console.WriteText("Press <ESC> to quit.");
  for (;;) {
    const screen::KeyCode key = screen::ReadKeyCode(state.machine);
    if (screen::IsQuitKey(key)) return PageLoopStep::QuitNow;
    if (key == screen::keys::Esc) return PageLoopStep::EndViewer;
  }
}

}  // namespace

void StartViewer(ViewerState& state) {
  screen::TextConsole& console = state.console;
  LoadSettings(state);
  if (state.documentChoiceCancelled) {
    // Choosing nothing is no failure: the terminal goes back as it was.
    ShutDownViewer(state, PageLoopStep::QuitNow);
    state.machine.Exit(0);
  }

  // "-" names no file: the document comes from standard input.
  if (!state.documentFromInput) {
    const std::string asGiven = state.documentPath;
    // The name loses its extension; extensions are added as files are opened.
    const std::string base = DocumentBaseName(state.machine.Files(), state.documentPath);
    if (base.size() != state.documentPath.size()) {
      state.DocumentName.Assign(WithoutExtension(state.DocumentName.View()));
    }
    state.documentPath = base;
    // A bare name that is not here is looked for along the document path; the
    // title keeps the name as typed.
    state.documentPath = FindDocument(state.machine, state.documentPath);
    // No document of that name: a file of the name as given is read as itself.
    platform::DosFiles& files = state.machine.Files();
    if (!files.IsRegularFile(state.documentPath + ".tsy") && files.IsRegularFile(asGiven)) {
      state.plainFile = asGiven;
      state.DocumentName.Assign(asGiven);
    }
  }

  console.SetWindow(1, 1, platform::kScreenColumns, state.ScreenRows);
  console.MoveCursor(20, 5);
  if (state.documentFromInput) {
    console.WriteText(kReadingInputNotice);
  } else {
    console.WriteText("Reading file ");
    console.WriteText(state.DocumentName.View());
    if (state.plainFile.empty()) console.WriteText(".TSY");
  }

  LoadDocumentAndIndex(state);
  // An index that still grows is looked up as it stands when a link is followed.
  if (!state.inputArriving) state.Pages.BuildInBackground(state.IndexFile);

  DrawViewerScreen(state);
  StartMousePointer(state);

  if (state.IndexFile.RecordCount() == 0) return;
  state.CurrentPage = document::ReadPageRecord(state.IndexFile, 0);
  state.HomePageName = state.CurrentPage.name;
  state.CurrentPageName = state.HomePageName;
  state.History.Clear();
}

PageLoopStep RunPageLoop(ViewerState& state) {
  if (state.IndexFile.RecordCount() == 0) return ShowNoPages(state);
  for (;;) {
    ShowPage(state, state.CurrentPage);
    BeginLinkSelection(state, state.CurrentPage);
    // With the first screen drawn, a document left undecided is read whole for its
    // encoding (the screen goes out first where it reads alike); one that turns out
    // UTF-8 has the screen drawn again.
    if (SettleEncoding(state)) continue;
    const PageLoopStep step = RunLinkSelection(state, state.CurrentPage);
    if (step != PageLoopStep::ShowPage) return step;
  }
}

void ShutDownViewer(ViewerState& state, PageLoopStep how) {
  screen::TextConsole& console = state.console;
  state.mouse.MouseShow(false);
  console.SetWindow(1, 1, platform::kScreenColumns, console.ScreenRows());
  console.CurrentAttribute = state.SavedAttribute;
  console.ClearWindow();
  if ((state.LineModeFlags & kLineModeSwitched) != 0) console.SetTextMode(state.SavedMode);
  if (state.AdapterCode == screen::CGA) screen::SetBorderColour(state.machine, 0);
  screen::RestoreCursor(state.machine);
  if (how != PageLoopStep::QuitNow) ShowClosingNotice(console);
}

void RunViewer(platform::Machine& machine, std::string commandTail) {
  ViewerState state(machine);
  state.commandTail = std::move(commandTail);
  StartViewer(state);
  ShutDownViewer(state, RunPageLoop(state));
  machine.Exit(0);
  std::abort();  // Exit does not return
}

}  // namespace tessary::viewer
