#include "viewer/search/page_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "document/document_format.h"
#include "document/line_end.h"
#include "text/utf8_text.h"
#include "viewer/render/document_text.h"
#include "viewer/render/screen_layout.h"
#include "viewer/render/screen_reader.h"
#include "viewer/search/anchor_scan.h"
#include "viewer/search/byte_finder.h"
#include "viewer/search/match_cells.h"
#include "viewer/search/search_needle.h"

namespace tessary::viewer {

namespace {

static_assert(document::LineEndsAreLineFeedAndMarkOnly(), "the scan looks for LF and 1Ah only");

// Bytes looked through between two looks for a key that stops the search: about a
// millisecond's work, so the stop comes at once while the look costs nothing.
constexpr std::size_t kBytesBetweenLooks = std::size_t{2} << 20;
// What the other work costs, counted in the bytes the scan passes in the same time:
// a compare where a place may begin, and a screen read as it shows. So a document
// where every byte begins a near miss is looked through as promptly.
constexpr std::size_t kCompareCost = 32;
constexpr std::size_t kScreenReadCost = std::size_t{32} << 10;
// How far into a line the screen can show it: in code page 437 the bytes a line
// read keeps. A UTF-8 line shows a number of characters, of any number of bytes.
constexpr std::size_t kShownLineBytes = TextLine::kCapacity;
constexpr std::size_t kShownUtf8Bytes = SIZE_MAX;
// The bytes before a page that a backward search asks the processor to fetch
// while it reads the page.
constexpr std::size_t kBackwardsFetchAhead = std::size_t{8} << 10;
// A link text longer than this is shown cut.
constexpr std::size_t kLinkTextLimit = PageName::kCapacity;

// The length of a link text as the link table keeps it and the renderer shows it:
// cut to its limit, and in a UTF-8 document without a character the cut broke.
std::size_t LinkTextShown(std::string_view text, bool utf8) {
  const text::TextEncoding encoding = utf8 ? text::TextEncoding::Utf8 : text::TextEncoding::Cp437;
  return ShownName(encoding, text.substr(0, kLinkTextLimit), kLinkTextLimit).size();
}

// The bytes that end a line, made once for every page searched.
const ByteSet& LineEnds() {
  static const ByteSet set = [] {
    ByteSet ends;
    ends.Add(document::kLineFeed);
    ends.Add(document::kEndOfFileMark);
    return ends;
  }();
  return set;
}

// The characters the renderer writes for a line: plain text as it stands up to the
// window's right edge, link texts without their marks and cut as the link table
// cuts them; and where each of those pieces ends, as the renderer writes them apart.
void DrawnText(std::string_view line, bool utf8, std::size_t width, std::string& drawn,
               PieceEnds& pieceEnds) {
  const text::TextEncoding encoding = utf8 ? text::TextEncoding::Utf8 : text::TextEncoding::Cp437;
  pieceEnds.clear();
  if (line.find_first_of("<|") == std::string_view::npos) {
    drawn.assign(line.substr(0, BytesWithinCells(encoding, line, width)));
    return;
  }
  drawn.clear();
  std::size_t used = 0;
  for (const document::LineSegment& segment : document::SplitLine(line)) {
    const std::size_t left = width > used ? width - used : 0;
    const std::string_view shown =
        segment.kind == document::SegmentKind::PlainText
            ? segment.text.substr(0, BytesWithinCells(encoding, segment.text, left))
            : segment.text.substr(0, LinkTextShown(segment.text, utf8));
    drawn.append(shown);
    pieceEnds.push_back(drawn.size());
    used += CellCount(encoding, shown);
  }
}

// The document's bytes in one piece: the chunks themselves, which a loaded file
// keeps back to back in one block, or a copy when they lie apart.
class DocumentBytes {
 public:
  explicit DocumentBytes(const document::MemoryFile& file) {
    const std::size_t count = file.ChunkCount();
    if (count == 0) return;
    const std::uint8_t* first = file.Chunk(0).data.get();
    std::size_t size = 0;
    bool together = true;
    for (std::size_t n = 0; n < count; ++n) {
      const document::MemoryChunk& chunk = file.Chunk(n);
      together = together && chunk.data.get() == first + size;
      size += chunk.size;
    }
    if (!together) {
      copy_.reserve(size);
      for (std::size_t n = 0; n < count; ++n) {
        const document::MemoryChunk& chunk = file.Chunk(n);
        copy_.insert(copy_.end(), chunk.data.get(), chunk.data.get() + chunk.size);
      }
      first = copy_.data();
    }
    data_ = first;
    size_ = size;
  }
  const std::uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  std::vector<std::uint8_t> copy_;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// No place to start from or stop before: a whole page. One object for every such
// call, rather than a temporary each time, in which an optimising compiler sees
// bytes it takes for unset.
const std::optional<TextPosition> kWholePage;

// Looks through the pages one at a time. Only the document's bytes are read to
// find places that may hold the text: a vector scan for its first two bytes in
// every case (or its first alone), a compare of folded bytes where they stand, and
// only then the line ends counted up to there. Only a line that passes is looked
// at as its screen shows it, through the screen reader.
class PageSearch {
 public:
  PageSearch(ViewerState& state, const SearchNeedle& needle, bool utf8)
      : state_(state),
        file_(state.DocumentFile),
        bytes_(state.DocumentFile),
        needle_(needle),
        utf8_(utf8),
        shownBytes_(utf8 ? kShownUtf8Bytes : kShownLineBytes),
        layout_(LayoutForRows(state.ScreenRows)) {
    if (needle.SecondBytes()) pairs_.emplace(needle.FirstBytes(), *needle.SecondBytes());
    if (const auto& anchor = needle.RareAnchor()) {
      anchorScan_.emplace(anchor->first, anchor->second);
    }
    const screen::TextConsole& console = state.console;
    window_ = WindowArea{console.WindowLeft(), console.WindowTop(),
                         console.WindowRight() - console.WindowLeft() + 1,
                         console.WindowBottom() - console.WindowTop() + 1};
  }

