/*
 * Maps a parsed request to one call of the matching tool and passes that tool's return value on as
 * the process's exit status. The help and version texts are written here directly, while a usage
 * error leaves the switch for a shared message on err and status 2. Operands are indexed without a
 * count test, because ParseToolOptions has already held each option to the limits in its table; a
 * request built any other way must keep to the same counts. The try block spans the whole switch,
 * so a ProgramExit that leaves a tool becomes a message and a status instead of passing the
 * caller.
 */
#include "tools/run_tool.h"

#include <optional>
#include <string>

#include "text/terminal_text.h"
#include "tools/check/check_watch.h"
#include "tools/check/document_check.h"
#include "tools/export/html_export.h"
#include "tools/export/index_export.h"
#include "tools/export/page_dump.h"
#include "tools/export/page_list.h"
#include "viewer/viewer_state.h"

namespace tessary::tools {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be visible in this file alone. As a raw string it prints backslashes and
// quotes as they stand here, and a closing parenthesis directly followed by a double quote would
// end it early. The limits it quotes, such as 40 links or 76 columns, are plain text: a change to
// the checks has to be carried over by hand.
const std::string_view kHelpText =
    R"(Usage: tessary [--no-watch] [DOCUMENT | -] [PAGE] [/Nxx] [/Lxx] [/Sxx] [/Bx] [/43]
       tessary --check [--watch] DOC...
       tessary --dump DOC [PAGE]
       tessary --html DOC DIR
       tessary -h | --help | --version

Without an option, Tessary shows DOCUMENT (a .tsy file; without a name, a list
of the .tsy files here to choose from) full-screen, in a terminal of at least
80x24: 24 rows in a terminal of 24, 25 rows in a larger one. The switches give
the colours of the page text (/N), links (/L), the highlighted link (/S) and the
border (/B) as hexadecimal attributes; /43 asks for 43 rows in a terminal of 43
to 49 rows, and a terminal of 50 rows or more shows 50. A PAGE after the
document opens it at that page (named as a link names it); a page it does not
have shows the home page, saying "No page PAGE". Switches may stand anywhere.

Keys: the arrows (Right and Left by one link, Up and Down by two), PgUp and
PgDn choose a link, Enter or a left click follows it. Space or f shows a long
page's next screen, b the one before, Home its first, End its last; the wheel
pages too (down Next, up Previous). Backspace or Alt-Left goes back to the
screen left by a link, Alt-Right forward again. / searches, ? searches
backwards, n finds the next match, N the previous one. g goes to a page by
name: Tab completes it, a second Tab lists the names. F1 shows help, F10
starts a shell. q or Q ends at once; Esc or a right click ends after a closing
notice. Ctrl-L draws the screen again; Ctrl-Z suspends the viewer until the
shell's fg. In the list of documents, the arrows and Enter choose one; Esc or
q ends without one.

A DOCUMENT named without a "/" that is not in the current directory is looked
for in the directories of TESSARYPATH (":"-separated, in order), then in the
guide directory of this installation (BINDIR/../share/tessary, which holds the
guide "tesshelp"). Its index is kept beside it, or built in memory where that
directory cannot be written.

While a document is shown, each save of it (in place, or a new file renamed
over it) shows within moments on the same page and screen, without a key; a
page that is gone leads to the home page, and a document removed keeps its text
until it comes back. --no-watch, or TESSARY_WATCH=0, turns this off.

With DOCUMENT "-" the document is read from standard input (generate | tessary -;
less than 2 GiB), its index built in memory and no file written; keys, mouse and
screen are the terminal's (/dev/tty). Ctrl-C while it is read shows what has
come. A document file named "-.tsy" is opened as ./-.

Author tools: they write to standard output and standard error only, and never
write a document's index. DOC is a file name; ".tsy" may be left out.
  --check DOC...     report what a reader would run into, one message a line:
                     FILE:LINE:COLUMN: error|warning: MESSAGE
  --watch            with --check: check again after every save, the messages
                     printed anew (on a terminal, on a cleared screen); Ctrl-C ends
  --no-watch         before DOCUMENT: do not follow changes to the document
  --dump DOC [PAGE]  print the screens of PAGE (the home page by default) as the
                     viewer lays them out at 25 rows, each link marked [n], then
                     the numbered list of the links and where they lead
  --html DOC DIR     write a static site into DIR: index.html (the home page),
                     an HTML file for every other page and tessary.css
  -h, --help         show this help and end
  --version          show the version and end
  --                 end the options: what follows goes to the viewer
--html writes each file as a new one renamed onto its name: a link planted
there is replaced, never written through. A file name or path in a message
shows on a terminal with its control bytes and bytes that are no UTF-8 as \xHH
and a backslash as \\; to a pipe or a file it is written as it is.

--check errors (the viewer shows something else than the text says):
  a page link that names no page; a page that links cannot reach (a second page
  of the same name); a line past 80 characters; lines that "Next" never
  reaches; a screen of more than 40 links at 24, 25, 43 or 50 rows; bytes that
  are no UTF-8 in a document read as UTF-8; no page at all (the only page line
  is the last line).
--check warnings (legal, but rarely what was meant):
  link markup that the splitting rule reads as plain text or as another kind of
  link; a page name or link text past 40 characters; a line longer than the
  76-column window, whose end is not shown; a program link whose program the
  viewer's search does not find from the current directory and PATH; a page
  that no link from the home page reaches; a page line that is the document's
  last line; no page line at all (the text shows as one page).

Exit status: 0 on success (--check: no error; warnings alone give 0); 1 when
--check found an error, or --dump or --html found no such page; 2 when a file
could not be read or written, or the command line is wrong.
)";

