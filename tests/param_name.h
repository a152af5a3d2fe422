// Readable names for the cases of parameterized tests, which GoogleTest allows to
// hold only letters, digits and '_'.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace tessary::testing_names {

// A case named after the text it feeds in: letters and digits stay, the link marks
// are spelled out ("<" Lt, ">" Gt, "|" Bar), every other run of bytes becomes one
// '_'; the name is cut to `limit` characters, and an empty text is "Empty".
inline std::string TextName(std::string_view text, std::size_t limit = 40) {
  std::string name;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (c == '<') {
      name += "Lt";
    } else if (c == '>') {
      name += "Gt";
    } else if (c == '|') {
      name += "Bar";
    } else if (name.empty() || name.back() != '_') {
      name += '_';
    }
  }
  if (name.size() > limit) name.resize(limit);
  return name.empty() ? "Empty" : name;
}

}  // namespace tessary::testing_names