  // A key came while searching: the search ended without a result.
  bool Stopped() const { return stopped_; }

  // The first place in the page at or after `from` (anywhere in it without one)
  // whose text shows on its screen. The page's text lies before `pageEnd`.
  std::optional<SearchMatch> Search(const document::PageRecord& page, std::size_t pageEnd,
                                    const std::optional<TextPosition>& from) {
    std::optional<SearchMatch> found;
    Scan(page, pageEnd, from, [&](int index, std::size_t lineStart, std::size_t firstColumn) {
      found = FindOnScreen(page, index, static_cast<std::int32_t>(lineStart), firstColumn, SIZE_MAX,
                           false);
      return found.has_value();
    });
    return found;
  }

  // The last place in the page before `before` (anywhere in it without one) whose
  // text shows on its screen. The same scan as Search marks the lines that may hold
  // a place; they are then read from the last back, so that mostly one screen is.
  std::optional<SearchMatch> SearchBack(const document::PageRecord& page, std::size_t pageEnd,
                                        const std::optional<TextPosition>& before) {
    struct Candidate {
      int index;
      std::size_t lineStart;
    };
    std::vector<Candidate> candidates;
    // The pages are visited from the last back, each read forwards: the bytes
    // before this one are read next, so they are asked for now, as the processor
    // fetches ahead only in the direction that reading goes.
    const auto pageStart = static_cast<std::size_t>(std::max<std::int32_t>(page.textOffset, 0));
    const std::size_t ahead = std::min(pageStart, kBackwardsFetchAhead);
    for (std::size_t line = 0; line < ahead; line += 64) {
      __builtin_prefetch(bytes_.Data() + pageStart - ahead + line);
    }
    const auto bound = [&](std::size_t lineStart) {
      return before && lineStart == static_cast<std::size_t>(before->lineOffset) ? before->column
                                                                                 : SIZE_MAX;
    };
    Scan(page, pageEnd, kWholePage, [&](int index, std::size_t lineStart, std::size_t) {
      if (before &&
          (lineStart > static_cast<std::size_t>(before->lineOffset) || bound(lineStart) == 0)) {
        return true;  // nothing from here on lies before it
      }
      candidates.push_back(Candidate{index, lineStart});
      return false;
    });
    if (stopped_) return std::nullopt;
    for (auto candidate = candidates.rbegin(); candidate != candidates.rend(); ++candidate) {
      if (auto match =
              FindOnScreen(page, candidate->index, static_cast<std::int32_t>(candidate->lineStart),
                           0, bound(candidate->lineStart), true)) {
        return match;
      }
    }
    return std::nullopt;
  }

