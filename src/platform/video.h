#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tessary::platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kMaxScreenRows = 50;
inline constexpr std::uint16_t kMonochromeSegment = 0xB000;
inline constexpr std::uint16_t kColourSegment = 0xB800;

// A character a cell shows beside its byte, for text beyond code page 437.
// kNoExtraCharacter: the cell shows its byte's code page 437 glyph, as every cell
// written as a byte does. kWideContinuation: the cell is the right half of the wide
// character in the cell before it on the row.
inline constexpr char32_t kNoExtraCharacter = 0;
inline constexpr char32_t kWideContinuation = 0x110000;  // beyond every Unicode value

// One text cell: the character byte and the attribute byte as video memory holds
// them, and the extra character carried beside them. Video memory's bytes are all
// that the byte services see; writing a cell's character byte clears its extra.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  char32_t extra = kNoExtraCharacter;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// What a cell shows as text, given the cell before it in its row (nullptr at the
// row's start): its extra character, or its byte's code page 437 glyph; nothing (0)
// for the right half of a wide character standing before it. A right half alone,
// its character written over, shows its byte.
char32_t CellText(const Cell& cell, const Cell* before);

// Start and end scan lines of the hardware cursor; bit 5 of the start line hides it.
struct CursorShape {
  std::uint8_t start = 6;
  std::uint8_t end = 7;
  bool Visible() const { return (start & 0x20) == 0; }
  friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

// What the video BIOS reports about the adapter. Each machine fills these in once;
// the display-adapter detection reads them through the BIOS calls below.
struct VideoBiosAnswers {
  bool hasDisplayCombination = true;     // function 1Ah supported (AL comes back 1Ah)
  std::uint8_t activeDisplay = 0x08;     // BL of function 1Ah: VGA with colour display
  bool hasEgaInformation = true;         // function 12h/10h changes BX
  std::uint8_t egaColourMode = 0;        // BH of function 12h/10h: 0 colour, 1 monochrome
  std::uint16_t equipmentWord = 0x0020;  // interrupt 11h; bits 4-5 initial video mode
  bool font8x8Available = true;          // the adapter can load the 8x8 font (43/50 rows)
  int rowsWith8x8Font = 50;              // 43 on an EGA, 50 on a VGA
  // Rows of the text modes with their own font, as the BIOS data area reports them:
  // 25 on a PC, 24 on a display with one row less (a 24-row terminal).
  int textModeRows = 25;
  friend bool operator==(const VideoBiosAnswers&, const VideoBiosAnswers&) = default;
};

// Text video memory and the video BIOS state of the PC: the cells of the one text
// page, the mode, the cursor, the border. Both machines keep their screen here; the
// terminal presents it, tests read it back.
class VideoState {
 public:
  VideoState(const VideoBiosAnswers& answers, std::uint8_t startupMode, bool startupFont8x8);

  // --- BIOS services (interrupt 10h and 11h, port 3DAh) ---
  // Function 1Ah, AL = 00h: AL comes back 1Ah when supported, BL the active display.
  void ReadDisplayCombination(std::uint8_t& al, std::uint8_t& bl) const;
  // Function 12h, BL = 10h: BX unchanged when there is no EGA, else BH colour/mono.
  void ReadEgaInformation(std::uint16_t& bx) const;
  std::uint16_t EquipmentWord() const { return answers_.equipmentWord; }
  // Function 0Bh, BH = 00h.
  void SetBorderColour(std::uint8_t colour);
  std::uint8_t BorderColour() const { return border_; }
  // Function 06h with AL = 0: blanks the rectangle (zero-based, inclusive) in attribute.
  void BlankRectangle(int x1, int y1, int x2, int y2, std::uint8_t attribute);
  // Functions 03h and 01h.
  CursorShape ReadCursorShape() const { return cursor_; }
  void SetCursorShape(CursorShape shape) { cursor_ = shape; }
  // Function 02h: the hardware cursor's cell, zero-based.
  void SetCursorPosition(int column, int row);
  int CursorColumn() const { return cursorColumn_; }
  int CursorRow() const { return cursorRow_; }
  // Function 00h, then 1112h when font8x8: a mode switch clears the screen to 07h
  // blanks and shows the cursor. Modes other than 0..3 and 7 are taken as 3.
  void SetMode(std::uint8_t mode, bool font8x8);
  std::uint8_t Mode() const { return mode_; }
  bool Font8x8() const { return font8x8_; }
  // Port 3DAh; bit 3 is set during vertical retrace. There is no beam here: the
  // retrace is always under way, so a wait for it ends at once.
  std::uint8_t ReadStatusPort() const { return 0x09; }
  const VideoBiosAnswers& Answers() const { return answers_; }
  // The display was changed for another (a terminal resized to another height):
  // the BIOS reports the new one, and the next mode switch sets it up. The mode
  // shown stays until then.
  void ReplaceAnswers(const VideoBiosAnswers& answers) { answers_ = answers; }

  // --- Text video memory ---
  int Rows() const { return rows_; }
  // B000h in monochrome mode 7, B800h otherwise.
  std::uint16_t Segment() const { return segment_; }
  // Byte access at segment:offset as the CPU sees it. Bytes outside the text page
  // or in the other segment read as zero and take no writes.
  void ReadBytes(std::uint16_t segment, std::uint16_t offset, std::span<std::uint8_t> out) const;
  void WriteBytes(std::uint16_t segment, std::uint16_t offset, std::span<const std::uint8_t> in);
  // Zero-based cell access, extra character included; positions off the screen read
  // as a 07h blank and are ignored.
  Cell ReadCell(int column, int row) const;
  void WriteCell(int column, int row, Cell cell);
  // The extra characters of `count` cells of a row from a column (zero-based), as
  // a save-under copies them beside the bytes; cells off the screen read as none
  // and take no writes.
  void ReadExtraCharacters(int column, int row, std::span<char32_t> out) const;
  void WriteExtraCharacters(int column, int row, std::span<const char32_t> in);

  // Counts every change of cells, mode, cursor or border, so a presenter can tell
  // cheaply whether anything needs drawing.
  std::uint64_t Generation() const { return generation_; }

 private:
  static constexpr std::size_t kBytes = kScreenColumns * kMaxScreenRows * 2;
  VideoBiosAnswers answers_;
  std::array<std::uint8_t, kBytes> memory_{};
  std::array<char32_t, kBytes / 2> extras_{};  // one per cell, beside memory_
  std::uint8_t mode_ = 3;
  bool font8x8_ = false;
  int rows_ = 25;
  std::uint16_t segment_ = kColourSegment;
  std::uint8_t border_ = 0;
  CursorShape cursor_;
  int cursorColumn_ = 0;
  int cursorRow_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace tessary::platform
