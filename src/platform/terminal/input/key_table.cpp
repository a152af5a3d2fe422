#include "platform/terminal/input/key_table.h"

#include <array>

#include "platform/pc_keys.h"

namespace tessary::platform {

namespace {

constexpr std::uint8_t kEnhancedCtrl = 4, kEnhancedAlt = 8;
constexpr std::uint8_t kEnhancedAll = 15;

struct ExtendedCodes {
  std::uint8_t plain, shift, ctrl, alt;
  std::uint8_t
      enhanced;  // which of plain, shift, ctrl, alt (bits 0-3) only enhanced functions report
};

// Indexed by ExtendedKey. The grey cursor keys give the same scan code with Shift.
constexpr std::array<ExtendedCodes, 22> kExtendedCodes = {{
    {pc_keys::F1.scan, 0x54, 0x5E, 0x68, 0},  // F1
    {0x3C, 0x55, 0x5F, 0x69, 0},
    {0x3D, 0x56, 0x60, 0x6A, 0},
    {0x3E, 0x57, 0x61, 0x6B, 0},
    {0x3F, 0x58, 0x62, 0x6C, 0},
    {0x40, 0x59, 0x63, 0x6D, 0},
    {0x41, 0x5A, 0x64, 0x6E, 0},
    {0x42, 0x5B, 0x65, 0x6F, 0},
    {0x43, 0x5C, 0x66, 0x70, 0},
    {pc_keys::F10.scan, 0x5D, 0x67, 0x71, 0},                                             // F10
    {0x85, 0x87, 0x89, 0x8B, kEnhancedAll},                                               // F11
    {0x86, 0x88, 0x8A, 0x8C, kEnhancedAll},                                               // F12
    {pc_keys::Home.scan, pc_keys::Home.scan, 0x77, 0x97, kEnhancedAlt},                   // Home
    {pc_keys::Up.scan, pc_keys::Up.scan, 0x8D, 0x98, kEnhancedCtrl | kEnhancedAlt},       // Up
    {pc_keys::PgUp.scan, pc_keys::PgUp.scan, 0x84, 0x99, kEnhancedAlt},                   // PgUp
    {pc_keys::Left.scan, pc_keys::Left.scan, 0x73, pc_keys::AltLeft.scan, kEnhancedAlt},  // Left
    {pc_keys::Right.scan, pc_keys::Right.scan, 0x74, pc_keys::AltRight.scan,
     kEnhancedAlt},                                                                      // Right
    {pc_keys::End.scan, pc_keys::End.scan, 0x75, 0x9F, kEnhancedAlt},                    // End
    {pc_keys::Down.scan, pc_keys::Down.scan, 0x91, 0xA0, kEnhancedCtrl | kEnhancedAlt},  // Down
    {pc_keys::PgDn.scan, pc_keys::PgDn.scan, 0x76, 0xA1, kEnhancedAlt},                  // PgDn
    {0x52, 0x52, 0x92, 0xA2, kEnhancedCtrl | kEnhancedAlt},                              // Ins
    {0x53, 0x53, 0x93, 0xA3, kEnhancedCtrl | kEnhancedAlt},                              // Del
}};

// Scan codes of the US keyboard for 20h-7Eh.
constexpr std::array<std::uint8_t, 95> kPrintableScans = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

// The keys the viewer names take their scan codes from this layout too.
constexpr bool LayoutGives(PcKey key) {
  return kPrintableScans[key.character - 0x20] == key.scan;
}
static_assert(LayoutGives(pc_keys::Slash) && LayoutGives(pc_keys::Question) &&
              LayoutGives(pc_keys::LetterN) && LayoutGives(pc_keys::CapitalN) &&
              LayoutGives(pc_keys::LetterQ) && LayoutGives(pc_keys::CapitalQ) &&
              LayoutGives(pc_keys::Space) && LayoutGives(pc_keys::LetterB) &&
              LayoutGives(pc_keys::LetterF) && LayoutGives(pc_keys::LetterG));

bool IsLetter(std::uint8_t byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

}  // namespace

Keystroke ExtendedKeystroke(ExtendedKey key, KeyModifiers modifiers) {
  const ExtendedCodes& codes = kExtendedCodes[static_cast<std::size_t>(key)];
  std::uint8_t scan = codes.plain;
  int which = 0;
  if (modifiers.alt) {
    scan = codes.alt;
    which = 3;
  } else if (modifiers.ctrl) {
    scan = codes.ctrl;
    which = 2;
  } else if (modifiers.shift) {
    scan = codes.shift;
    which = 1;
  }
  return Keystroke{0, scan, (codes.enhanced & (1u << which)) != 0};
}

Keystroke AsciiKeystroke(std::uint8_t byte) {
  switch (byte) {
    case 0x00:
      return {0x00, 0x03};  // Ctrl-@ (Ctrl-2)
    case 0x08:
    case 0x7F:
      return {pc_keys::Backspace.character, pc_keys::Backspace.scan};
    case 0x09:
      return {pc_keys::Tab.character, pc_keys::Tab.scan};
    case 0x0D:
      return {pc_keys::Enter.character, pc_keys::Enter.scan};
    case 0x1B:
      return {pc_keys::Esc.character, pc_keys::Esc.scan};
    case 0x1C:
      return {0x1C, 0x2B};  // Ctrl-backslash
    case 0x1D:
      return {0x1D, 0x1B};  // Ctrl-]
    case 0x1E:
      return {0x1E, 0x07};  // Ctrl-^ (Ctrl-6)
    case 0x1F:
      return {0x1F, 0x0C};  // Ctrl-_ (Ctrl-minus)
    default:
      break;
  }
  if (byte < 0x20) return {byte, kPrintableScans[byte + 0x40 - 0x20]};  // Ctrl-letter
  if (byte < 0x7F) return {byte, kPrintableScans[byte - 0x20]};
  return {};
}

std::optional<Keystroke> AltKeystroke(std::uint8_t byte) {
  if (byte < 0x20 || byte >= 0x7F) return std::nullopt;
  const std::uint8_t scan = kPrintableScans[byte - 0x20];
  if (byte == ' ') return Keystroke{0x20, 0x39};  // Alt-Space keeps its character
  if (IsLetter(byte)) return Keystroke{0, scan};
  // The digit row 1 .. 0, minus and equals give 78h .. 83h.
  if (scan >= 0x02 && scan <= 0x0D) return Keystroke{0, static_cast<std::uint8_t>(scan + 0x76)};
  // The other punctuation keys with Alt exist only for the enhanced functions.
  return Keystroke{0, scan, true};
}

}  // namespace tessary::platform
