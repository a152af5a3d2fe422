/*
 * Formats the messages of a check, puts them in file order and tells whether an error is among
 * them.
 */
#include "tools/check/diagnostic.h"

#include <algorithm>

namespace tessary::tools {

std::string FormatDiagnostic(std::string_view fileName, const Diagnostic& diagnostic) {
  std::string text(fileName);
  text += ':' + std::to_string(diagnostic.line) + ':' + std::to_string(diagnostic.column) + ": ";
  text += diagnostic.severity == Severity::Error ? "error: " : "warning: ";
  text += diagnostic.message;
  return text;
}

void SortDiagnostics(std::vector<Diagnostic>& diagnostics) {
  std::stable_sort(diagnostics.begin(), diagnostics.end(),
                   [](const Diagnostic& a, const Diagnostic& b) {
                     // The column only breaks a tie between equal lines, so 3:9 comes before 4:1.
                     return a.line != b.line ? a.line < b.line : a.column < b.column;
                   });
}

bool HasErrors(const std::vector<Diagnostic>& diagnostics) {
  // False for an empty list and for one that holds only warnings.
  return std::any_of(diagnostics.begin(), diagnostics.end(), [](const Diagnostic& diagnostic) {
    return diagnostic.severity == Severity::Error;
  });
}

}  // namespace tessary::tools
