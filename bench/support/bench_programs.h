#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pty_terminal.h"

namespace tessary::bench {

// The programs measured and the directory of their input.
struct Setup {
  std::string binary;
  std::string directory;  // temporary, removed at the end
  std::optional<std::string> less;
  std::optional<std::string> info;
  std::optional<std::string> cat;
  std::optional<std::string> grep;
  std::optional<std::string> env;
};

std::string Path(const Setup& setup, const std::string& name);
void WriteFile(const std::string& path, const std::string& bytes);

// Keys as the terminal sends them.
inline constexpr const char* kRight = "\x1b[C";
inline constexpr const char* kLeft = "\x1b[D";
inline constexpr const char* kPageDown = "\x1b[6~";
inline constexpr const char* kF1 = "\x1bOP";
inline constexpr const char* kTab = "\t";
inline constexpr const char* kBackTab = "\x1b[Z";
inline constexpr const char* kBackspace = "\x7f";

inline constexpr double kMiB = 1024.0 * 1024.0;

// Variables set in (or, with no value, removed from) a program's environment.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Plain less: no options, no input preprocessor, no history file.
Environment PlainLess();

std::unique_ptr<e2e::PtyTerminal> StartTessary(const Setup& setup, const std::string& document,
                                               const std::string& term = "xterm-256color",
                                               int columns = 80, int rows = 25,
                                               Environment environment = {});
// Ends the viewer: Esc, then a key for the closing notice.
void EndTessary(e2e::PtyTerminal& terminal);

std::unique_ptr<e2e::PtyTerminal> StartLess(const Setup& setup, const std::string& path);
std::unique_ptr<e2e::PtyTerminal> StartInfo(const Setup& setup, const std::string& path,
                                            const std::string& node);
// Ends less or info: q.
void EndPeer(e2e::PtyTerminal& terminal);

// A shell command line run by sh in the terminal, `program` as its "$0".
std::unique_ptr<e2e::PtyTerminal> StartShell(const Setup& setup, const std::string& commandLine,
                                             const std::string& program);

std::function<bool()> Showing(const e2e::PtyTerminal& terminal, std::string text);

// A path quoted for sh.
std::string ShellQuoted(const std::string& path);

// The bytes free on the file system of the directory.
std::uint64_t FreeBytes(const std::string& directory);

}  // namespace tessary::bench
