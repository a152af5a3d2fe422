// tessary: a full-screen viewer for hypertext documents, and its author tools.
#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/terminal/host/descriptor_stream.h"
#include "platform/terminal/host/host_environment.h"
#include "platform/terminal/terminal_machine.h"
#include "text/terminal_text.h"
#include "tools/run_tool.h"
#include "tools/tool_options.h"
#include "viewer/program_driver.h"
#include "viewer/startup/command_tail.h"

extern char** environ;

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const tessary::tools::ToolRequest request = tessary::tools::ParseToolOptions(arguments);
  if (request.tool != tessary::tools::Tool::Viewer) {
    // The tools only print: the terminal is never set up for them.
    const tessary::tools::ToolContext context{
        {},
        [](std::string_view name) { return tessary::platform::FindEnvironment(environ, name); }};
    tessary::platform::DescriptorStream out(1);
    tessary::platform::DescriptorStream error(2);
    // As the standard error stream: unbuffered, and what was printed before it first.
    error.tie(&out);
    error.setf(std::ios::unitbuf);
    // Names from outside are escaped in what goes to a terminal.
    using tessary::text::MessageSink;
    tessary::text::MarkMessageSink(out, ::isatty(1) ? MessageSink::Terminal : MessageSink::File);
    tessary::text::MarkMessageSink(error, ::isatty(2) ? MessageSink::Terminal : MessageSink::File);
    const int status = tessary::tools::RunTool(request, context, out, error);
    out.flush();
    if (!out) {
      error << "tessary: cannot write to standard output\n";
      return 2;
    }
    return status;
  }
#if defined(__GLIBC__)
  // A large document is read by a few threads at once. A thread's first allocation
  // (the C library's own, as it ends) would make it a heap of its own: mapping and
  // trimming that takes the lock of the address space and stalls the other
  // threads' page faults for milliseconds. One heap will do.
  ::mallopt(M_ARENA_MAX, 1);
#endif
  tessary::viewer::ViewerArguments viewer = tessary::viewer::SplitViewerArguments(request.operands);
  // `tessary -` reads the document from standard input: the keys then come from
  // the controlling terminal.
  using Source = tessary::platform::TerminalMachine::DocumentSource;
  tessary::platform::TerminalMachine machine(
      tessary::viewer::TailNamesStandardInput(viewer.commandTail) ? Source::StandardInput
                                                                  : Source::Files);
  tessary::viewer::RunViewer(machine, std::move(viewer.commandTail), std::move(viewer.startPage),
                             request.watch);
}
