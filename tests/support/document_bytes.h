#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessary::test_support {

// Whether a document ends in the end-of-file mark 1Ah after its last line.
enum class EndMark { Present, Absent };

// A document's bytes: the lines, each ended by `lineEnd`, then the mark when
// present. Without the mark the bytes are a piece to be joined to others.
std::string Document(const std::vector<std::string>& lines, EndMark mark = EndMark::Present,
                     std::string_view lineEnd = "\r\n");

}  // namespace tessary::test_support