 private:
  // Scans the page's text from `from` (its start without one) for the lines that may
  // show a place of the text, and calls onLine(index, lineStart, firstColumn) for
  // each in turn; onLine returns true to stop. Returns true when onLine or a key
  // stopped the scan.
  template <typename OnLine>
  bool Scan(const document::PageRecord& page, std::size_t pageEnd,
            const std::optional<TextPosition>& from, const OnLine& onLine) {
    // A page of no text still costs its record's read.
    Spend(kCompareCost);
    if (StopsAtLook()) return true;
    const std::uint8_t* data = bytes_.Data();
    const std::size_t size = bytes_.Size();
    const std::size_t end = std::min(size, pageEnd);
    Lines lines(*this, page, from);
    if (!lines.StartsShownLine()) return false;

    // Looks at a place that may begin at byte `hit`, the lines counted up to it once
    // a compare there passes.
    const auto consider = [&](std::size_t hit) {
      Spend(kCompareCost);
      // With the line's start not yet known, one that lies no later: the compare
      // may only pass more often.
      if (!MayMatch(hit, lines.Start(), size)) return Seen::GoesOn;
      if (!lines.CountTo(hit)) return Seen::PageEnded;
      if (hit < lines.Start() || lines.done) return Seen::GoesOn;
      const std::size_t lineStart = lines.Start();
      if (hit - lineStart >= shownBytes_) return Seen::GoesOn;
      if (!MayMatch(hit, lineStart, lineStart + std::min(shownBytes_, size - lineStart))) {
        return Seen::GoesOn;
      }
      lines.done = true;
      const std::size_t firstColumn =
          from && lineStart == static_cast<std::size_t>(from->lineOffset) ? from->column : 0;
      return onLine(lines.index, lineStart, firstColumn) ? Seen::Stopped : Seen::GoesOn;
    };
    // Every place that may begin in [at, before): where a place may begin at all.
    const auto considerEach = [&](std::size_t at, std::size_t before) {
      while (at < before) {
        if (StopsAtLook()) return Seen::Stopped;
        const std::size_t sliceEnd = std::min(before, at + budget_);
        const auto hit = static_cast<std::size_t>(FindBegin(data + at, data + sliceEnd) - data);
        Spend(std::min(hit + 1, sliceEnd) - at);
        if (hit >= sliceEnd) {
          at = sliceEnd;
          continue;
        }
        at = hit + 1;
        if (const Seen seen = consider(hit); seen != Seen::GoesOn) return seen;
      }
      return Seen::GoesOn;
    };

    if (!anchorScan_) return considerEach(lines.Start(), end) == Seen::Stopped;

    // Where the screen leaves no gap, a place is the text's bytes as they stand,
    // marks aside, so a place holds the anchor pair side by side or apart only by
    // marks: the scan stops there, and where a link may leave a gap (AnchorScan).
    // A pair side by side is held to the whole text on the raw bytes; where a mark
    // stands near enough to lie inside a place, or may, the line is looked through
    // for every place that may begin in it, or where the pair stands apart, around it.
    const std::size_t pageStart = lines.Start();
    const std::size_t offset = needle_.RareAnchor()->offset;
    const std::size_t markReach = needle_.MostBytes() + 1;
    const auto wholeLine = [&](std::size_t inside, std::size_t& resume) {
      // From the line feed before it: no later than the line's start.
      const void* feed = inside > pageStart
                             ? ::memrchr(data + pageStart, document::kLineFeed, inside - pageStart)
                             : nullptr;
      const std::size_t lineFrom =
          feed != nullptr
              ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - data) + 1
              : pageStart;
      const auto lineEnd =
          static_cast<std::size_t>(FindAnyOf(data + inside, data + end, LineEnds()) - data);
      Spend(inside - lineFrom);
      resume = std::max(lineEnd, inside + 1);
      return considerEach(lineFrom, lineEnd);
    };
    const auto markNear = [&](std::size_t place) {
      const std::size_t nearFrom = std::max(pageStart, place - std::min(place, markReach));
      const std::size_t to = std::min(end, place + 1 + markReach);
      return FindAnyOf(data + nearFrom, data + to, LinkMarkBytes()) != data + to;
    };
    // Every place that may hold the pair at `place` with marks among its bytes: it
    // begins `offset` bytes before the pair or earlier, by no more than the marks
    // between, and in the pair's line.
    const auto around = [&](std::size_t place) {
      std::size_t first = place;
      for (std::size_t bytes = 0; bytes < offset && first > pageStart;) {
        if (data[first - 1] == document::kLineFeed) break;
        --first;
        if (!LinkMarkBytes().Has(data[first])) ++bytes;
      }
      const std::size_t last = place - std::min(place, offset);
      for (std::size_t hit = first; hit <= last; ++hit) {
        if (!needle_.FirstBytes().Has(data[hit])) continue;
        if (const Seen seen = consider(hit); seen != Seen::GoesOn) return seen;
      }
      return Seen::GoesOn;
    };
    AnchorScan::Cursor cursor;
    std::size_t at = pageStart;
    while (at < end) {
      if (StopsAtLook()) return true;
      const std::size_t sliceEnd = std::min(end, at + budget_);
      AnchorStop stop = AnchorStop::Pair;
      const std::size_t found = anchorScan_->Find(data, size, at, sliceEnd, stop, cursor);
      Spend(std::min(found + 1, sliceEnd) - at);
      if (found >= sliceEnd) {
        at = sliceEnd;
        continue;
      }
      Seen seen = Seen::GoesOn;
      at = found + 1;
      if (stop == AnchorStop::Pair) {
        Spend(kCompareCost);
        const std::size_t hit = found - std::min(found, offset);
        const std::string_view rest(reinterpret_cast<const char*>(data) + hit, size - hit);
        if (found >= pageStart + offset && needle_.MatchAt(rest)) {
          seen = consider(hit);
        } else if (markNear(found)) {
          seen = around(found);
        }
      } else if (stop == AnchorStop::MarkedPair) {
        seen = around(found);
      } else {
        seen = wholeLine(found, at);
      }
      if (seen == Seen::Stopped) return true;
      if (seen == Seen::PageEnded) return false;
    }
    return false;
  }

