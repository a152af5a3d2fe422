#pragma once

#include <cstdint>

namespace tessary {

// A text-mode colour byte: foreground in the low four bits, background in bits 4-6,
// blink in bit 7.
using TextAttribute = std::uint8_t;

}  // namespace tessary
