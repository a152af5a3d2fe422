#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessary::platform {

// The value of a variable of an environment block ("NAME=value" entries, ended by
// a null pointer). DOS names ignore letter case: an entry spelt exactly as asked
// wins, otherwise the first whose name differs only in ASCII case.
std::optional<std::string> FindEnvironment(const char* const* environment, std::string_view name);

// The running program's own file, symbolic links resolved (/proc/self/exe);
// nullopt when the system does not say.
std::optional<std::string> RunningProgramFile();

}  // namespace tessary::platform
