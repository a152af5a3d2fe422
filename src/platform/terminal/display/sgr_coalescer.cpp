#include "platform/terminal/display/sgr_coalescer.h"

#include <array>
#include <charconv>
#include <vector>

namespace tessary::platform {

namespace {

constexpr char kEscape = '\x1b';

bool InRange(char byte, int low, int high) {
  const auto code = static_cast<unsigned char>(byte);
  return code >= low && code <= high;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// A parameter of digits alone, empty counting as 0 as the terminal reads it.
std::optional<int> Number(std::string_view text) {
  if (text.empty()) return 0;
  if (text.size() > 5) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> Channel(std::string_view text) {
  const std::optional<int> value = Number(text);
  if (!value || *value > 255 || text.empty()) return std::nullopt;
  return value;
}

constexpr std::uint16_t Bit(int attribute) {
  return static_cast<std::uint16_t>(1U << attribute);
}

// The attributes each code that turns attributes off turns off.
std::optional<std::uint16_t> TurnedOff(int code) {
  switch (code) {
    case 22:
      return static_cast<std::uint16_t>(Bit(1) | Bit(2));
    case 23:
      return Bit(3);
    case 24:
      return Bit(4);
    case 25:
      return static_cast<std::uint16_t>(Bit(5) | Bit(6));
    case 27:
      return Bit(7);
    case 28:
      return Bit(8);
    case 29:
      return Bit(9);
    default:
      return std::nullopt;
  }
}

// Applies one SGR sequence's parameters to the pen; false when one of them is not
// followed here (the pen is then not to be relied on). `primaryFont` is set when the
// primary font is named.
bool Apply(std::string_view parameters, SgrCoalescer::Pen& pen, bool& primaryFont) {
  const std::vector<std::string_view> parts = Split(parameters, ';');
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    if (part.find(':') != std::string_view::npos) {
      // A colour in the colon form, kept as written.
      if (part.starts_with("38:")) {
        pen.foreground = std::string(part);
      } else if (part.starts_with("48:")) {
        pen.background = std::string(part);
      } else {
        return false;
      }
      continue;
    }
    const std::optional<int> code = Number(part);
    if (!code) return false;
    if (*code == 0) {
      pen = SgrCoalescer::Pen{};
    } else if (*code == 10) {
      // The primary font, which the Linux console's reset names. A followed state has
      // it, but there a reset alone does not end another font (see Settle).
      primaryFont = true;
    } else if (*code >= 1 && *code <= 9) {
      pen.attributes |= Bit(*code);
    } else if (const std::optional<std::uint16_t> off = TurnedOff(*code)) {
      pen.attributes = static_cast<std::uint16_t>(pen.attributes & ~*off);
    } else if ((*code >= 30 && *code <= 37) || *code == 39 || (*code >= 90 && *code <= 97)) {
      pen.foreground = std::to_string(*code);
    } else if ((*code >= 40 && *code <= 47) || *code == 49 || (*code >= 100 && *code <= 107)) {
      pen.background = std::to_string(*code);
    } else if (*code == 38 || *code == 48) {
      // 5;N selects an entry of the 256, 2;R;G;B a direct colour.
      std::string colour = std::to_string(*code);
      const std::optional<int> kind = i + 1 < parts.size() ? Number(parts[i + 1]) : std::nullopt;
      const std::size_t values = kind == 5 ? 1 : kind == 2 ? 3 : 0;
      if (values == 0 || i + 1 + values >= parts.size()) return false;
      colour += ';' + std::to_string(*kind);
      for (std::size_t v = 0; v < values; ++v) {
        const std::optional<int> channel = Channel(parts[i + 2 + v]);
        if (!channel) return false;
        colour += ';' + std::to_string(*channel);
      }
      i += 1 + values;
      (*code == 38 ? pen.foreground : pen.background) = colour;
    } else {
      return false;
    }
  }
  // Bold and faint are one intensity on the Linux console, where the later wins;
  // both at once is not followed.
  constexpr std::uint16_t kBoldAndFaint = Bit(1) | Bit(2);
  return (pen.attributes & kBoldAndFaint) != kBoldAndFaint;
}

void AppendParameter(std::string& list, std::string_view parameter) {
  if (!list.empty()) list += ';';
  list += parameter;
}

std::string Sequence(const std::string& parameters) {
  return std::string("\x1b[") + parameters + "m";
}

// The attributes' codes that turn on those of the mask, in ascending order.
std::string AttributeCodes(std::uint16_t mask) {
  std::string list;
  for (int attribute = 1; attribute <= 9; ++attribute) {
    if ((mask & Bit(attribute)) != 0) AppendParameter(list, std::to_string(attribute));
  }
  return list;
}

// The shortest sequence that takes the terminal from `from` to `to` (known).
std::string Transition(const SgrCoalescer::Pen& from, const SgrCoalescer::Pen& to) {
  if (from.known && from == to) return {};
  // From a full reset: everything `to` has that the reset does not give.
  std::string whole = AttributeCodes(to.attributes);
  if (to.foreground != "39") AppendParameter(whole, to.foreground);
  if (to.background != "49") AppendParameter(whole, to.background);
  std::string best = whole.empty() ? Sequence("") : Sequence("0;" + whole);
  // From where the terminal is, when nothing has to be turned off.
  if (from.known && (from.attributes & ~to.attributes) == 0) {
    std::string changes =
        AttributeCodes(static_cast<std::uint16_t>(to.attributes & ~from.attributes));
    if (to.foreground != from.foreground) AppendParameter(changes, to.foreground);
    if (to.background != from.background) AppendParameter(changes, to.background);
    if (Sequence(changes).size() <= best.size()) best = Sequence(changes);
  }
  return best;
}

// Controls that draw nothing: carriage return and backspace move the cursor, the
// shifts choose which character set the next characters come from.
bool PassesAtOnce(char byte) {
  return byte == '\r' || byte == '\b' || byte == '\x0e' || byte == '\x0f';
}

// Control sequences that move the cursor and do nothing else.
bool MovesCursorOnly(char final) {
  constexpr std::string_view kMoves = "ABCDEFGHdf`";
  return kMoves.find(final) != std::string_view::npos;
}

// Control sequences that erase, insert, delete or scroll cells (filling them in the
// present background) and leave the attributes as they are.
bool ChangesCellsOnly(char final) {
  constexpr std::string_view kEdits = "JKX@PLMSTr";
  return kEdits.find(final) != std::string_view::npos;
}

// Private modes that bear neither on the attributes nor on where they are saved:
// the cursor's visibility and blinking, cursor keys, wrapping, mouse reporting and
// its encodings, focus reports, bracketed paste.
bool PlainPrivateMode(int mode) {
  constexpr std::array kModes{1,    7,    9,    12,   25,   1000, 1001, 1002,
                              1003, 1004, 1005, 1006, 1015, 1016, 2004};
  for (const int plain : kModes) {
    if (mode == plain) return true;
  }
  return false;
}

// Parameter bytes alone (digits, ':' and ';'): no private marker, no intermediate.
bool PlainParameters(std::string_view body) {
  for (const char byte : body) {
    if (!InRange(byte, 0x30, 0x3B)) return false;
  }
  return true;
}

bool PlainPrivateModes(std::string_view parameters) {
  for (const std::string_view part : Split(parameters, ';')) {
    const std::optional<int> mode = Number(part);
    if (!mode || part.empty() || !PlainPrivateMode(*mode)) return false;
  }
  return true;
}

}  // namespace

void SgrCoalescer::Forget() {
  pen_.known = false;
  firstCharacterSet_.reset();
  primaryFontUncertain_ = true;
}

void SgrCoalescer::Gather(std::string_view parameters, std::string_view sequence) {
  if (!gathering_) {
    gathering_ = true;
    opaque_ = false;
    wanted_ = pen_;
    gathered_.clear();
    namesPrimaryFont_ = false;
  }
  gathered_ += sequence;
  if (!opaque_ && !Apply(parameters, wanted_, namesPrimaryFont_)) opaque_ = true;
}

void SgrCoalescer::Settle(std::string& out) {
  if (!gathering_) return;
  gathering_ = false;
  if (opaque_ || !wanted_.known) {
    out += gathered_;
    pen_ = wanted_;
    pen_.known = false;
    primaryFontUncertain_ = true;  // another font may have been chosen
    return;
  }
  if (namesPrimaryFont_ && primaryFontUncertain_) {
    // Another font may be in use, which only naming the primary one ends.
    out += gathered_;
    pen_ = wanted_;
    primaryFontUncertain_ = false;
    return;
  }
  // The sequences as written are one way there, and now and then the shortest.
  const std::string shortest = Transition(pen_, wanted_);
  out += shortest.size() <= gathered_.size() ? shortest : gathered_;
  pen_ = wanted_;
}

void SgrCoalescer::HandleControlSequence(std::string_view sequence, std::string& out) {
  // ESC [, parameter bytes, intermediate bytes, the final byte.
  const char final = sequence.back();
  std::string_view body = sequence.substr(2, sequence.size() - 3);
  if (PlainParameters(body)) {
    if (final == 'm') {
      Gather(body, sequence);
      return;
    }
    if (MovesCursorOnly(final)) {
      out += sequence;
      return;
    }
    if (ChangesCellsOnly(final)) {
      Settle(out);
      out += sequence;
      return;
    }
  }
  if (!body.empty() && body.front() == '?' && PlainParameters(body.substr(1)) &&
      (final == 'h' || final == 'l') && PlainPrivateModes(body.substr(1))) {
    out += sequence;
    return;
  }
  Settle(out);
  out += sequence;
  Forget();
}

void SgrCoalescer::HandleEscape(std::string_view sequence, std::string& out) {
  if (sequence.size() == 3 && sequence[1] == '(') {
    // The first character set: selecting the one in use again changes nothing.
    if (firstCharacterSet_ == sequence[2]) return;
    out += sequence;
    firstCharacterSet_ = sequence[2];
    return;
  }
  Settle(out);
  out += sequence;
  // The keypad's modes are all that is known to leave the rest alone.
  if (sequence != "\x1b=" && sequence != "\x1b>") Forget();
}

void SgrCoalescer::Filter(std::string_view in, std::string& out) {
  std::size_t i = 0;
  while (i < in.size()) {
    const char byte = in[i];
    if (byte == kEscape) {
      std::size_t end = i + 1;
      if (end < in.size() && in[end] == '[') {
        ++end;
        while (end < in.size() && InRange(in[end], 0x20, 0x3F)) ++end;
        if (end < in.size() && InRange(in[end], 0x40, 0x7E)) {
          HandleControlSequence(in.substr(i, end + 1 - i), out);
          i = end + 1;
          continue;
        }
      } else {
        while (end < in.size() && InRange(in[end], 0x20, 0x2F)) ++end;
        if (end < in.size() && InRange(in[end], 0x30, 0x7E)) {
          HandleEscape(in.substr(i, end + 1 - i), out);
          i = end + 1;
          continue;
        }
      }
      // Unfinished, or broken off by a byte that cannot belong to it (which is then
      // read for itself): passed as it stands, and nothing is known after it.
      Settle(out);
      out += in.substr(i, end - i);
      Forget();
      i = end;
      continue;
    }
    if (PassesAtOnce(byte)) {
      out += byte;
      ++i;
      continue;
    }
    // Characters, and the other controls (line feed, tab, bell): whatever
    // they draw, erase or scroll in is drawn in the state asked for.
    std::size_t end = i + 1;
    while (end < in.size() && in[end] != kEscape && !PassesAtOnce(in[end])) ++end;
    Settle(out);
    out += in.substr(i, end - i);
    i = end;
  }
  Settle(out);
}

}  // namespace tessary::platform
