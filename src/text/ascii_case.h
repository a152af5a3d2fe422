#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessary::text {

// Letter case of ASCII alone: only A-Z and a-z have another case; every other
// byte or character, those of code page 437 and UTF-8 included, is its own. Names
// of files, environment variables, switches and HTML ids are compared this way,
// never by the locale.
template <typename Character>
constexpr Character AsciiLower(Character c) {
  return c >= Character{'A'} && c <= Character{'Z'} ? static_cast<Character>(c + ('a' - 'A')) : c;
}

template <typename Character>
constexpr Character AsciiUpper(Character c) {
  return c >= Character{'a'} && c <= Character{'z'} ? static_cast<Character>(c - ('a' - 'A')) : c;
}

constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

inline std::string AsciiLowerCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = AsciiLower(c);
  return folded;
}

inline std::string AsciiUpperCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = AsciiUpper(c);
  return folded;
}

}  // namespace tessary::text
