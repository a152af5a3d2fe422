/*
 * Loads a document into an offscreen viewer, walks its pages at several screen heights and turns
 * what a reader would run into there into diagnostics. CheckDocument owns the viewer and the
 * report, and Checker works on an outline of the loaded bytes and appends to the report's list.
 * The checks depend on their order: the existence of pages comes first, and reachability comes
 * last because it follows the links gathered while the screens were walked at 25 rows. The list is
 * sorted only once the checks are done. RunCheck repeats this for each name and folds the results
 * into one exit status.
 */
#include "tools/check/document_check.h"

#include <algorithm>
#include <array>
#include <deque>
#include <utility>

#include "document/document_format.h"
#include "text/terminal_text.h"
#include "tools/check/document_outline.h"
#include "tools/check/line_check.h"
#include "tools/link_targets.h"
#include "tools/screen_walk.h"
#include "tools/text_utf8.h"
#include "tools/tool_viewer.h"

namespace tessary::tools {

namespace {

// The screens of 25 rows, of 24 (a 24-row terminal), and of 43 (an EGA) and 50 (a
// VGA) that /43 gives. The first is the one the other checks walk.
constexpr std::array<int, 4> kScreenRows = {25, 24, 43, 50};
// The message in CheckLinkCount writes this limit out as 40, so the two have to change together.
constexpr int kMaxLinks = viewer::kMaxLinks;

// Holds the state of one check of one loaded document. The outline's lines view the viewer's
// bytes, and the viewer and the list of diagnostics are held by reference, so both must outlive
// the checker.
class Checker {
 public:
  Checker(const ToolContext& context, ToolViewer& viewer, std::vector<Diagnostic>& diagnostics)
      : context_(context),
        viewer_(viewer),
        encoding_(viewer.state.documentEncoding),
        outline_(OutlineDocument(viewer)),
        diagnostics_(diagnostics),
        pageOfRecord_(viewer.PageCount(), 0),
        linkedPages_(viewer.PageCount()) {
    // A page's position in the outline can differ from its record number, because the outline
    // leaves out a record whose text offset matches no line start. With records 0, 1 and 3
    // outlined, record 3 is at position 2.
    for (std::size_t n = 0; n < outline_.pages.size(); ++n) {
      pageOfRecord_[outline_.pages[n].record] = n;
    }
  }

  // Stops early when there is no page, since CheckReachable starts from record 0 and needs it to
  // exist. Only the text lines of pages go through CheckTextLine: page lines have their own check,
  // and lines before the first page line are not looked at.
  void Run() {
    if (!CheckHasPages()) return;
    CheckPageLines();
    const LineCheckScope scope{viewer_.state.Pages, viewer_.machine, encoding_};
    for (const DocumentPage& page : outline_.pages) {
      for (std::size_t n = page.firstText; n < page.endText; ++n) {
        CheckTextLine(scope, outline_.lines[n], diagnostics_);
      }
    }
    // Must come before CheckReachable, which reads the targets_ and linkedPages_ filled here.
    CheckScreens();
    CheckReachable();
  }

 private:
  void Add(const DocumentLine& line, int column, Severity severity, std::string message) {
    diagnostics_.push_back({line.number, column, severity, std::move(message)});
  }
  void Add(std::size_t line, int column, Severity severity, std::string message) {
    Add(outline_.lines[line], column, severity, std::move(message));
  }

  // Tells whether there are pages for the other checks to work on. A document without page lines
  // can still pass, with a warning, as its whole text then forms one page.
  bool CheckHasPages() {
    if (!outline_.firstPageLine) {
      // The viewer shows such a document as one page, named after its file.
      diagnostics_.push_back({1, 1, Severity::Warning,
                              "document has no page line (no line begins with \"@\"): the "
                              "viewer shows all of its text as one page"});
      return !outline_.pages.empty();
    }
    // A page line at the very end is an error when it leaves the document with no page at all, and
    // only a warning when other pages exist.
    if (outline_.lastPageLine) {
      if (outline_.pages.empty()) {
        Add(*outline_.lastPageLine, 1, Severity::Error,
            "document has no page: its only page line is its last line, which starts no page");
        return false;
      }
      Add(*outline_.lastPageLine, 1, Severity::Warning,
          "page line is the document's last line, so it starts no page");
    }
    return !outline_.pages.empty();
  }

