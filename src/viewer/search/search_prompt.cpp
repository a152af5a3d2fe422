/*
 * Makes the mark a one-character prompt and passes ReadKeyRowText's answer back unchanged.
 */
#include "viewer/search/search_prompt.h"

namespace tessary::viewer {

std::optional<std::string> ReadSearchText(ViewerState& state, char mark) {
  return ReadKeyRowText(state, std::string(1, mark));
}

}  // namespace tessary::viewer
