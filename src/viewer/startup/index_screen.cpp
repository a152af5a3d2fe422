/*
 * Builds a document's page index behind a progress screen. EnsureIndex and RebuildIndex hand the
 * document layer a callback that runs BuildIndex, so the screen is drawn only if that layer calls
 * it. BuildIndex in turn gives SaveIndex a callback for the record count, then waits for a key and
 * returns whether the index was saved.
 */
#include "viewer/startup/index_screen.h"

#include <new>

#include "screen/keyboard_reader.h"
#include "screen/run_time_error.h"

namespace tessary::viewer {

namespace {

// Where a failed allocation of the index builder is reported from.
constexpr std::uint32_t kPlaceIndexRecords = 0x0001'0002;

}  // namespace

bool BuildIndex(screen::TextConsole& console, std::string_view indexName,
                std::string_view shownName, document::MemoryFile& document,
                std::vector<std::uint8_t>& records, std::int64_t linksChanged) {
  console.MoveCursor(20, 7);
  console.WriteText("Building index for file ");
  console.WriteText(shownName);
  console.WriteText(".TSY");
  console.MoveCursor(20, 9);
  console.WriteText("Keys: ");

  // The count only grows, so each number covers the one before it.
  const auto showCount = [&console](std::uint32_t recordCount) {
    console.MoveCursor(26, 9);
    console.WriteText(static_cast<long>(recordCount));
  };
  bool saved = false;
  // Holds the last count reported, drawn or not, so that the final figure can still be written
  // once SaveIndex has returned.
  std::uint32_t counted = 0;
  try {
    saved = document::SaveIndex(console.Machine(), indexName, document, records, linksChanged,
                                [&](std::uint32_t recordCount) {
                                  // Written as the screen is presented, not for every
                                  // record: a dense document has a page a line.
                                  counted = recordCount;
                                  if (console.Machine().PresentationDue()) showCount(counted);
                                });
  } catch (const std::bad_alloc&) {
    // This ends the program, so the notice below stands for a SaveIndex that returned false, not
    // for exhausted memory.
    screen::RunTimeError(console, screen::kErrorHeapExhausted, kPlaceIndexRecords);
  }
  // The last report may have come when no presentation was due: with reports of 40 and 57 and only
  // the first drawn, the screen holds 40 until this writes 57. A count of zero leaves the place
  // blank.
  if (counted > 0) showCount(counted);
  if (!saved) {
    console.MoveCursor(20, 10);
    console.WriteText(kIndexNotSavedNotice);
  }
  console.MoveCursor(20, 11);
  console.WriteText("Press a key to continue ");
  screen::ReadKeyCode(console.Machine());
  return saved;
}

document::IndexOutcome EnsureIndex(screen::TextConsole& console, std::string_view indexName,
                                   std::string_view shownName, document::MemoryFile& document,
                                   document::MemoryFile& index, std::string_view documentFile,
                                   std::int64_t mostIndexBytes, document::RecordCheck check) {
  return document::LoadOrBuildIndex(
      console.Machine(), indexName, document, index,
      [&](std::vector<std::uint8_t>& records, std::int64_t linksChanged) {
        return BuildIndex(console, indexName, shownName, document, records, linksChanged);
      },
      documentFile, mostIndexBytes, check);
}

document::IndexOutcome RebuildIndex(screen::TextConsole& console, std::string_view indexName,
                                    std::string_view shownName, document::MemoryFile& document,
                                    document::MemoryFile& index, std::int64_t linksChanged) {
  return document::BuildIndexAnew(
      console.Machine(), indexName, document, index,
      [&](std::vector<std::uint8_t>& records, std::int64_t changed) {
        // BuildIndex gets the count handed to the callback; the outer linksChanged goes to
        // BuildIndexAnew.
        return BuildIndex(console, indexName, shownName, document, records, changed);
      },
      linksChanged);
}

}  // namespace tessary::viewer
