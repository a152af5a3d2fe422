#pragma once

#include <string>
#include <string_view>

namespace tessary::e2e {

// Rewrites the colon form of colour selections in SGR sequences into the semicolon
// form, for the libvterm of Debian 12 (0.1.4), which takes the colour-space slot of
// "38:2::R:G:B" (the form of ITU T.416 and of terminfo's direct-colour entries,
// read so by xterm) for the red value. "38:2::R:G:B" becomes "38;2;R;G;B", "38:5:N"
// becomes "38;5;N"; every other byte passes unchanged. Sequences may be split
// across calls: an unfinished one is held back until the rest arrives.
class SgrColonForm {
 public:
  std::string Rewrite(std::string_view bytes);

 private:
  std::string pending_;  // an escape sequence begun but not finished
};

}  // namespace tessary::e2e