  enum class Seen : std::uint8_t { GoesOn, Stopped, PageEnded };

  // The lines of the page searched, counted as far as the scan needs them: where
  // the current one starts, its number in the page, and whether it is done with.
  class Lines {
   public:
    Lines(PageSearch& search, const document::PageRecord& page,
          const std::optional<TextPosition>& from)
        : search_(search), from_(from), lineStart_(page.textOffset) {
      search_.screenStarts_.clear();
      done = BeforeFrom();
    }

    std::size_t Start() const { return static_cast<std::size_t>(lineStart_); }

    // Whether the line at the current start is one the page shows; records where
    // each screen starts.
    bool StartsShownLine() {
      const std::size_t size = search_.bytes_.Size();
      // Next goes on while the page does, so every line up to the next page line
      // is shown on some screen.
      if (lineStart_ < 0 || static_cast<std::size_t>(lineStart_) >= size) return false;
      if (search_.bytes_.Data()[lineStart_] == document::kPageMark) return false;
      if (index % search_.layout_.linesPerScreen == 0) {
        search_.screenStarts_.push_back(static_cast<std::int32_t>(lineStart_));
      }
      return true;
    }

    // Counts the lines that end before byte `hit`; false when the page's shown
    // lines end first. Afterwards Start() is that of the line holding `hit`, or
    // lies after it when `hit` is in no line's text.
    bool CountTo(std::size_t hit) {
      const std::uint8_t* data = search_.bytes_.Data();
      while (counted_ < hit) {
        const std::uint8_t* found = FindAnyOf(data + counted_, data + hit, LineEnds());
        const auto lineEnd = static_cast<std::size_t>(found - data);
        search_.Spend(lineEnd - counted_);
        if (lineEnd == hit) {
          counted_ = hit;
          break;
        }
        lineStart_ +=
            document::LineAdvance(static_cast<std::int64_t>(lineEnd) - lineStart_, data[lineEnd]);
        ++index;
        if (!StartsShownLine()) return false;
        counted_ = Start();
        done = BeforeFrom();
      }
      return true;
    }

