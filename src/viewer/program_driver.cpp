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

// A document without any page line has an index without records. Say so in the
// text window and let the user leave.
void ShowNoPages(ViewerState& state) {
  screen::TextConsole& console = state.console;
  console.CurrentAttribute = state.Colours.normal;
  console.ClearWindow();
  console.MoveCursor(1, 2);
  console.WriteText("This document has no pages: no line of it begins with @.");
  console.MoveCursor(1, 4);
  console.WriteText("Press <ESC> to quit.");
  while (!screen::IsLeaveKey(screen::ReadKeyCode(state.machine))) {
  }
}

}  // namespace

void StartViewer(ViewerState& state) {
  screen::TextConsole& console = state.console;
  LoadSettings(state);

  // "-" names no file: the document comes from standard input.
  if (!state.documentFromInput) {
    // The name loses its extension; extensions are added as files are opened.
    const std::string base = DocumentBaseName(state.machine.Files(), state.documentPath);
    if (base.size() != state.documentPath.size()) {
      state.DocumentName.Assign(WithoutExtension(state.DocumentName.View()));
    }
    state.documentPath = base;
    // A bare name that is not here is looked for along the document path; the
    // title keeps the name as typed.
    state.documentPath = FindDocument(state.machine, state.documentPath);
  }

  console.SetWindow(1, 1, platform::kScreenColumns, state.ScreenRows);
  console.MoveCursor(20, 5);
  if (state.documentFromInput) {
    console.WriteText(kReadingInputNotice);
  } else {
    console.WriteText("Reading file ");
    console.WriteText(state.DocumentName.View());
    console.WriteText(".TSY");
  }

  LoadDocumentAndIndex(state);
  state.Pages.BuildInBackground(state.IndexFile);

  DrawViewerScreen(state);
  StartMousePointer(state);

  if (state.IndexFile.RecordCount() == 0) {
    ShowNoPages(state);
    return;
  }
  state.CurrentPage = document::ReadPageRecord(state.IndexFile, 0);
  state.HomePageName = state.CurrentPage.name;
  state.CurrentPageName = state.HomePageName;
  state.History.Clear();
}

void RunPageLoop(ViewerState& state) {
  // Without pages StartViewer has said so, and the user has chosen to leave.
  if (state.IndexFile.RecordCount() == 0) return;
  do {
    ShowPage(state, state.CurrentPage);
  } while (RunLinkSelection(state, state.CurrentPage) == PageLoopStep::ShowPage);
}

void ShutDownViewer(ViewerState& state) {
  screen::TextConsole& console = state.console;
  state.mouse.MouseShow(false);
  console.SetWindow(1, 1, platform::kScreenColumns, console.ScreenRows());
  console.CurrentAttribute = state.SavedAttribute;
  console.ClearWindow();
  if ((state.LineModeFlags & kLineModeSwitched) != 0) console.SetTextMode(state.SavedMode);
  if (state.AdapterCode == screen::CGA) screen::SetBorderColour(state.machine, 0);
  screen::RestoreCursor(state.machine);
  ShowClosingNotice(console);
}

void RunViewer(platform::Machine& machine, std::string commandTail) {
  ViewerState state(machine);
  state.commandTail = std::move(commandTail);
  StartViewer(state);
  RunPageLoop(state);
  ShutDownViewer(state);
  machine.Exit(0);
  std::abort();  // Exit does not return
}

}  // namespace tessary::viewer
