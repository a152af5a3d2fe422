#pragma once

#include <string_view>
#include <vector>

#include "text/short_string.h"

namespace tessary::document {

// The character that begins a page line.
inline constexpr char kPageMark = '@';

// A page line starts a page: its text is not empty and begins with "@".
bool IsPageLine(std::string_view line);

// The name a page line gives its page: everything after the "@", cut to 40
// characters. A second "@" stays part of the name.
PageName PageNameOf(std::string_view pageLine);

enum class SegmentKind { PlainText, PageLink, ProgramLink };

// One piece of a text line. The text is a view into the line that was split, with
// the link markers removed; link texts are not cut (the link table cuts them to 40).
struct LineSegment {
  SegmentKind kind = SegmentKind::PlainText;
  std::string_view text;

  bool operator==(const LineSegment&) const = default;
};

// Splits a text line into plain text and links, in reading order, by the rule:
//  - the opener is the first "<" of the rest of the line, or, when it holds none,
//    the first "|"; with no opener the rest is plain text;
//  - the closer is the first ">" after the opener, which makes a page link whatever
//    the opener was; failing that the first "|", which makes a program link;
//    failing both, the rest of the line is the text of a program link;
//  - markers are dropped and splitting goes on after the closer.
// Plain text is never empty; a link may be (an empty pair of markers).
std::vector<LineSegment> SplitLine(std::string_view line);

}  // namespace tessary::document
