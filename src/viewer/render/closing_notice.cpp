/*
 * Builds the closing notice in raised form at compile time, then lowers, prints and waits at run
 * time. Raise and ShowClosingNotice must use the same kRaise, or the text comes out garbled.
 */
#include "viewer/render/closing_notice.h"

#include <array>
#include <string_view>

#include "screen/keyboard_reader.h"
#include "text/short_string.h"

namespace tessary::viewer {

namespace {

// The notice is kept in the program's data with every character raised by this
// amount (modulo 256); only the raised form is compiled in.
constexpr unsigned char kRaise = 0x5A;

struct RaisedLine {
  std::array<char, 80> bytes{};
  std::size_t length = 0;
};

// Being consteval, it leaves no plain text for run time, and a line of more than 80 characters
// fails to compile instead of overrunning the array. 'T' (0x54) is stored as 0xAE.
consteval RaisedLine Raise(std::string_view text) {
  RaisedLine line;
  for (char c : text) {
    line.bytes[line.length++] =
        static_cast<char>(static_cast<unsigned char>(static_cast<unsigned char>(c) + kRaise));
  }
  return line;
}

constexpr std::array<RaisedLine, 11> kClosingNotice = {
    Raise(""),
    Raise("Thank you for reading with Tessary V1.4."),
    Raise(""),
    Raise("Tessary shows documents made of named pages joined by links. To write one,"),
    Raise("make a plain text file ending in .tsy: a line that begins with @ starts a"),
    Raise("page, <page name> links to a page and |program| runs a program."),
    Raise("The page index (.ndx) is kept beside the document and rebuilt as needed."),
    Raise(""),
    Raise("Start Tessary with a document name, or with none to choose one of the .tsy"),
    Raise("files here. The guide tesshelp.tsy tells the rest."),
    Raise("Press any key to leave."),
};

}  // namespace

void ShowClosingNotice(screen::TextConsole& console) {
  for (const RaisedLine& raised : kClosingNotice) {
    TextLine line;
    for (std::size_t i = 0; i < raised.length; ++i) {
      // The cast back to unsigned char undoes the raise modulo 256: 0xAE - 0x5A gives 0x54, 'T'
      // again.
      const char c = static_cast<char>(static_cast<unsigned char>(raised.bytes[i]) - kRaise);
      line.Append(std::string_view(&c, 1));
    }
    // An empty entry has length 0, so it prints as a blank line.
    console.WriteText(line.View());
    console.WriteLine();
  }
  screen::ReadKeyCode(console.Machine());
}

}  // namespace tessary::viewer
