/*
 * Works out which program to start and with what argument vector; nothing is started here. The
 * interpreter is settled first from the environment, then passed in by the caller, so
 * ProgramCommand and CommandForFound read no variables themselves. ProgramCommand searches for the
 * link's program and hands the name found to CommandForFound, which decides between a direct start
 * and one through the interpreter.
 */
#include "viewer/launch/launch_command.h"

#include "viewer/startup/document_name.h"

namespace tessary::viewer {

namespace {

std::optional<std::string> NonEmptyVariable(platform::Machine& machine, std::string_view name) {
  std::optional<std::string> value = machine.Environment(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<CommandInterpreter> FindCommandInterpreter(platform::Machine& machine,
                                                         PassedOverList passedOver) {
  std::optional<CommandInterpreter> interpreter;
  if (std::optional<std::string> comspec = NonEmptyVariable(machine, "COMSPEC")) {
    interpreter = CommandInterpreter{std::move(*comspec), true};
  } else if (std::optional<std::string> shell = NonEmptyVariable(machine, "SHELL")) {
    interpreter = CommandInterpreter{std::move(*shell), false};
  }
  // The path is not empty here, as NonEmptyVariable treats an empty value as unset, so front() is
  // valid. An absolute value is taken without a check that the file exists. A relative COMSPEC
  // that is not found ends in none; SHELL is not tried in its place.
  if (interpreter && interpreter->path.front() != '/') {
    interpreter->path = SearchAbsoluteDirectories(machine.Files(), interpreter->path,
                                                  ReadSearchList(machine), passedOver);
    if (interpreter->path.empty()) return std::nullopt;
  }
  return interpreter;
}

std::string ReadSearchList(platform::Machine& machine) {
  return machine.Environment("PATH").value_or(std::string());
}

std::optional<LaunchCommand> ShellCommand(const std::optional<CommandInterpreter>& interpreter) {
  if (!interpreter) return std::nullopt;
  return LaunchCommand{interpreter->path, {interpreter->path}};
}

std::optional<LaunchCommand> ProgramCommand(platform::DosFiles& files, std::string_view linkText,
                                            std::string_view searchList,
                                            const std::optional<CommandInterpreter>& interpreter) {
  return CommandForFound(files, FindProgram(files, WithoutExtension(linkText), searchList),
                         interpreter);
}

std::optional<LaunchCommand> CommandForFound(const platform::DosFiles& files,
                                             std::string_view found,
                                             const std::optional<CommandInterpreter>& interpreter) {
  if (found.empty()) return std::nullopt;
  const std::string path = FullPath(files, found);
  // Argument 0 is the full path as well. With COMSPEC set to /bin/cmd, /d/run.bat becomes
  // {"/bin/cmd", "/c", "/d/run.bat"}.
  if (!IsBatchFile(path)) return LaunchCommand{path, {path}};
  if (!interpreter) return std::nullopt;
  if (interpreter->fromComspec) {
    return LaunchCommand{interpreter->path, {interpreter->path, "/c", path}};
  }
  return LaunchCommand{interpreter->path, {interpreter->path, path}};
}

}  // namespace tessary::viewer
