#include "viewer/startup/arriving_input.h"

#include <span>
#include <vector>

#include "document/document_encoding.h"
#include "document/page_record.h"
#include "screen/keyboard_reader.h"
#include "viewer/render/screen_layout.h"
#include "viewer/render/screen_reader.h"
#include "viewer/startup/document_files.h"

namespace tessary::viewer {

namespace {

// One read asks for at most this much, so that the count of bytes moves as a
// large input comes; one look while the user reads takes at most a few of them,
// so that keys are never kept waiting for long.
constexpr std::size_t kReadBytes = std::size_t{1} << 20;
constexpr std::size_t kBytesPerLook = std::size_t{8} << 20;

[[noreturn]] void StopReading(ViewerState& state, document::LoadError error) {
  StopUnableToOpen(state.console, kStandardInputTitle, error);
}

void ShowCount(ViewerState& state, int row, std::string_view label, std::int64_t count) {
  state.console.MoveCursor(20, row);
  state.console.WriteText(label);
  state.console.WriteText(static_cast<long>(count));
}

// Room for the next read; empty when the reserve is full: the document holds the
// most it may (one byte more makes it too large).
std::span<std::uint8_t> RoomToRead(ViewerState& state) {
  const std::span<std::uint8_t> room = state.DocumentFile.GrowthRoom(kReadBytes);
  if (room.empty() && state.DocumentFile.Held() < document::kLargestFileSize) {
    StopReading(state, document::LoadError::OutOfMemory);
  }
  return room;
}

// With the reserve full, what the input does next: a byte more stops the viewer,
// its end is the end (End), and a pause is Nothing.
platform::InputStream::Arrival NextAtTheLimit(ViewerState& state, platform::InputStream& input,
                                              bool wait) {
  using Arrival = platform::InputStream::Arrival;
  std::uint8_t beyond = 0;
  const std::span<std::uint8_t> probe(&beyond, 1);
  Arrival next;
  if (wait) {
    const std::optional<std::size_t> count = input.Read(probe);
    next = !count ? Arrival{Arrival::Kind::Failed, 0}
                  : Arrival{*count == 0 ? Arrival::Kind::End : Arrival::Kind::Bytes, *count};
  } else {
    next = input.ReadArrived(probe);
  }
  if (next.kind == Arrival::Kind::Failed) StopReading(state, document::LoadError::ShortRead);
  if (next.kind == Arrival::Kind::Bytes) StopReading(state, document::LoadError::TooLarge);
  return next;
}

// Takes `count` bytes just read into the room as held, its whole lines shown.
void HoldRead(ViewerState& state, std::size_t count) {
  document::HoldArrivedBytes(state.DocumentFile, count);
  if (static_cast<std::uint64_t>(state.DocumentFile.Held()) > state.inputRoom) {
    StopReading(state, document::LoadError::NoRoom);
  }
}

// Adds the pages of the lines that now show to the index.
void IndexNewLines(ViewerState& state) {
  const auto attend = [&state] { state.machine.AttendDuringWork(); };
  if (!state.arrivingIndex.TakeNewLines(state.DocumentFile, state.IndexFile, attend)) {
    StopReading(state, document::LoadError::TooManyPages);
  }
}

// The input has ended: all of it shows, its last pages are indexed and its
// encoding is decided from the whole. True when the encoding changed.
bool FinishInput(ViewerState& state) {
  state.inputArriving = false;
  state.DocumentFile.Reveal(state.DocumentFile.Held());
  IndexNewLines(state);
  const text::TextEncoding encoding = document::DocumentEncodingOf(state.DocumentFile);
  const bool changed = encoding != state.documentEncoding;
  state.documentEncoding = encoding;
  return changed;
}

// Whether the first page's first screen has come, and the line after it that
// tells whether the page goes on.
bool FirstScreenArrived(const ViewerState& state) {
  if (state.IndexFile.RecordCount() == 0) return false;
  const document::PageRecord first = document::ReadPageRecord(state.IndexFile, 0);
  ScreenReader reader(state.DocumentFile, LayoutForRows(state.ScreenRows), first.textOffset,
                      text::TextEncoding::Cp437);
  reader.PageGoesOn();
  return reader.NextScreenOffset() < state.DocumentFile.Size();
}

void ShowPageCount(ViewerState& state) {
  if (state.arrivingIndex.Pages() > 0) {
    ShowCount(state, 9, kInputPagesLabel, state.arrivingIndex.Pages());
  }
}

}  // namespace

void ReadInputDocument(ViewerState& state) {
  platform::InputStream* input = state.machine.StandardInput();
  if (input == nullptr) StopReading(state, document::LoadError::Missing);
  state.inputRoom = state.machine.LargestFreeBlock();
  // A redirected file says its size: one too large is refused before it is read.
  if (const std::optional<std::int64_t> coming = input->SizeLeft(); coming && *coming >= 0) {
    if (*coming > document::kLargestFileSize) StopReading(state, document::LoadError::TooLarge);
    if (static_cast<std::uint64_t>(*coming) > state.inputRoom) {
      StopReading(state, document::LoadError::NoRoom);
    }
  }
  // Address space only: memory is taken as the bytes and the records come.
  if (!state.DocumentFile.BeginGrowing(1) ||
      !state.IndexFile.BeginGrowing(document::kPageRecordSize)) {
    StopReading(state, document::LoadError::OutOfMemory);
  }
  state.indexInMemory = true;
  state.inputArriving = true;
  ShowCount(state, 7, kInputBytesLabel, 0);
  for (;;) {
    const std::span<std::uint8_t> room = RoomToRead(state);
    std::optional<std::size_t> count = 0;
    if (room.empty()) {
      NextAtTheLimit(state, *input, true);  // stops the viewer unless the input ends there
    } else {
      count = input->Read(room);
    }
    if (!count) StopReading(state, document::LoadError::ShortRead);
    if (*count == 0) {
      // All of it came before its first screen: it is decided as a whole.
      state.documentEncoding = text::TextEncoding::Cp437;
      FinishInput(state);
      ShowPageCount(state);
      return;
    }
    HoldRead(state, *count);
    ShowCount(state, 7, kInputBytesLabel, state.DocumentFile.Held());
    IndexNewLines(state);
    ShowPageCount(state);
    if (FirstScreenArrived(state)) break;
  }
  // What came so far decides how it shows; the end decides again.
  state.documentEncoding = document::DocumentEncodingOf(state.DocumentFile);
}

bool TakeArrivedInput(ViewerState& state) {
  platform::InputStream* input = state.machine.StandardInput();
  if (!state.inputArriving || input == nullptr) return false;
  const std::int32_t shownBefore = state.DocumentFile.Size();
  // The screen shown ran to the end of what had come: what comes may change it.
  const bool screenAtEnd = state.shownTextEnd >= shownBefore;
  bool encodingChanged = false;
  for (std::size_t taken = 0; taken < kBytesPerLook;) {
    const std::span<std::uint8_t> room = RoomToRead(state);
    using Kind = platform::InputStream::Arrival::Kind;
    const platform::InputStream::Arrival arrival =
        room.empty() ? NextAtTheLimit(state, *input, false) : input->ReadArrived(room);
    if (arrival.kind == Kind::Nothing) break;
    if (arrival.kind == Kind::Failed) StopReading(state, document::LoadError::ShortRead);
    if (arrival.kind == Kind::End) {
      encodingChanged = FinishInput(state);
      break;
    }
    HoldRead(state, arrival.count);
    taken += arrival.count;
  }
  if (state.inputArriving) IndexNewLines(state);
  return encodingChanged || (screenAtEnd && state.DocumentFile.Size() != shownBefore);
}

std::optional<std::uint32_t> FindArrivedPage(ViewerState& state, std::string_view name) {
  // The table follows the index as it grows; a complete one is left as it is.
  if (state.documentFromInput) state.Pages.AddNewRecords(state.IndexFile);
  return state.Pages.Find(name);
}

PageWait WaitForArrivingPage(ViewerState& state, std::string_view name) {
  screen::TextConsole& console = state.console;
  platform::Machine& machine = state.machine;
  platform::KeyboardBuffer& keyboard = machine.Keyboard();
  // What the notice covers, put back as it was when a key cancels the wait.
  platform::VideoState& video = machine.Video();
  std::vector<platform::Cell> covered;
  for (int row = 0; row < video.Rows(); ++row) {
    for (int column = 0; column < platform::kScreenColumns; ++column) {
      covered.push_back(video.ReadCell(column, row));
    }
  }
  const int cursorColumn = console.CursorColumn();
  const int cursorRow = console.CursorRow();
  const TextAttribute attribute = console.CurrentAttribute;
  const auto uncover = [&] {
    std::size_t cell = 0;
    for (int row = 0; row < video.Rows(); ++row) {
      for (int column = 0; column < platform::kScreenColumns; ++column) {
        video.WriteCell(column, row, covered[cell++]);
      }
    }
    console.MoveCursor(cursorColumn, cursorRow);
    console.CurrentAttribute = attribute;
  };
  console.CurrentAttribute = state.Colours.normal;
  console.ClearWindow();
  console.MoveCursor(20, 5);
  console.WriteText(kReadingInputNotice);
  const auto showCounts = [&] {
    ShowCount(state, 7, kInputBytesLabel, state.DocumentFile.Held());
    ShowCount(state, 9, kInputPagesLabel, state.arrivingIndex.Pages());
  };
  showCounts();
  for (;;) {
    if (const std::optional<std::uint32_t> found = FindArrivedPage(state, name)) {
      return {PageWaitEnd::Arrived, *found};
    }
    if (!state.inputArriving) return {PageWaitEnd::InputEnded};
    if (!keyboard.Empty()) {
      screen::ReadKeyCode(machine);
      uncover();
      return {PageWaitEnd::Cancelled};
    }
    if (machine.TakeDocumentArrival()) {
      TakeArrivedInput(state);
      showCounts();
      continue;
    }
    machine.WaitForInput();
  }
}

}  // namespace tessary::viewer
