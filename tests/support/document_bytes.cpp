/*
 * Builds the document in memory by appending: lines "a" and "b" with the defaults give seven
 * bytes, 1Ah last.
 */
#include "support/document_bytes.h"

namespace tessary::test_support {

std::string Document(const std::vector<std::string>& lines, EndMark mark,
                     std::string_view lineEnd) {
  std::string bytes;
  for (const std::string& line : lines) (bytes += line) += lineEnd;
  if (mark == EndMark::Present) bytes += '\x1A';
  return bytes;
}

}  // namespace tessary::test_support
