#pragma once

// A terminal emulator (libvterm) in memory, fed bytes and compared cell for cell
// with another: for checking that two ways of writing output show the same.

#include <vterm.h>

#include <string>
#include <string_view>

#include "sgr_colon_form.h"
#include "vterm_cell.h"

namespace tessary::e2e {

class VtermEmulator {
 public:
  VtermEmulator(int rows, int columns)
      : rows_(rows), columns_(columns), vterm_(vterm_new(rows, columns)) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
  }
  ~VtermEmulator() { vterm_free(vterm_); }
  VtermEmulator(const VtermEmulator&) = delete;
  VtermEmulator& operator=(const VtermEmulator&) = delete;

  // Colours in the colon form are given to libvterm in the semicolon form, as the
  // end-to-end harness gives them: this libvterm misreads the first, and fails on
  // some of it.
  void Feed(std::string_view bytes) {
    const std::string fed = colonForm_.Rewrite(bytes);
    vterm_input_write(vterm_, fed.data(), fed.size());
    vterm_screen_flush_damage(screen_);
  }

  // Where the two differ, said in words; empty when they show the same.
  std::string DifferenceFrom(const VtermEmulator& other) const {
    for (int row = 0; row < rows_; ++row) {
      for (int column = 0; column < columns_; ++column) {
        if (CellAt(row, column) != other.CellAt(row, column)) {
          return "cell at row " + std::to_string(row) + ", column " + std::to_string(column);
        }
      }
    }
    const VTermState* mine = vterm_obtain_state(vterm_);
    const VTermState* theirs = vterm_obtain_state(other.vterm_);
    VTermPos here{}, there{};
    vterm_state_get_cursorpos(mine, &here);
    vterm_state_get_cursorpos(theirs, &there);
    if (here.row != there.row || here.col != there.col) return "cursor";
    if (PenOf(mine) != PenOf(theirs)) return "pen";
    return {};
  }

 private:
  ScreenCell CellAt(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return CellFrom(cell);
  }

  int rows_;
  int columns_;
  VTerm* vterm_;
  VTermScreen* screen_;
  SgrColonForm colonForm_;
};

}  // namespace tessary::e2e