    int index = 0;
    bool done = false;  // looked at as shown, or before `from`

   private:
    bool BeforeFrom() const { return from_ && lineStart_ < from_->lineOffset; }

    PageSearch& search_;
    const std::optional<TextPosition>& from_;
    std::int64_t lineStart_;
    // Line ends are counted up to here.
    std::size_t counted_ = static_cast<std::size_t>(std::max<std::int64_t>(lineStart_, 0));
  };

  // The next byte in [at, end) where a place of the text may begin: one of its
  // first bytes, and where the second character's bytes are known, one of them or
  // a link mark right after it (read up to the document's end).
  const std::uint8_t* FindBegin(const std::uint8_t* at, const std::uint8_t* end) const {
    if (needle_.SecondBytes()) {
      return pairs_->Find(at, end, bytes_.Data() + bytes_.Size());
    }
    return FindAnyOf(at, end, needle_.FirstBytes());
  }

  void Spend(std::size_t bytes) { budget_ -= std::min(budget_, bytes); }

  // Once the bytes between two looks are spent: whether a key has come.
  bool StopsAtLook() {
    if (budget_ != 0) return false;
    budget_ = kBytesBetweenLooks;
    if (!state_.console.KeyArrived()) return false;
    state_.machine.Keyboard().Take();  // it only stopped the search
    stopped_ = true;
    return true;
  }

  // Whether the line from lineStart, whose shown bytes end at lineEnd, may show the
  // text beginning at byte `hit`: the bytes there match with link marks passed over, or the compare
  // stopped where a link text cut to its limit may have ended, so that the text shown goes on after
  // the link.
  bool MayMatch(std::size_t hit, std::size_t lineStart, std::size_t lineEnd) const {
    const std::string_view rest(reinterpret_cast<const char*>(bytes_.Data()) + hit, lineEnd - hit);
    std::size_t stopped = 0;
    if (needle_.MatchesOverMarks(rest, stopped)) return true;
    // A cut after 37 to 40 bytes of link text (fewer where UTF-8 drops a broken
    // character) puts the link's opening mark 38 to 41 bytes before the cut.
    const std::size_t cutLast = hit + stopped;
    const std::size_t from = std::max(lineStart, hit >= kLinkTextLimit ? hit - kLinkTextLimit : 0);
    const std::uint8_t* data = bytes_.Data();
    for (std::size_t mark = from; mark + kLinkTextLimit - 2 <= cutLast; ++mark) {
      if (data[mark] == '<' || data[mark] == '|') return true;
    }
    return false;
  }