  void CheckPageLines() {
    const document::PageLookup& pages = viewer_.state.Pages;
    for (const DocumentPage& page : outline_.pages) {
      if (page.wholeText) continue;
      const DocumentLine& line = outline_.lines[page.pageLine];
      const std::string name = Quoted(encoding_, page.index.name.View());
      // The 1 stands for the "@" before the name. In a code page 437 document a 44-character name
      // makes 45 raw bytes, and the message points at column 42, the first character that does not
      // count. In UTF-8 the limit falls on a byte that may lie inside a character, so the message
      // points at the start of the line.
      if (line.rawBytes > 1 + PageName::kCapacity) {
        const bool utf8 = encoding_ == text::TextEncoding::Utf8;
        Add(line, utf8 ? 1 : 2 + static_cast<int>(PageName::kCapacity), Severity::Warning,
            "page name is " + std::to_string(line.rawBytes - 1) +
                (utf8 ? " bytes long; only its first 40 bytes count"
                      : " characters long; only its first 40 count"));
      }
      if (line.invalidColumn) {
        Add(line, static_cast<int>(*line.invalidColumn), Severity::Error, kIllFormedUtf8Message);
      }
      // The lookup answers with one record per name. If that is not this page's own record, links
      // by this name go to the other page.
      const auto first = pages.Find(page.index.name.View());
      if (first && *first != page.record) {
        const DocumentLine& earlier = outline_.lines[PageOf(*first).pageLine];
        // Names that differ only past their 40th character are the same name.
        const bool sameInFull = earlier.text == line.text;
        Add(line, 1, Severity::Error,
            "page " + name +
                (sameInFull ? " has the same name as"
                            : " has a name whose first 40 characters are those of") +
                " the page at line " + std::to_string(earlier.number) +
                "; links lead to that one, so this page cannot be reached");
      }
    }
  }

  const DocumentPage& PageOf(std::uint32_t record) const {
    return outline_.pages[pageOfRecord_[record]];
  }

  // The line that starts at a document offset.
  std::size_t LineAt(std::int32_t offset) const {
    // The outline's lines are in offset order, which the binary search relies on. An offset
    // between two line starts gives the later line, and one past the last start gives the number
    // of lines, so a caller must allow for an index past the end.
    const auto found = std::lower_bound(
        outline_.lines.begin(), outline_.lines.end(), offset,
        [](const DocumentLine& line, std::int32_t value) { return line.start < value; });
    return static_cast<std::size_t>(found - outline_.lines.begin());
  }

  // The links written in `count` lines from `first`, the table's limit aside. Lines
  // are split as read: one that the window cuts has a warning of its own.
  int TextLinks(std::size_t first, std::size_t count) const {
    // Counted from the text because the screen's own link table stops at its limit and so cannot
    // show how many links were left out.
    int links = 0;
    for (std::size_t n = first; n < first + count && n < outline_.lines.size(); ++n) {
      for (const document::LineSegment& segment : document::SplitLine(outline_.lines[n].text)) {
        if (segment.kind != document::SegmentKind::PlainText) ++links;
      }
    }
    return links;
  }

