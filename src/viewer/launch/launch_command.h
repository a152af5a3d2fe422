#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "viewer/launch/program_search.h"

namespace tessary::viewer {

// The command interpreter that F10 and batch files run: COMSPEC when it is set,
// otherwise SHELL (the same thing under its POSIX name). A value without a leading
// "/" is looked up along PATH's absolute directories, never in the current one.
struct CommandInterpreter {
  std::string path;
  // COMSPEC takes a batch file after "/c"; a SHELL takes it as its script.
  bool fromComspec = true;
};

// None when neither variable is set (or both are empty), or when a relative value
// names no executable file along PATH that this user may run (the files passed
// over are noted in `passedOver`).
std::optional<CommandInterpreter> FindCommandInterpreter(platform::Machine& machine,
                                                         PassedOverList passedOver = nullptr);

// PATH, whole; empty when it is not set.
std::string ReadSearchList(platform::Machine& machine);

// A program to start and its whole argument vector, argument 0 included. It is
// handed to Machine::Execute as it stands: no shell ever parses it.
struct LaunchCommand {
  std::string program;
  std::vector<std::string> arguments;

  bool operator==(const LaunchCommand&) const = default;
};

// F10: the interpreter alone. None without an interpreter.
std::optional<LaunchCommand> ShellCommand(const std::optional<CommandInterpreter>& interpreter);

// A program link: the program its text names (FindProgram on the text without its
// extension), by its full path; a batch file through the interpreter, as
// {COMSPEC, "/c", path} or {SHELL, path}. None when nothing is found or when a
// batch file has no interpreter.
std::optional<LaunchCommand> ProgramCommand(platform::DosFiles& files, std::string_view linkText,
                                            std::string_view searchList,
                                            const std::optional<CommandInterpreter>& interpreter);

// The command that starts a file FindProgram found (as it was tried); none when it
// is empty or is a batch file without an interpreter.
std::optional<LaunchCommand> CommandForFound(const platform::DosFiles& files,
                                             std::string_view found,
                                             const std::optional<CommandInterpreter>& interpreter);

}  // namespace tessary::viewer