  // Reads the screen that holds line `index` of the page and looks for the text in
  // that line as it shows there, from column firstColumn and before column
  // beforeColumn: the first place, or with `last` the last.
  std::optional<SearchMatch> FindOnScreen(const document::PageRecord& page, int index,
                                          std::int32_t lineOffset, std::size_t firstColumn,
                                          std::size_t beforeColumn, bool last) {
    const auto screen = static_cast<std::size_t>(index / layout_.linesPerScreen);
    SearchMatch walk;
    walk.page = page;
    walk.heading = page.name;
    for (std::size_t n = 0; n < screen; ++n) {
      walk.page.lineCount = static_cast<std::uint8_t>(walk.page.lineCount - layout_.linesPerScreen);
      walk.screens.Push(walk.page.textOffset);
      walk.page.textOffset = screenStarts_[n + 1];
    }
    ReadScreen(walk.page.textOffset);
    const auto line = static_cast<std::size_t>(index % layout_.linesPerScreen);
    if (line >= offsets_.size() || offsets_[line] != lineOffset) return std::nullopt;
    if (FindInLine(walk, line, firstColumn, beforeColumn, last)) return walk;
    return std::nullopt;
  }

  // Reads the screen at offset into the lines as drawn and their offsets, unless it
  // is the one read last.
  void ReadScreen(std::int32_t offset) {
    if (readScreen_ == offset) return;
    Spend(kScreenReadCost);
    readScreen_ = offset;
    drawnLines_.clear();
    pieceEnds_.clear();
    offsets_.clear();
    ScreenReader reader(file_, layout_, offset,
                        utf8_ ? text::TextEncoding::Utf8 : text::TextEncoding::Cp437);
    while (const std::optional<ScreenLine> line = reader.NextLine()) {
      DrawnText(line->text, utf8_, layout_.windowWidth, drawnLines_.emplace_back(),
                pieceEnds_.emplace_back());
      offsets_.push_back(line->offset);
    }
  }

  // Takes the first (or the last) place of line n of the screen read last, in
  // [firstColumn, beforeColumn), whose text shows on the screen into the match.
  bool FindInLine(SearchMatch& walk, std::size_t n, std::size_t firstColumn,
                  std::size_t beforeColumn, bool last) {
    const std::string_view drawn = drawnLines_[n];
    const std::size_t columns = std::min(drawn.size(), beforeColumn);
    for (std::size_t step = firstColumn; step < columns; ++step) {
      const std::size_t at = last ? columns - 1 - (step - firstColumn) : step;
      const std::optional<std::size_t> length = needle_.MatchAt(drawn.substr(at));
      if (!length) continue;
      walk.cells = CellsOfMatch(window_, walk.heading.View(), drawnLines_, pieceEnds_, n, at,
                                *length, utf8_);
      if (!walk.cells.empty()) {
        walk.at = TextPosition{offsets_[n], at};
        return true;
      }
    }
    return false;
  }