  void CheckScreens() {
    // By record: reported once, at the first size that shows the fault.
    std::vector<bool> crowded(linkedPages_.size(), false);
    std::vector<bool> cutShort(linkedPages_.size(), false);
    for (const int rows : kScreenRows) {
      // The viewer passed in is already loaded at its own height and is used again for it. Each
      // other height gets a fresh viewer that loads the same file, and if that load fails the
      // remaining heights are skipped without a message.
      ToolViewer sized(context_, rows);
      ToolViewer& viewer = rows == viewer_.state.ScreenRows ? viewer_ : sized;
      std::string ignored;
      if (&viewer == &sized && !sized.Load(viewer_.FileName(), ignored)) return;
      for (const DocumentPage& page : outline_.pages) {
        const std::vector<ScreenCapture> screens =
            WalkScreens(viewer.state, page.index, page.index.name, ScreenCells::Dropped);
        // Reachability is judged from the first height only, so the targets are gathered once per
        // page.
        if (rows == kScreenRows.front()) KeepLinkedPages(page.record, screens);
        if (!crowded[page.record] && CheckLinkCount(page, screens, rows)) {
          crowded[page.record] = true;
        }
        if (!cutShort[page.record] && CheckLinesShown(page, screens, rows)) {
          cutShort[page.record] = true;
        }
      }
    }
  }

  bool CheckLinkCount(const DocumentPage& page, const std::vector<ScreenCapture>& screens,
                      int rows) {
    // Links the viewer adds itself share the table with those of the text: one to the home page on
    // every other page, and the paging links. A screen with 39 links in its text, a home link and
    // one paging link comes to 41, so one text link is lost.
    const bool hasHomeLink = page.index.name != viewer_.state.HomePageName;
    for (std::size_t s = 0; s < screens.size(); ++s) {
      const ScreenCapture& screen = screens[s];
      int generated = hasHomeLink ? 1 : 0;
      for (int n = 1; n <= screen.links.count; ++n) generated += viewer::IsPaging(screen.links[n]);
      const std::size_t first = LineAt(screen.startOffset);
      const int text = TextLinks(first, screen.linesShown);
      if (text + generated <= kMaxLinks) continue;
      const int lost = text + generated - kMaxLinks;
      Add(first, 1, Severity::Error,
          "screen " + std::to_string(s + 1) + " of page " +
              Quoted(encoding_, page.index.name.View()) + " holds " +
              std::to_string(text + generated) + " links at " + std::to_string(rows) +
              " rows; only 40 can be chosen, so the last " + std::to_string(lost) +
              (lost == 1 ? " link" : " links") + " of its text cannot be followed");
      return true;
    }
    return false;
  }

  bool CheckLinesShown(const DocumentPage& page, const std::vector<ScreenCapture>& screens,
                       int rows) {
    // The empty line formed by a final end-of-file mark is no text of the page, so it need not
    // show. The screens may still count it, which is why more lines shown than expected is
    // accepted. That test also keeps the unsigned subtraction below from wrapping.
    std::size_t lines = page.endText - page.firstText;
    if (lines > 0 && outline_.lines[page.endText - 1].endOfFileLine) --lines;
    std::size_t shown = 0;
    for (const ScreenCapture& screen : screens) shown += screen.linesShown;
    if (shown >= lines) return false;
    // With 30 lines and screens showing 22 and 5 of them, 3 are missing, and the message goes to
    // the page's 28th text line, the first that is not shown.
    const std::size_t missing = lines - shown;
    Add(page.firstText + shown, 1, Severity::Error,
        "the last " + (missing == 1 ? std::string("line") : std::to_string(missing) + " lines") +
            " of page " + Quoted(encoding_, page.index.name.View()) +
            (missing == 1 ? " never shows at " : " never show at ") + std::to_string(rows) +
            " rows");
    return true;
  }

  // The pages that the links a reader can choose on a page's screens lead to.
  void KeepLinkedPages(std::uint32_t record, const std::vector<ScreenCapture>& screens) {
    const document::PageLookup& pages = viewer_.state.Pages;
    // Kept as an index because push_back may move the vector's storage and invalidate iterators.
    const auto first = static_cast<std::ptrdiff_t>(targets_.size());
    for (const ScreenCapture& screen : screens) {
      for (int n = 1; n <= screen.links.count; ++n) {
        const viewer::LinkRecord& link = screen.links[n];
        if (link.kind != viewer::LinkKind::Page) continue;
        // A link that names no page counts as a link to record 0, since following it shows the
        // home page.
        targets_.push_back(ResolvePageLink(pages, link.text.View()).record.value_or(0));
      }
    }
    // Only the part just added is sorted and stripped of repeats, as the ranges of earlier pages
    // must stay as they are. Links to records 3, 1 and 3 leave 1 and 3, and the page's range
    // covers those two.
    std::sort(targets_.begin() + first, targets_.end());
    targets_.erase(std::unique(targets_.begin() + first, targets_.end()), targets_.end());
    linkedPages_[record] = {static_cast<std::size_t>(first), targets_.size()};
  }

