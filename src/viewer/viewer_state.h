#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "document/arriving_index.h"
#include "document/encoding_scan.h"
#include "document/memory_file.h"
#include "document/page_lookup.h"
#include "document/page_name_order.h"
#include "document/page_record.h"
#include "mouse/mouse_services.h"
#include "platform/machine.h"
#include "screen/text_console.h"
#include "text/short_string.h"
#include "text/text_attribute.h"
#include "text/text_encoding.h"
#include "viewer/state/link_table.h"
#include "viewer/state/screen_history.h"
#include "viewer/state/search_state.h"
#include "viewer/state/visit_history.h"

namespace tessary::viewer {

// The viewer's colours.
struct ColourScheme {
  TextAttribute normal = 0x1B;    // page text and the page area
  TextAttribute selected = 0x6E;  // the highlighted link, the titles in the frame
  TextAttribute link = 0x1E;      // links
  std::uint8_t border = 0x03;     // screen background, key summary, CGA border, mouse pointer
  // A found text: black on grey, unlike the highlight and the links in 8, 16 and
  // more colours (the monochrome scheme underlines it).
  TextAttribute match = 0x70;
};

// Bits of LineModeFlags.
inline constexpr std::uint8_t kLineModeCapable = 0x01;   // EGA or VGA: 43/50 rows possible
inline constexpr std::uint8_t kLineModeSwitched = 0x04;  // the viewer loaded the 8x8 font

// The program title and our line after it, in the frame, on the help screen and
// on the document-choice screen (at most 36 characters).
inline constexpr std::string_view kProgramTitle = "Tessary V1.4 ";
inline constexpr std::string_view kMakerNotice = "Free hypertext for the terminal";

// Everything the viewer keeps for the whole run. The driver owns one and passes it
// down; nothing else is global.
// Capitalised fields are the original design's program-wide variables and the
// tables beside them (DocumentName, CurrentPage, ScreenRows, Links, ...), named as
// its rules name them; the lowerCamel fields are what this viewer keeps besides.
struct ViewerState {
  explicit ViewerState(platform::Machine& onMachine)
      : machine(onMachine), console(onMachine), mouse(onMachine) {}

  platform::Machine& machine;
  screen::TextConsole console;
  mouse::MouseServices mouse;

  // The command tail as the program received it (at most 127 characters are read).
  std::string commandTail;
  // The page the command line named to start at; empty for the home page.
  std::string startPageName;
  // The document's name without extension, as shown (80 characters at most).
  TextLine DocumentName;
  // The same name in full, for opening the files: a long path must still open.
  std::string documentPath;
  // The user left the document choice without choosing: nothing is to be opened.
  bool documentChoiceCancelled = false;
  // The document came from standard input ("-"): it is held from then on, never
  // read again, and its index is only in memory.
  bool documentFromInput = false;
  // The document from standard input is still coming: what came is shown, and
  // the rest is read while the user reads (startup/arriving_input).
  bool inputArriving = false;
  // Its page index as far as it has come, and the memory free when it began to
  // come, which all of it must fit in.
  document::ArrivingPageIndex arrivingIndex;
  std::size_t inputRoom = 0;
  // A file named as it stands, no document of its name being there: it is read as
  // a document, its name whole, and its index is only in memory.
  std::string plainFile;
  document::MemoryFile DocumentFile;
  // How the document's bytes show: decided once each time it is loaded.
  text::TextEncoding documentEncoding = text::TextEncoding::Cp437;
  // That is code page 437 only for now: the document is still to be read for it
  // (SettleEncoding).
  bool encodingUndecided = false;
  // A large document's encoding is decided on a thread of its own (after a guess
  // from the first screen's bytes), its result taken at a wait. Declared after the
  // document, so that it ends first.
  document::EncodingScan encodingScan;
  // Where the text on the screen ends in the document: the last screen drew the
  // bytes before it.
  std::int32_t shownTextEnd = 0;
  document::MemoryFile IndexFile;
  // Finds pages by name in IndexFile; built again whenever the index is loaded.
  document::PageLookup Pages;
  // The page names in case-blind order, for completing a name typed at the go-to
  // prompt: made when first needed, and again once Pages is built anew (the
  // generation it was made for tells).
  document::PageNameOrder pageNames;
  std::optional<std::uint64_t> pageNamesGeneration;
  // The index could not be written and was built in memory instead.
  bool indexInMemory = false;
  // A large document's kept index was taken without a look at every record: each
  // record is checked before it is followed, and all of them by the page lookup's
  // build, whose finding is taken at a wait.
  bool indexUnchecked = false;
  // The load's work behind the screen (the encoding scan, the page lookup's build)
  // is still to be started: it starts once the first screen has gone out.
  bool backgroundWorkDue = false;
  bool encodingScanDue = false;
  document::PageRecord CurrentPage;
  PageName CurrentPageName;
  PageName HomePageName;

  // Start-up settings.
  ColourScheme Colours;
  std::uint8_t ScreenRows = 25;
  std::uint8_t BottomLinkRow = 20;
  std::uint8_t LineModeFlags = 0;
  TextAttribute SavedAttribute = 0x07;
  std::uint8_t SavedMode = 3;
  std::uint8_t AdapterCode = 0;
  // The command line asked for 43 or 50 rows (kept for a display that changes).
  bool tallScreenRequested = false;

  LinkTable Links;
  ScreenHistory History;
  // The link the next selection loop highlights first: 1, or the one a screen
  // gone back or forward to was left with.
  std::int16_t firstSelection = 1;
  // The screens left by page links, for going back and forward; and the search.
  VisitHistory Visits;
  SearchState Search;
  // What the command line said about following changes to the document file
  // (--watch, --no-watch); when it said nothing, TESSARY_WATCH=0 turns it off.
  std::optional<bool> watchRequested;
  // The file could not be read after a change: the screen still shows the text as
  // it was before.
  bool keptTextShown = false;
  // A message for the key summary row once the page is shown again (a program that
  // could not be found), shown until the next key; empty when there is none.
  std::string pendingKeyRowMessage;
};

}  // namespace tessary::viewer