  ViewerState& state_;
  document::MemoryFile& file_;
  DocumentBytes bytes_;
  const SearchNeedle& needle_;
  // Finds where the text's first two bytes stand side by side, when both are known.
  std::optional<PairFinder> pairs_;
  // Finds the text's rarest pair, and the links that may leave a gap.
  std::optional<AnchorScan> anchorScan_;
  bool utf8_;
  std::size_t shownBytes_;
  ScreenLayout layout_;
  WindowArea window_;
  std::size_t budget_ = kBytesBetweenLooks;
  bool stopped_ = false;
  // Where each screen of the page searched begins, as far as the scan has come.
  std::vector<std::int32_t> screenStarts_;
  // The screen read last: its lines as drawn and where each starts.
  std::optional<std::int32_t> readScreen_;
  std::vector<std::string> drawnLines_;
  std::vector<PieceEnds> pieceEnds_;
  std::vector<std::int32_t> offsets_;
};

}  // namespace

SearchResult SearchText(ViewerState& state, std::string_view text, TextPosition from,
                        SearchDirection direction) {
  SearchResult result;
  const bool utf8 = SearchesUtf8(state);
  // No shown line is longer, or holds a line end.
  if (text.empty() || (!utf8 && text.size() > TextLine::kCapacity)) return result;
  if (text.find_first_of("\n\x1a") != std::string_view::npos) return result;
  const SearchNeedle needle(text, utf8);
  const document::MemoryFile& index = state.IndexFile;
  const auto count = static_cast<std::uint32_t>(std::max(index.RecordCount(), 0));
  PageSearch search(state, needle, utf8);
  const auto found = [&](std::optional<SearchMatch> match) {
    result.match = std::move(match);
    result.stopped = search.Stopped();
    return result.match.has_value() || result.stopped;
  };

  // Where a page's text ends: at the next page's start (its page line lies
  // between), or the document's end.
  using Record = document::PageRecord;
  const auto endOf = [](const Record& page, const std::optional<Record>& next) {
    return next && next->textOffset > page.textOffset ? static_cast<std::size_t>(next->textOffset)
                                                      : std::numeric_limits<std::size_t>::max();
  };
  // The pages in turn with the record after each, every record read once; `visit`
  // returns false to stop.
  const auto forEachPage = [&](const auto& visit) {
    std::optional<Record> next;
    if (count > 0) next = document::ReadPageRecord(index, 0);
    for (std::uint32_t n = 0; n < count; ++n) {
      const Record page = *next;
      next.reset();
      if (n + 1 < count) next = document::ReadPageRecord(index, n + 1);
      if (!visit(page, next)) return;
    }
  };
  // The same from the last page to the first.
  const auto forEachPageBack = [&](const auto& visit) {
    std::optional<Record> next;
    for (std::uint32_t n = count; n-- > 0;) {
      const Record page = document::ReadPageRecord(index, n);
      if (!visit(page, next)) return;
      next = page;
    }
  };
  // A page whose successor starts at or before `from` holds nothing at or after it.
  const auto before = [&](const std::optional<Record>& next) {
    return next && next->textOffset <= from.lineOffset;
  };

  bool done = false;
  if (direction == SearchDirection::Backwards) {
    // From the page that holds `from` back to the first.
    forEachPageBack([&](const Record& page, const std::optional<Record>& next) {
      if (page.textOffset > from.lineOffset) return true;
      done = found(search.SearchBack(page, endOf(page, next), from));
      return !done;
    });
    if (done) return result;
    // Then around from the end, back to the page that holds `from`.
    forEachPageBack([&](const Record& page, const std::optional<Record>& next) {
      if (before(next)) return false;
      done = found(search.SearchBack(page, endOf(page, next), kWholePage));
      return !done;
    });
    result.wrapped = result.match.has_value();
    return result;
  }

  // From the page that holds `from` to the end.
  forEachPage([&](const Record& page, const std::optional<Record>& next) {
    if (before(next)) return true;
    done = found(search.Search(page, endOf(page, next), from));
    return !done;
  });
  if (done) return result;
  // Then around from the start, up to the page that holds `from`.
  forEachPage([&](const Record& page, const std::optional<Record>& next) {
    if (page.textOffset > from.lineOffset) return false;
    done = found(search.Search(page, endOf(page, next), kWholePage));
    return !done;
  });
  result.wrapped = result.match.has_value();
  return result;
}

std::optional<SearchMatch> FindText(ViewerState& state, std::string_view text, TextPosition from,
                                    SearchDirection direction) {
  return SearchText(state, text, from, direction).match;
}

TextPosition AfterTopLine(ViewerState& state, const document::PageRecord& screen) {
  ScreenReader reader(state.DocumentFile, LayoutForRows(state.ScreenRows), screen.textOffset,
                      state.documentEncoding);
  const std::optional<ScreenLine> top = reader.NextLine();
  return TextPosition{OffsetPlus(screen.textOffset, top ? top->bytes : 0), 0};
}

}  // namespace tessary::viewer