  // Pages that no chain of page links from the home page reaches, following the
  // links the viewer lets the reader choose.
  void CheckReachable() {
    const document::PageLookup& pages = viewer_.state.Pages;
    std::vector<bool> reached(linkedPages_.size(), false);
    // Record 0 is the home page. A record is marked when it is queued, not when it is taken out,
    // so it enters the queue at most once and links in a circle cannot keep the loop going.
    std::deque<std::uint32_t> pending = {0};
    reached[0] = true;
    while (!pending.empty()) {
      const std::uint32_t record = pending.front();
      pending.pop_front();
      const auto [first, end] = linkedPages_[record];
      for (std::size_t n = first; n < end; ++n) {
        const std::uint32_t target = targets_[n];
        if (reached[target]) continue;
        reached[target] = true;
        pending.push_back(target);
      }
    }
    for (const DocumentPage& page : outline_.pages) {
      if (reached[page.record]) continue;
      const auto first = pages.Find(page.index.name.View());
      if (first && *first != page.record) continue;  // reported as a duplicate
      Add(page.pageLine, 1, Severity::Warning,
          "page " + Quoted(encoding_, page.index.name.View()) +
              " is not reached by any link from the home page");
    }
  }

  const ToolContext& context_;
  ToolViewer& viewer_;
  text::TextEncoding encoding_;
  DocumentOutline outline_;
  std::vector<Diagnostic>& diagnostics_;
  // Where each record's page is in the outline.
  std::vector<std::size_t> pageOfRecord_;
  // By record: where in targets_ the pages lie that the links on its screens at 25
  // rows lead to, each once.
  std::vector<std::pair<std::size_t, std::size_t>> linkedPages_;
  std::vector<std::uint32_t> targets_;
};

}  // namespace

CheckReport CheckDocument(const ToolContext& context, std::string_view name) {
  CheckReport report;
  // Declared before the Checker so that the document's bytes outlive the outline that views them.
  ToolViewer viewer(context, kScreenRows.front());
  report.readable = viewer.Load(name, report.reason);
  report.fileName = report.readable ? viewer.FileName() : std::string(name);
  if (!report.readable) return report;
  Checker(context, viewer, report.diagnostics).Run();
  SortDiagnostics(report.diagnostics);
  return report;
}

int RunCheck(const ToolContext& context, const std::vector<std::string>& names, std::ostream& out,
             std::ostream& err, std::vector<std::string>* filesRead) {
  bool unreadable = false;
  bool errors = false;
  for (const std::string& name : names) {
    const CheckReport report = CheckDocument(context, name);
    // Noted before the test for readability, so that the list has an entry for every name,
    // including files that could not be read.
    if (filesRead != nullptr) filesRead->push_back(report.fileName);
    if (!report.readable) {
      err << "tessary: cannot read " << text::OutsideText(err, report.fileName) << ": "
          << report.reason << '\n';
      unreadable = true;
      continue;
    }
    const std::string shownName = text::OutsideText(out, report.fileName);
    for (const Diagnostic& diagnostic : report.diagnostics) {
      out << FormatDiagnostic(shownName, diagnostic) << '\n';
    }
    errors = errors || HasErrors(report.diagnostics);
  }
  // An unreadable file outranks errors found in others: one of each gives 2. The loop does not
  // stop at such a file, so the remaining documents are still checked.
  if (unreadable) return 2;
  return errors ? 1 : 0;
}

}  // namespace tessary::tools
