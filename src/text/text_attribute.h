#pragma once

#include <cstdint>

namespace tessary::text {

// A text-mode colour byte: foreground in the low four bits, background in bits 4-6,
// blink in bit 7.
using TextAttribute = std::uint8_t;

}  // namespace tessary::text

namespace tessary {
// A type every subsystem speaks in, by its own name.
using text::TextAttribute;
}  // namespace tessary
