/*
 * Checks a single text line of a page for markup, links, length and bytes that will not show or
 * act as written. CheckTextLine splits the line by the viewer's own rule, so each message
 * describes the link the reader will really get. Plain segments are searched for leftover bars,
 * and links are checked for their marks, their length and their target. The whole line is then
 * checked for length, ill-formed UTF-8 and control bytes. The messages go through a LineReport,
 * which turns byte positions into the character columns that diagnostics use.
 */
#include "tools/check/line_check.h"

#include <string>
#include <string_view>

#include "document/document_format.h"
#include "text/utf8_text.h"
#include "tools/link_targets.h"
#include "tools/text_utf8.h"
#include "viewer/render/document_text.h"

namespace tessary::tools {

namespace {

using document::LineSegment;
using document::SegmentKind;
using viewer::BytesWithinCells;

// These limits are in different units: characters read from a line, cells across the window, and
// bytes kept of a name or link text. The same numbers are written out in the message texts.
constexpr std::size_t kReaderLimit = 80;
constexpr std::size_t kWindowWidth = 76;
constexpr std::size_t kNameLimit = PageName::kCapacity;

// Collects the messages of one line, at columns of that line. Columns are given as
// byte columns of its text and reported as character columns: the same in a code
// page 437 document, fewer where a UTF-8 one has characters of several bytes.
class LineReport {
 public:
  // Keeps references to the line and the list, so it must not outlive either.
  LineReport(const DocumentLine& line, text::TextEncoding encoding,
             std::vector<Diagnostic>& diagnostics)
      : line_(line), encoding_(encoding), diagnostics_(diagnostics) {}

  void Add(std::size_t byteColumn, Severity severity, std::string message) {
    AddAtCharacter(Column(byteColumn), severity, std::move(message));
  }
  // For columns that already count characters, such as those taken from the raw line, which Column
  // must not convert again.
  void AddAtCharacter(std::size_t column, Severity severity, std::string message) {
    diagnostics_.push_back({line_.number, static_cast<int>(column), severity, std::move(message)});
  }
  // The character column of a byte column.
  std::size_t Column(std::size_t byteColumn) const {
    if (encoding_ == text::TextEncoding::Cp437 || byteColumn == 0) return byteColumn;
    std::string_view before = std::string_view(line_.text).substr(0, byteColumn - 1);
    // A column past the end of the text has no characters to decode there, so each position beyond
    // the end counts as one column.
    const std::size_t beyond = byteColumn - 1 - before.size();
    std::size_t characters = 0;
    while (!before.empty()) {
      before.remove_prefix(text::DecodeCharacter(before).length);
      ++characters;
    }
    // If a two-byte character comes before a bar, the bar is at byte column 3. The loop decodes
    // one character from the two bytes before it, which gives character column 2.
    return characters + beyond + 1;
  }
  text::TextEncoding Encoding() const { return encoding_; }

