/*
 * Looks up a name in an environment block in one pass, and reads the program's path from /proc.
 */
#include "platform/terminal/host/host_environment.h"

#include <unistd.h>

#include <vector>

#include "text/ascii_case.h"

namespace tessary::platform {

std::optional<std::string> FindEnvironment(const char* const* environment, std::string_view name) {
  if (environment == nullptr || name.empty()) return std::nullopt;
  std::optional<std::string> caseless;
  for (const char* const* entry = environment; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = text.substr(0, equals);
    // An exact match ends the search even after a caseless one was found: for PATH, the entries
    // Path=a and PATH=b give b.
    if (key == name) return std::string(text.substr(equals + 1));
    if (!caseless && text::EqualIgnoringAsciiCase(key, name))
      caseless = std::string(text.substr(equals + 1));
  }
  return caseless;
}

std::optional<std::string> RunningProgramFile() {
  // readlink does not say whether it cut the path: grow the buffer until it fits.
  std::vector<char> buffer(256);
  while (true) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::nullopt;
    // A full buffer may hold a cut path, so even a path of exactly 256 bytes is read again, into
    // 512.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace tessary::platform
