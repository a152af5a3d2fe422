#include "platform/terminal/input/input_decoder.h"

#include <algorithm>
#include <cstddef>

#include "platform/cp437.h"
#include "text/ascii_case.h"

namespace tessary::platform {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kCtrlL = 0x0C;
constexpr std::uint8_t kCtrlZ = 0x1A;
constexpr int kMaxParameters = 8;
constexpr int kMaxSequenceBytes = 64;
constexpr int kParameterCeiling = 100000;  // keeps a long digit run from overflowing

const Keystroke kEscKey{0x1B, 0x01};

// The parts of a control sequence after its introducer.
struct Sequence {
  std::uint8_t prefix = 0;                       // '<', '=', '>' or '?' before the parameters
  std::array<int, kMaxParameters> parameters{};  // -1 where omitted
  int count = 0;
  bool intermediate = false;
  std::uint8_t final = 0;

  int Parameter(int index, int fallback) const {
    return (index >= 0 && index < count && parameters[index] >= 0) ? parameters[index] : fallback;
  }
};

bool IsParameterByte(std::uint8_t byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool IsIntermediateByte(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool IsFinalByte(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// xterm's modifier parameter: 1 plus shift 1, alt 2, ctrl 4, meta 8 (taken as alt).
KeyModifiers ModifiersOf(int parameter) {
  if (parameter < 2) return {};
  const int bits = parameter - 1;
  return KeyModifiers{(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

// The keys of "CSI n ~" (and rxvt's "CSI n ^", "$", "@").
std::optional<ExtendedKey> NumberedKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return ExtendedKey::Home;
    case 2:
      return ExtendedKey::Ins;
    case 3:
      return ExtendedKey::Del;
    case 4:
    case 8:
      return ExtendedKey::End;
    case 5:
      return ExtendedKey::PgUp;
    case 6:
      return ExtendedKey::PgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<ExtendedKey>(static_cast<int>(ExtendedKey::F1) + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<ExtendedKey>(static_cast<int>(ExtendedKey::F6) + number - 17);
    case 23:
      return ExtendedKey::F11;
    case 24:
      return ExtendedKey::F12;
    default:
      return std::nullopt;
  }
}

// The keys whose CSI or SS3 form ends in a letter.
std::optional<ExtendedKey> LetterKey(std::uint8_t final) {
  switch (final) {
    case 'A':
      return ExtendedKey::Up;
    case 'B':
      return ExtendedKey::Down;
    case 'C':
      return ExtendedKey::Right;
    case 'D':
      return ExtendedKey::Left;
    case 'H':
      return ExtendedKey::Home;
    case 'F':
      return ExtendedKey::End;
    case 'P':
      return ExtendedKey::F1;
    case 'Q':
      return ExtendedKey::F2;
    case 'R':
      return ExtendedKey::F3;
    case 'S':
      return ExtendedKey::F4;
    default:
      return std::nullopt;
  }
}

// rxvt's arrows with Shift (CSI a..d) and with Ctrl (SS3 a..d).
std::optional<ExtendedKey> RxvtArrow(std::uint8_t final) {
  if (final < 'a' || final > 'd') return std::nullopt;
  return LetterKey(text::AsciiUpper(final));
}

// The numeric keypad in application mode (SS3 j..y): its character and scan code.
std::optional<Keystroke> KeypadKey(std::uint8_t final) {
  switch (final) {
    case 'M':
      return Keystroke{0x0D, 0x1C};
    case 'j':
      return Keystroke{'*', 0x37};
    case 'k':
      return Keystroke{'+', 0x4E};
    case 'l':
      return Keystroke{',', 0x33};
    case 'm':
      return Keystroke{'-', 0x4A};
    case 'n':
      return Keystroke{'.', 0x53};
    case 'o':
      return Keystroke{'/', 0x35};
    case 'X':
      return Keystroke{'=', 0x0D};
    default:
      break;
  }
  if (final >= 'p' && final <= 'y') {
    static constexpr std::array<std::uint8_t, 10> kDigitScans = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                                 0x4C, 0x4D, 0x47, 0x48, 0x49};
    const int digit = final - 'p';
    return Keystroke{static_cast<std::uint8_t>('0' + digit), kDigitScans[digit]};
  }
  return std::nullopt;
}

int DriverButton(int terminalButton) {
  static constexpr std::array<int, 3> kDriverButtons = {0, 2, 1};  // left, middle, right
  return kDriverButtons[terminalButton];
}

}  // namespace

bool InputDecoder::DecodePending(ByteSource& source, std::vector<InputEvent>& events,
                                 Extent extent) {
  source_ = &source;
  events_ = &events;
  bool consumed = false;
  const auto isKey = [](const InputEvent& event) {
    return std::holds_alternative<Keystroke>(event);
  };
  while (const std::optional<std::uint8_t> byte = Next(0)) {
    consumed = true;
    const std::size_t before = events.size();
    DecodeByte(*byte);
    if (extent == Extent::OneKey &&
        std::any_of(events.begin() + static_cast<std::ptrdiff_t>(before), events.end(), isKey)) {
      break;
    }
  }
  source_ = nullptr;
  events_ = nullptr;
  return consumed;
}

std::optional<std::uint8_t> InputDecoder::Next(int timeoutMs) {
  if (pushedCount_ > 0) return pushedBack_[--pushedCount_];
  return source_->Next(timeoutMs);
}

void InputDecoder::PushBack(std::uint8_t byte) {
  if (pushedCount_ < static_cast<int>(pushedBack_.size())) pushedBack_[pushedCount_++] = byte;
}

void InputDecoder::EmitExtended(ExtendedKey key, KeyModifiers modifiers) {
  modifiers.alt = modifiers.alt || altPrefix_;
  Emit(ExtendedKeystroke(key, modifiers));
}

void InputDecoder::DecodeByte(std::uint8_t byte) {
  if (byte == kEsc) {
    DecodeEscape();
  } else if (byte == kCtrlC) {
    Emit(BreakRequest{});
  } else if (byte == kCtrlL) {
    Emit(RedrawRequest{});
  } else if (byte == kCtrlZ) {
    Emit(SuspendRequest{});
  } else if (byte < 0x80) {
    Emit(AsciiKeystroke(byte));
  } else {
    DecodeUtf8(byte);
  }
}

void InputDecoder::DecodeEscape() {
  const std::optional<std::uint8_t> next = NextInSequence();
  if (!next) {
    Emit(kEscKey);
    return;
  }
  switch (*next) {
    case '[':
      DecodeCsi();
      return;
    case 'O':
      DecodeSs3();
      return;
    case kEsc: {
      // Esc Esc and a sequence is Alt with that key; otherwise two Esc keys.
      const std::optional<std::uint8_t> third = NextInSequence();
      if (third && (*third == '[' || *third == 'O')) {
        altPrefix_ = true;
        *third == '[' ? DecodeCsi() : DecodeSs3();
        altPrefix_ = false;
        return;
      }
      Emit(kEscKey);
      if (third) PushBack(*third);
      PushBack(kEsc);
      return;
    }
    case 0x08:
    case 0x7F:
      Emit(Keystroke{0, 0x0E, true});  // Alt-Backspace
      return;
    case 0x09:
      Emit(Keystroke{0, 0xA5, true});  // Alt-Tab
      return;
    case 0x0D:
      Emit(Keystroke{0, 0x1C, true});  // Alt-Enter
      return;
    default:
      break;
  }
  if (const std::optional<Keystroke> alt = AltKeystroke(*next)) {
    Emit(*alt);
    return;
  }
  // Esc, then something that is not a key with Alt: both stand on their own.
  Emit(kEscKey);
  PushBack(*next);
}

namespace {

// Reads the parameters, intermediates and final byte of a sequence whose first
// byte after the introducer is `byte`. A byte that cannot belong to a sequence
// breaks it off and is handed back through `stray`.
template <typename NextByte>
bool ReadSequence(NextByte next, std::uint8_t byte, Sequence& sequence,
                  std::optional<std::uint8_t>& stray) {
  int length = 0;
  bool inSubParameter = false;
  bool overlong = false;
  int current = -1;
  bool any = false;
  if (byte == '<' || byte == '=' || byte == '>' || byte == '?') {
    sequence.prefix = byte;
    const std::optional<std::uint8_t> following = next();
    if (!following) return false;
    byte = *following;
  }
  for (;;) {
    if (++length > kMaxSequenceBytes) overlong = true;
    if (IsParameterByte(byte) && !sequence.intermediate) {
      any = true;
      if (byte >= '0' && byte <= '9') {
        if (!inSubParameter) {
          current = current < 0 ? 0 : current;
          if (current < kParameterCeiling) current = current * 10 + (byte - '0');
        }
      } else if (byte == ';') {
        if (sequence.count < kMaxParameters) sequence.parameters[sequence.count++] = current;
        current = -1;
        inSubParameter = false;
      } else if (byte == ':') {
        inSubParameter = true;  // sub-parameters carry nothing used here
      } else {
        overlong = true;  // a private marker in the middle: not a form used here
      }
    } else if (IsIntermediateByte(byte) &&
               !(byte == '$' && sequence.prefix == 0 && !sequence.intermediate)) {
      sequence.intermediate = true;
    } else if (IsFinalByte(byte) || byte == '$') {
      // rxvt ends its shifted keys with "$" (CSI 11 $); no reply we ask for has it.
      if (any && sequence.count < kMaxParameters) sequence.parameters[sequence.count++] = current;
      sequence.final = byte;
      return !overlong;
    } else {
      stray = byte;
      return false;
    }
    const std::optional<std::uint8_t> following = next();
    if (!following) return false;
    byte = *following;
  }
}

}  // namespace

void InputDecoder::DecodeCsi() {
  const std::optional<std::uint8_t> first = NextInSequence();
  if (!first) {
    Emit(Keystroke{0, 0x1A, true});  // Esc [ and nothing more: Alt-[
    return;
  }
  Sequence sequence;
  std::optional<std::uint8_t> stray;
  const bool complete = ReadSequence([this] { return NextInSequence(); }, *first, sequence, stray);
  if (stray) PushBack(*stray);
  if (!complete) return;

  const std::uint8_t final = sequence.final;
  if (sequence.prefix == '<') {
    if ((final == 'M' || final == 'm') && sequence.count == 3 && !sequence.intermediate) {
      MouseCode(sequence.Parameter(0, -1), sequence.Parameter(1, 0), sequence.Parameter(2, 0),
                final == 'm');
    }
    return;
  }
  if (sequence.prefix != 0 || sequence.intermediate) return;  // replies and private forms

  if (final == 'M') {
    if (sequence.count == 0) {
      DecodeX10Mouse();
    } else if (sequence.count == 3) {  // urxvt: CSI code;column;row M
      MouseCode(sequence.Parameter(0, 0) - 32, sequence.Parameter(1, 0), sequence.Parameter(2, 0),
                false);
    }
    return;
  }
  if (final == '[' && sequence.count == 0) {
    DecodeLinuxFunctionKey();
    return;
  }
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    const std::optional<ExtendedKey> key = NumberedKey(sequence.Parameter(0, 0));
    if (!key) return;
    KeyModifiers modifiers = ModifiersOf(sequence.Parameter(1, 1));
    if (final == '^' || final == '@') modifiers.ctrl = true;
    if (final == '$' || final == '@') modifiers.shift = true;
    EmitExtended(*key, modifiers);
    return;
  }
  if (final == 'Z') {
    Emit(Keystroke{0, 0x0F});  // Shift-Tab
    return;
  }
  if (const std::optional<ExtendedKey> key = LetterKey(final)) {
    EmitExtended(*key, ModifiersOf(sequence.Parameter(1, 1)));
    return;
  }
  if (const std::optional<ExtendedKey> key = RxvtArrow(final)) {
    EmitExtended(*key, KeyModifiers{true, false, false});
  }
}

void InputDecoder::DecodeSs3() {
  const std::optional<std::uint8_t> first = NextInSequence();
  if (!first) {
    Emit(Keystroke{0, 0x18});  // Esc O and nothing more: Alt-O
    return;
  }
  Sequence sequence;
  std::optional<std::uint8_t> stray;
  const bool complete = ReadSequence([this] { return NextInSequence(); }, *first, sequence, stray);
  if (stray) PushBack(*stray);
  if (!complete || sequence.prefix != 0 || sequence.intermediate) return;

  // Older forms put the modifier alone before the letter (SS3 5 P).
  const KeyModifiers modifiers = ModifiersOf(sequence.Parameter(sequence.count - 1, 1));
  if (const std::optional<ExtendedKey> key = LetterKey(sequence.final)) {
    EmitExtended(*key, modifiers);
  } else if (const std::optional<ExtendedKey> arrow = RxvtArrow(sequence.final)) {
    EmitExtended(*arrow, KeyModifiers{false, false, true});
  } else if (const std::optional<Keystroke> keypad = KeypadKey(sequence.final)) {
    Emit(*keypad);
  }
}

void InputDecoder::DecodeLinuxFunctionKey() {
  const std::optional<std::uint8_t> letter = NextInSequence();
  if (!letter) return;
  if (*letter >= 'A' && *letter <= 'E') {
    EmitExtended(static_cast<ExtendedKey>(static_cast<int>(ExtendedKey::F1) + (*letter - 'A')), {});
  } else if (!IsFinalByte(*letter)) {
    PushBack(*letter);
  }
}

void InputDecoder::DecodeX10Mouse() {
  std::array<int, 3> values{};
  for (int& value : values) {
    const std::optional<std::uint8_t> byte = NextInSequence();
    if (!byte) return;
    value = *byte - 32;
  }
  if (values[0] < 0) return;
  MouseCode(values[0], values[1], values[2], false);
}

void InputDecoder::MouseCode(int code, int column, int row, bool release) {
  if (code < 0 || column < 1 || row < 1) return;
  if ((code & 128) != 0) return;  // extra buttons
  if ((code & 64) != 0) {
    // The wheel: buttons 4 (up) and 5 (down) report only their press; 6 and 7, a
    // sideways wheel, have nothing to act on.
    if (release || (code & 32) != 0) return;
    if ((code & 3) == 0) Emit(MouseReport{MouseReport::Action::WheelUp, 0, column, row});
    if ((code & 3) == 1) Emit(MouseReport{MouseReport::Action::WheelDown, 0, column, row});
    return;
  }
  const int button = code & 3;
  if ((code & 32) != 0) {
    Emit(MouseReport{MouseReport::Action::Move, 0, column, row});
  } else if (release) {
    if (button == 3) {
      Emit(MouseReport{MouseReport::Action::Move, 0, column, row});
      return;
    }
    held_[DriverButton(button)] = false;
    Emit(MouseReport{MouseReport::Action::Release, DriverButton(button), column, row});
  } else if (button == 3) {
    // The X10 release: every button held goes up.
    bool any = false;
    for (int driverButton = 0; driverButton < 3; ++driverButton) {
      if (!held_[driverButton]) continue;
      held_[driverButton] = false;
      any = true;
      Emit(MouseReport{MouseReport::Action::Release, driverButton, column, row});
    }
    if (!any) Emit(MouseReport{MouseReport::Action::Move, 0, column, row});
  } else {
    held_[DriverButton(button)] = true;
    Emit(MouseReport{MouseReport::Action::Press, DriverButton(button), column, row});
  }
}

void InputDecoder::DecodeUtf8(std::uint8_t lead) {
  int following = 0;
  char32_t codePoint = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    following = 1;
    codePoint = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    following = 2;
    codePoint = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    following = 3;
    codePoint = lead & 0x07;
    minimum = 0x10000;
  } else {
    return;  // a stray continuation byte or no UTF-8 lead at all
  }
  for (int i = 0; i < following; ++i) {
    const std::optional<std::uint8_t> byte = NextInSequence();
    if (!byte) return;
    if ((*byte & 0xC0) != 0x80) {
      PushBack(*byte);
      return;
    }
    codePoint = (codePoint << 6) | (*byte & 0x3F);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return;
  }
  // Characters the code page has arrive as its byte, like a character typed with
  // Alt and the keypad; the others as a keystroke of no key code. Each carries the
  // character too, for the text prompt of a UTF-8 document.
  Emit(Keystroke{Cp437FromUnicode(codePoint).value_or(0), 0, false, codePoint});
}

}  // namespace tessary::platform
