/*
 * Starts the measured programs, each in a pseudo-terminal of its own with the setup's directory as
 * its directory, and ends them by typing their keys. A caller starts a program, waits for a
 * condition such as the one Showing makes, and then calls the matching End function while it still
 * holds the terminal. The remaining helpers deal with paths, files and free space.
 */
#include "bench_programs.h"

#include <filesystem>
#include <fstream>

namespace tessary::bench {

using e2e::PtyOptions;
using e2e::PtyTerminal;

std::string Path(const Setup& setup, const std::string& name) {
  return setup.directory + "/" + name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// LESS could add options and the two preprocessor variables could run other programs, which would
// change what is timed.
Environment PlainLess() {
  return {{"LESS", std::nullopt},
          {"LESSOPEN", std::nullopt},
          {"LESSCLOSE", std::nullopt},
          {"LESSHISTFILE", "-"}};
}

std::unique_ptr<PtyTerminal> StartTessary(const Setup& setup, const std::string& document,
                                          const std::string& term, int columns, int rows,
                                          Environment environment) {
  PtyOptions options;
  options.environment = std::move(environment);
  options.directory = setup.directory;
  options.columns = columns;
  options.rows = rows;
  options.term = term;
  return std::make_unique<PtyTerminal>(std::vector<std::string>{setup.binary, document}, options);
}

void EndTessary(PtyTerminal& terminal) {
  terminal.Type("\x1b");
  // Keeps the Esc apart from the space: sent together, the two could be read as one Alt key.
  terminal.WaitQuiet(100, 2000);
  terminal.Type(" ");
  terminal.WaitExit(3000);
}

// The caller checks first that `setup.less` has a value, for it is dereferenced here; the same
// holds for `setup.info` in StartInfo.
std::unique_ptr<PtyTerminal> StartLess(const Setup& setup, const std::string& path) {
  PtyOptions options;
  options.directory = setup.directory;
  options.environment = PlainLess();
  return std::make_unique<PtyTerminal>(std::vector<std::string>{*setup.less, path}, options);
}

std::unique_ptr<PtyTerminal> StartInfo(const Setup& setup, const std::string& path,
                                       const std::string& node) {
  PtyOptions options;
  options.directory = setup.directory;
  options.environment = {{"INFOPATH", setup.directory}, {"HOME", setup.directory}};
  return std::make_unique<PtyTerminal>(
      std::vector<std::string>{*setup.info, "-f", path, "-n", node}, options);
}

void EndPeer(PtyTerminal& terminal) {
  terminal.Type("q");
  terminal.WaitExit(2000);
}

std::unique_ptr<PtyTerminal> StartShell(const Setup& setup, const std::string& commandLine,
                                        const std::string& program) {
  PtyOptions options;
  options.directory = setup.directory;
  options.environment = PlainLess();
  return std::make_unique<PtyTerminal>(
      std::vector<std::string>{"/bin/sh", "-c", commandLine, program}, options);
}

std::function<bool()> Showing(const PtyTerminal& terminal, std::string text) {
  // The terminal is held by reference and must outlive the returned function; the text is the
  // function's own.
  return [&terminal, text = std::move(text)] { return terminal.Contains(text); };
}

std::string ShellQuoted(const std::string& path) {
  std::string quoted = "'";
  for (const char c : path) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added,
      // and the quote opened again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::uint64_t FreeBytes(const std::string& directory) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(directory, error);
  // An error counts as no space at all, so a caller that compares this with a needed size sees too
  // little room.
  return error ? 0 : space.available;
}

}  // namespace tessary::bench