namespace {

// The title without its trailing blanks. Only the end of the view moves, so a title of "Name 1"
// and two blanks gives "Name 1" and the constant itself stays as it is.
std::string_view VersionText() {
  // An empty view ends with no character, so a title of blanks alone stops the loop at length
  // zero, before remove_suffix could be called on an empty view, which is undefined.
  std::string_view title = viewer::kProgramTitle;
  while (title.ends_with(' ')) title.remove_suffix(1);
  return title;
}

}  // namespace

// Neither the tool nor its operands are changed on the way: names reach the tools as typed, and
// each tool gets only the streams it is handed here.
int RunTool(const ToolRequest& request, const ToolContext& context, std::ostream& out,
            std::ostream& err) {
  const auto& operands = request.operands;
  try {
    switch (request.tool) {
      case Tool::Check:
        // An unset choice counts as false, so plain --check and --check --no-watch both check once
        // and end.
        if (request.watch.value_or(false)) {
          // An empty std::function tests as false. A context that supplies its own wait therefore
          // drives the repeated check with it, and one without it takes the variant that runs
          // until it is interrupted.
          return context.changeWait
                     ? RunCheckWatching(context, operands, out, err, context.changeWait)
                     : RunCheckUntilInterrupted(context, operands, out, err);
        }
        return RunCheck(context, operands, out, err);
      case Tool::Dump:
        // The option table asks for one or two operands, so the first can be read unasked and the
        // second only after the size test. "--dump guide news" passes the page "news"; "--dump
        // guide" passes nullopt, which stays distinct from a page name typed as an empty argument.
        return RunDump(context, operands[0],
                       operands.size() > 1 ? std::optional<std::string>(operands[1]) : std::nullopt,
                       out, err);
      case Tool::Html:
        // Exactly two operands are certain here by the option table, as they are for WriteIndex
        // below. Both tools receive err alone, so they are given no stream for ordinary output.
        return RunHtml(context, operands[0], operands[1], err);
      case Tool::WriteIndex:
        return RunWriteIndex(context, operands[0], operands[1], err);
      case Tool::ListPages:
        return RunListPages(context, operands[0], out, err);
      case Tool::Help:
        // The text ends with its own line end, so none is added, unlike the version line below.
        out << kHelpText;
        return 0;
      case Tool::Version:
        out << VersionText() << '\n';
        return 0;
      // These two leave the switch for the message at the end. With no default label, a compiler
      // that warns about unhandled enumerators can point out a Tool added later without a case.
      case Tool::UsageError:
      case Tool::Viewer:
        break;
    }
  } catch (const platform::ProgramExit&) {
    // The loader ends the program this way only when memory runs out.
    err << "tessary: out of memory\n";
    // The status is 2 whatever code the exception carries, as it is for a file that cannot be
    // read. Output already written to out before the throw is not taken back.
    return 2;
  }
  // The error quotes the argument it is about as it was typed.
  err << "tessary: " << text::OutsideText(err, request.error)
      << "\nTry \"tessary --help\" for more information.\n";
  return 2;
}

}  // namespace tessary::tools