 private:
  const DocumentLine& line_;
  text::TextEncoding encoding_;
  std::vector<Diagnostic>& diagnostics_;
};

// 1-based byte column of a segment's first character within the line it was split from.
std::size_t ColumnOf(std::string_view line, std::string_view part) {
  // Both views must lie in the same buffer, as the column is the distance between their pointers.
  // A copy of the segment, such as a PageName, cannot be passed here.
  return static_cast<std::size_t>(part.data() - line.data()) + 1;
}

// Gives at most one message: a line past the reader's limit gets only the error, even though it
// may also be wider than the window. The raw counts are used because the text as read is already
// cut at 80 characters.
void CheckLength(const DocumentLine& line, LineReport& report) {
  const std::string length = std::to_string(line.rawLength);
  if (line.rawLength > kReaderLimit) {
    report.AddAtCharacter(
        kReaderLimit + 1, Severity::Error,
        "line is " + length + " characters long; the viewer reads only the first 80");
  } else if (line.rawCells > kWindowWidth) {
    // Characters and cells can differ in number. A line of 40 characters that take two cells each
    // is reported as 80 columns wide, and since 38 of them fit into 76 cells, the message points
    // at column 39.
    const std::string size = line.rawCells == line.rawLength
                                 ? length + " characters long"
                                 : std::to_string(line.rawCells) + " columns wide";
    report.AddAtCharacter(
        report.Column(BytesWithinCells(report.Encoding(), line.text, kWindowWidth) + 1),
        Severity::Warning,
        "line is " + size + ", longer than the window's 76 columns: its end is not shown");
  }
}

// A sequence of bytes that is no UTF-8 character shows as U+FFFD.
void CheckWellFormed(const DocumentLine& line, LineReport& report) {
  if (!line.invalidColumn) return;
  report.AddAtCharacter(*line.invalidColumn, Severity::Error, kIllFormedUtf8Message);
}

// Bars in plain text: "|x|" written before a page link on the same line.
void CheckPlainBars(std::string_view line, const LineSegment& segment, LineReport& report) {
  // Bars are taken in pairs, and the search goes on after the closing one, so that it does not
  // open the next pair. "a|b|c|d|" gives "|b|" and "|d|", and a single bar left over is not
  // reported.
  std::size_t open = segment.text.find('|');
  while (open != std::string_view::npos) {
    const std::size_t close = segment.text.find('|', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view markup = segment.text.substr(open, close - open + 1);
    report.Add(ColumnOf(line, markup), Severity::Warning,
               "program link " + Quoted(report.Encoding(), markup) +
                   " shows as plain text, bars included: a \"<\" later on the line opens the "
                   "link instead");
    open = segment.text.find('|', close + 1);
  }
}

// A link whose opening and closing marks make it another kind than it looks.
void CheckLinkMarks(std::string_view line, const LineSegment& segment, LineReport& report) {
  // Expects a link segment, whose opening mark is the byte just before its text. In "ab|cd>" the
  // text "cd" starts at column 4, the opener is at column 3 and the closer is at index 5, or
  // column 6. This is a page link opened by a bar, so the first case below applies. A closer index
  // equal to the line's length means that the link runs to the end of the line.
  const std::size_t textColumn = ColumnOf(line, segment.text);
  const std::size_t openerColumn = textColumn - 1;
  const char opener = line[openerColumn - 1];
  const std::size_t closerIndex = textColumn - 1 + segment.text.size();
  const bool closed = closerIndex < line.size();
  const std::string closerColumn = std::to_string(report.Column(closerIndex + 1));
  const std::string text = Quoted(report.Encoding(), segment.text);
  if (segment.kind == SegmentKind::PageLink && opener == '|') {
    report.Add(openerColumn, Severity::Warning,
               "\"|\" opens a link that the \">\" at column " + closerColumn +
                   " closes: it is a page link to " + text + ", not a program link");
  } else if (segment.kind == SegmentKind::ProgramLink && opener == '<') {
    report.Add(openerColumn, Severity::Warning,
               closed ? "\"<\" opens a link that no \">\" closes: the \"|\" at column " +
                            closerColumn + " makes it the program link " + text
                      : "\"<\" opens a link that nothing closes: the rest of the line becomes "
                        "the program link " +
                            text);
  } else if (segment.kind == SegmentKind::ProgramLink && !closed) {
    report.Add(openerColumn, Severity::Warning,
               "\"|\" opens a link that nothing closes: the rest of the line becomes the "
               "program link " +
                   text);
  }
}

void CheckPageLink(const LineCheckScope& scope, std::size_t column, std::string_view text,
                   LineReport& report) {
  // The text arrives as the link table keeps it, already cut to the name limit, so a long link is
  // looked up by the same name the viewer would use.
  const PageLinkTarget target = ResolvePageLink(scope.pages, text);
  if (target.record) return;
  report.Add(column, Severity::Error,
             "page link " + Quoted(scope.encoding, text) +
                 " names no page; following it shows the home page");
}

void CheckProgramLink(const LineCheckScope& scope, std::size_t column, std::string_view text,
                      LineReport& report) {
  const ProgramLinkTarget target = ResolveProgramLink(scope.machine, text);
  const text::TextEncoding encoding = scope.encoding;
  if (target.holdsNul) {
    // The column is that of the opening mark and the link text starts one further on. With the
    // mark at column 5 and the NUL as third byte of the text, the message goes to column 5 + 1 + 2
    // = 8.
    report.Add(column + 1 + text.find('\0'), Severity::Error,
               "program link " + Quoted(encoding, text) +
                   " holds a NUL byte, which no program name can hold: following it runs "
                   "nothing");
    return;
  }
  // Reported before looking at the result, so these warnings appear even when the search goes on
  // to find a program that runs.
  for (const viewer::PassedOver& passed : target.passedOver) {
    report.Add(column, Severity::Warning,
               "program link " + Quoted(encoding, text) + ": the launch search passes over " +
                   DescribePassedOver(passed));
  }
  // A command means the link can be launched. Without one, an empty result means nothing was
  // found, and a filled one means that a program was found but no command could be made for it.
  if (target.command) return;
  if (target.found.empty()) {
    report.Add(column, Severity::Warning,
               "program link " + Quoted(encoding, text) +
                   (target.passedOver.empty()
                        ? ": the launch search finds no such program in the current directory "
                          "or along PATH"
                        : ": the launch search finds no such program in the current directory "
                          "or along PATH that it may run"));
  } else {
    report.Add(column, Severity::Warning,
               "program link " + Quoted(encoding, text) + " finds " +
                   Quoted(text::TextEncoding::Utf8, target.found) +
                   ", which would not start: a batch file needs COMSPEC or SHELL, and a full "
                   "path may have at most 80 characters");
  }
}

// Bytes the console acts on instead of showing them: they move the cursor back over
// text already drawn, or ring the bell every time the screen is drawn. (A carriage
// return before the line feed belongs to the line end and is not in the text.)
void CheckControlBytes(std::string_view line, LineReport& report) {
  // Scanning bytes is enough in UTF-8 as well, because every byte of a multi-byte character is
  // 0x80 or above and cannot match one of these. The marks inside links are scanned too, since the
  // whole line is passed in.
  for (std::size_t i = 0; i < line.size(); ++i) {
    switch (line[i]) {
      case '\b':
        report.Add(i + 1, Severity::Warning,
                   "backspace moves the cursor back, so the text after it is drawn over "
                   "text already shown");
        break;
      case '\r':
        report.Add(i + 1, Severity::Warning,
                   "carriage return without a line feed moves the cursor to the row's start, "
                   "so the text after it is drawn over text already shown");
        break;
      case '\a':
        report.Add(i + 1, Severity::Warning,
                   "bell character rings the bell each time the screen is drawn");
        break;
      default:
        break;
    }
  }
}

}  // namespace

void CheckTextLine(const LineCheckScope& scope, const DocumentLine& line,
                   std::vector<Diagnostic>& diagnostics) {
  LineReport report(line, scope.encoding, diagnostics);
  const std::string_view text = line.text;
  for (const LineSegment& segment : document::SplitLine(text)) {
    if (segment.kind == SegmentKind::PlainText) {
      CheckPlainBars(text, segment, report);
      continue;
    }
    CheckLinkMarks(text, segment, report);
    // Points at the opening mark, one byte before the link's text, so that messages about the link
    // start where its markup does.
    const std::size_t column = ColumnOf(text, segment.text) - 1;
    const PageName stored(segment.text);  // what the link table keeps
    // Measured on the segment, since the stored copy is already cut and could not show the excess.
    // The size is in bytes, so a UTF-8 link text of 21 two-byte characters is 42 bytes and over
    // the limit.
    if (segment.text.size() > kNameLimit) {
      report.Add(column, Severity::Warning,
                 (scope.encoding == text::TextEncoding::Utf8
                      ? "link text is " + std::to_string(segment.text.size()) +
                            " bytes long; only its first 40 bytes show and count"
                      : "link text is " + std::to_string(segment.text.size()) +
                            " characters long; only its first 40 show and count"));
    }
    if (segment.kind == SegmentKind::PageLink) {
      CheckPageLink(scope, column, stored.View(), report);
    } else {
      CheckProgramLink(scope, column, stored.View(), report);
    }
  }
  // Messages at the same place keep the order they were added in when the report is sorted, so
  // those about links stay ahead of those about the whole line.
  CheckLength(line, report);
  CheckWellFormed(line, report);
  CheckControlBytes(text, report);
}

}  // namespace tessary::tools
