/*
 * Passes terminal output through byte by byte, holding back each escape sequence until its end is
 * known. A finished sequence that ends in 'm' and contains a colon has its parameters split and
 * joined again with semicolons; the others go out as they came. The held bytes live in the object,
 * so one object must see a stream's pieces in order.
 */
#include "sgr_colon_form.h"

#include <vector>

namespace tessary::e2e {

namespace {

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The parameters of one SGR sequence, between "ESC [" and "m".
std::string SemicolonForm(std::string_view parameters) {
  std::string result;
  bool first = true;
  for (const std::string& group : Split(parameters, ';')) {
    std::vector<std::string> parts = Split(group, ':');
    const bool colour = parts.size() > 1 && (parts[0] == "38" || parts[0] == "48");
    // Six parts mean the colour-space slot is there: "38:2::170:85:0" loses its empty third part,
    // while "38:2:1:2:3" has five and keeps them all.
    if (colour && parts[1] == "2" && parts.size() == 6) parts.erase(parts.begin() + 2);
    // An empty parameter (a reset) keeps its place.
    if (!first) result += ';';
    first = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) result += ';';
      result += parts[i];
    }
  }
  return result;
}

}  // namespace

std::string SgrColonForm::Rewrite(std::string_view bytes) {
  std::string result;
  for (const char byte : bytes) {
    if (pending_.empty()) {
      if (byte == '\x1b') {
        pending_ += byte;
      } else {
        result += byte;
      }
      continue;
    }
    pending_ += byte;
    if (pending_.size() == 2) {
      // Only "ESC [" sequences are held further; "ESC (" goes out at once and its "B" follows as
      // plain text.
      if (byte != '[') {
        result += pending_;
        pending_.clear();
      }
      continue;
    }
    const auto code = static_cast<unsigned char>(byte);
    // The '[' lies in the final-byte range too, so it must be dealt with before this test.
    if (code < 0x40 || code > 0x7E) continue;  // parameter and intermediate bytes
    if (byte == 'm' && pending_.find(':') != std::string::npos) {
      result +=
          "\x1b[" + SemicolonForm(std::string_view(pending_).substr(2, pending_.size() - 3)) + "m";
    } else {
      result += pending_;
    }
    pending_.clear();
  }
  return result;
}

}  // namespace tessary::e2e
