#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessary::tools {

enum class Severity { Warning, Error };

// One message of the document check, at a 1-based line and column of the file.
struct Diagnostic {
  int line = 1;
  int column = 1;
  Severity severity = Severity::Error;
  std::string message;

  bool operator==(const Diagnostic&) const = default;
};

// "file:line:column: error: message", the form editors and build logs know.
std::string FormatDiagnostic(std::string_view fileName, const Diagnostic& diagnostic);

// In file order; messages at the same place keep the order they were made in.
void SortDiagnostics(std::vector<Diagnostic>& diagnostics);

bool HasErrors(const std::vector<Diagnostic>& diagnostics);

}  // namespace tessary::tools
