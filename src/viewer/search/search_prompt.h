#pragma once

#include <optional>
#include <string>

#include "viewer/render/key_row_prompt.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer {

// Reads the text to search for on the key summary row (ReadKeyRowText): the prompt is its mark,
// "/" forwards and "?" backwards.
std::optional<std::string> ReadSearchText(ViewerState& state, char mark = '/');

}  // namespace tessary::viewer
