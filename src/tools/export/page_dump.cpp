/*
 * Prints a page as plain text, screen by screen, followed by a numbered list of its links. RunDump
 * loads the document and picks the record, and DumpPage has the viewer's own layout captured and
 * turns each row of cells into text. Link numbers run on across the screens of a page, so the row
 * markers and the list must count in the same order. The descriptions use the same link resolution
 * as the other tools.
 */
#include "tools/export/page_dump.h"

#include <algorithm>
#include <vector>

#include "platform/cp437.h"
#include "text/utf8_text.h"
#include "tools/link_targets.h"
#include "tools/screen_walk.h"
#include "tools/text_utf8.h"

namespace tessary::tools {

namespace {

// For "ab  " the last non-blank is at 1, so erasing starts at 2. A text of blanks alone gives npos
// and is emptied.
void TrimTrailingBlanks(std::string& text) {
  const std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
}

// One row of the text window with the numbers of the links that start on it.
std::string RowText(const std::vector<platform::Cell>& cells, const viewer::LinkTable& links,
                    int row, int firstNumber) {
  // Rows, columns and link table entries all count from 1, while the cells count from 0, hence
  // column - 1 below. With firstNumber 4, the table's second link is marked [5].
  std::string text;
  for (std::size_t column = 1; column <= cells.size(); ++column) {
    for (int n = 1; n <= links.count; ++n) {
      if (links[n].row == row && links[n].column == column) {
        text += '[' + std::to_string(firstNumber + n - 1) + ']';
      }
    }
    // As the screen shows it: the right half of a wide character adds nothing.
    const char32_t shown =
        platform::CellText(cells[column - 1], column > 1 ? &cells[column - 2] : nullptr);
    if (shown != 0) text::AppendUtf8(text, shown);
  }
  // Trimming comes last and stops at a closing bracket, so a marker at the end of a row is kept.
  TrimTrailingBlanks(text);
  return text;
}

// Only a miss gets a note, as a link that finds its page is already described by its name.
std::string DescribePageLink(ToolViewer& viewer, const viewer::LinkRecord& link) {
  const PageLinkTarget target = ResolvePageLink(viewer.state.Pages, link.text.View());
  std::string line = "page " + Quoted(viewer.state.documentEncoding, link.text.View());
  if (!target.record) {
    line += " (no such page: shows the home page)";
  }
  return line;
}

// One branch opens the parenthesis, the passed-over files are added inside it and the last line
// closes it, e.g. program "DATE" (not found; passes over "/tmp/DATE.BAT": owned by another user).
std::string DescribeProgramLink(ToolViewer& viewer, const viewer::LinkRecord& link,
                                text::MessageSink sink) {
  const ProgramLinkTarget target = ResolveProgramLink(viewer.machine, link.text.View());
  std::string line = "program " + Quoted(viewer.state.documentEncoding, link.text.View());
  // Must be tested first: the lookup stops early for such a name and leaves the other fields
  // empty, which would read as "not found".
  if (target.holdsNul) return line + " (runs nothing: its name holds a NUL byte)";
  if (target.command) {
    line += " (runs";
    for (const std::string& argument : target.command->arguments) {
      line += ' ' + text::OutsideText(sink, argument);
    }
  } else if (!target.found.empty()) {
    // A file was found but there is no command to run it with, so the text names the file instead
    // of the command's words.
    line += " (finds " + text::OutsideText(sink, target.found) + ", which would not start";
  } else {
    line += " (not found";
  }
  for (const viewer::PassedOver& passed : target.passedOver) {
    line += "; passes over " + DescribePassedOver(passed);
  }
  return line + ')';
}

// screen counts from 1, so a next-screen link on screen 1 says "screen 2".
std::string DescribeLink(ToolViewer& viewer, const viewer::LinkRecord& link, std::size_t screen,
                         text::MessageSink sink) {
  switch (link.kind) {
    case viewer::LinkKind::Program:
      return DescribeProgramLink(viewer, link, sink);
    case viewer::LinkKind::Page:
      return DescribePageLink(viewer, link);
    case viewer::LinkKind::NextScreen:
      return "next screen (screen " + std::to_string(screen + 1) + ')';
    case viewer::LinkKind::PreviousScreen:
      return "previous screen (screen " + std::to_string(screen - 1) + ')';
  }
  return {};
}

}  // namespace

std::string DumpPage(ToolViewer& viewer, std::uint32_t record, PageName heading,
                     text::MessageSink sink) {
  const std::vector<ScreenCapture> screens =
      WalkScreens(viewer.state, viewer.Page(record), heading);
  std::string text;
  // Gathered over all screens; its size is also the running link count that numbers the markers.
  std::vector<std::string> links;
  for (std::size_t s = 0; s < screens.size(); ++s) {
    const ScreenCapture& screen = screens[s];
    if (screens.size() > 1) {
      text += "--- screen " + std::to_string(s + 1) + " of " + std::to_string(screens.size()) +
              " ---\n";
    }
    std::vector<std::string> rows;
    for (std::size_t r = 0; r < screen.rows.size(); ++r) {
      // This screen's links are added only after its rows are made, so size() + 1 is the number of
      // its first link. If earlier screens had three links, this one starts at [4]. Adding the
      // links before the rows would shift every marker.
      rows.push_back(RowText(screen.rows[r], screen.links, static_cast<int>(r + 1),
                             static_cast<int>(links.size()) + 1));
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    // Empty rows at the foot of the screen are gone by now, while those between text rows stay. A
    // row with only a link marker is not empty.
    for (const std::string& row : rows) text += row + '\n';
    for (int n = 1; n <= screen.links.count; ++n) {
      links.push_back(DescribeLink(viewer, screen.links[n], s + 1, sink));
    }
  }
  if (!links.empty()) {
    text += "\nLinks:\n";
    for (std::size_t n = 0; n < links.size(); ++n) {
      text += '[' + std::to_string(n + 1) + "] " + links[n] + '\n';
    }
  }
  return text;
}

int RunDump(const ToolContext& context, std::string_view name,
            const std::optional<std::string>& page, std::ostream& out, std::ostream& err) {
  ToolViewer viewer(context, 25);
  if (const std::optional<int> status = LoadPagesOrSay(viewer, name, err)) return *status;
  if (!page) {
    out << DumpPage(viewer, 0, viewer.state.HomePageName, text::MessageSinkOf(out));
    return 0;
  }
  // The name is cut as a link's text would be, and this spelling, not the record's, becomes the
  // heading.
  const PageName heading(*page);
  const PageLinkTarget target = ResolvePageLink(viewer.state.Pages, heading.View());
  // Unlike a link, which falls back to the home page, a name asked for and not found is an error
  // here.
  if (!target.record) {
    err << "tessary: " << text::OutsideText(err, viewer.FileName()) << ": no page is named "
        << Quoted(viewer.state.documentEncoding, heading.View()) << '\n';
    return 1;
  }
  out << DumpPage(viewer, *target.record, heading, text::MessageSinkOf(out));
  return 0;
}

}  // namespace tessary::tools
