#include "platform/terminal/display/sgr_coalescer.h"

#include <array>
#include <charconv>

namespace tessary::platform {

namespace {

constexpr char kEscape = '\x1b';

bool InRange(char byte, int low, int high) {
  const auto code = static_cast<unsigned char>(byte);
  return code >= low && code <= high;
}

// The parameters of a sequence one by one, split at ';' without copying.
class Parameters {
 public:
  explicit Parameters(std::string_view text) : rest_(text) {}
  std::optional<std::string_view> Next() {
    if (done_) return std::nullopt;
    const std::size_t end = rest_.find(';');
    const std::string_view part = rest_.substr(0, end);
    if (end == std::string_view::npos) {
      done_ = true;
    } else {
      rest_.remove_prefix(end + 1);
    }
    return part;
  }

 private:
  std::string_view rest_;
  bool done_ = false;
};

// A parameter of digits alone, empty counting as 0 as the terminal reads it.
std::optional<int> Number(std::string_view text) {
  if (text.size() > 5) return std::nullopt;
  int value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + (digit - '0');
  }
  return value;
}

std::optional<int> Channel(std::optional<std::string_view> text) {
  if (!text || text->empty()) return std::nullopt;
  const std::optional<int> value = Number(*text);
  if (!value || *value > 255) return std::nullopt;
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

// Decimal digits of a value below 1000, appended.
void AppendNumber(SgrCoalescer::Colour& colour, int value) {
  std::array<char, 4> digits{};
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  (void)error;
  colour.Append(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

// Applies one SGR sequence's parameters to the pen; false when one of them is not
// followed here (the pen is then not to be relied on). `primaryFont` is set when the
// primary font is named.
bool Apply(std::string_view text, SgrCoalescer::Pen& pen, bool& primaryFont) {
  Parameters parameters(text);
  while (const std::optional<std::string_view> part = parameters.Next()) {
    if (part->find(':') != std::string_view::npos) {
      // A colour in the colon form, kept as written.
      SgrCoalescer::Colour colour;
      if (!colour.Append(*part)) return false;
      if (part->starts_with("38:")) {
        pen.foreground = colour;
      } else if (part->starts_with("48:")) {
        pen.background = colour;
      } else {
        return false;
      }
      continue;
    }
    const std::optional<int> code = Number(*part);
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
      pen.foreground = SgrCoalescer::Colour{};
      AppendNumber(pen.foreground, *code);
    } else if ((*code >= 40 && *code <= 47) || *code == 49 || (*code >= 100 && *code <= 107)) {
      pen.background = SgrCoalescer::Colour{};
      AppendNumber(pen.background, *code);
    } else if (*code == 38 || *code == 48) {
      // 5;N selects an entry of the 256, 2;R;G;B a direct colour.
      const std::optional<std::string_view> kindText = parameters.Next();
      const std::optional<int> kind = kindText ? Number(*kindText) : std::nullopt;
      const int values = kind == 5 ? 1 : kind == 2 ? 3 : 0;
      if (values == 0) return false;
      SgrCoalescer::Colour colour;
      AppendNumber(colour, *code);
      colour.Append(";");
      AppendNumber(colour, *kind);
      for (int v = 0; v < values; ++v) {
        const std::optional<int> channel = Channel(parameters.Next());
        if (!channel) return false;
        colour.Append(";");
        AppendNumber(colour, *channel);
      }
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

// One SGR sequence being written, on the stack: at most nine attributes and two
// colours.
class SequenceText {
 public:
  void Add(std::string_view parameter) {
    if (parameters_ > 0) Append(";");
    Append(parameter);
    ++parameters_;
  }
  void AddAttributes(std::uint16_t mask) {
    for (int attribute = 1; attribute <= 9; ++attribute) {
      if ((mask & Bit(attribute)) != 0) Add(std::string_view(&kDigits[attribute], 1));
    }
  }
  // ESC [ parameters m.
  std::size_t Size() const { return size_ + 3; }
  void AppendTo(std::string& out) const {
    out += "\x1b[";
    out.append(text_.data(), size_);
    out += 'm';
  }

 private:
  static constexpr std::string_view kDigits = "0123456789";
  void Append(std::string_view text) {
    text.copy(text_.data() + size_, text.size());
    size_ += text.size();
  }
  std::array<char, 96> text_{};
  std::size_t size_ = 0;
  int parameters_ = 0;
};

// Appends to `out` the shortest of the sequences that take the terminal from `from`
// to `to` (known), or of `written` (the sequences as written, which do too).
void AppendTransition(const SgrCoalescer::Pen& from, const SgrCoalescer::Pen& to,
                      std::string_view written, std::string& out) {
  if (from.known && from == to) return;
  // From a full reset: everything `to` has that the reset does not give.
  const SgrCoalescer::Pen reset;
  SequenceText whole;
  if (to != reset) {
    whole.Add("0");
    whole.AddAttributes(to.attributes);
    if (to.foreground != reset.foreground) whole.Add(to.foreground.View());
    if (to.background != reset.background) whole.Add(to.background.View());
  }
  const SequenceText* best = &whole;
  // From where the terminal is, when nothing has to be turned off.
  SequenceText changes;
  if (from.known && (from.attributes & ~to.attributes) == 0) {
    changes.AddAttributes(static_cast<std::uint16_t>(to.attributes & ~from.attributes));
    if (to.foreground != from.foreground) changes.Add(to.foreground.View());
    if (to.background != from.background) changes.Add(to.background.View());
    if (changes.Size() <= whole.Size()) best = &changes;
  }
  if (written.size() < best->Size()) {
    out += written;
  } else {
    best->AppendTo(out);
  }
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
  Parameters parts(parameters);
  while (const std::optional<std::string_view> part = parts.Next()) {
    const std::optional<int> mode = Number(*part);
    if (!mode || part->empty() || !PlainPrivateMode(*mode)) return false;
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
  AppendTransition(pen_, wanted_, gathered_, out);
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
  if (!body.empty() && body.front() == '?' && (final == 'h' || final == 'l') &&
      PlainPrivateModes(body.substr(1))) {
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
