#include "document/document_format.h"

namespace tessary::document {

bool IsPageLine(std::string_view line) {
  return !line.empty() && line.front() == kPageMark;
}

PageName PageNameOf(std::string_view pageLine) {
  if (!pageLine.empty()) pageLine.remove_prefix(1);
  return PageName(pageLine);  // cuts to 40
}

std::vector<LineSegment> SplitLine(std::string_view line) {
  std::vector<LineSegment> segments;
  std::string_view rest = line;
  while (!rest.empty()) {
    // A "<" anywhere in the rest wins over an earlier "|".
    std::size_t opener = rest.find('<');
    if (opener == std::string_view::npos) opener = rest.find('|');
    if (opener == std::string_view::npos) {
      segments.push_back({SegmentKind::PlainText, rest});
      break;
    }
    if (opener > 0) segments.push_back({SegmentKind::PlainText, rest.substr(0, opener)});
    rest.remove_prefix(opener + 1);

    // The closing mark decides the kind of link.
    SegmentKind kind = SegmentKind::PageLink;
    std::size_t closer = rest.find('>');
    if (closer == std::string_view::npos) {
      kind = SegmentKind::ProgramLink;
      closer = rest.find('|');
    }
    if (closer == std::string_view::npos) {
      // No closer: the rest of the line is the program's name.
      segments.push_back({kind, rest});
      break;
    }
    segments.push_back({kind, rest.substr(0, closer)});
    rest.remove_prefix(closer + 1);
  }
  return segments;
}

}  // namespace tessary::document
