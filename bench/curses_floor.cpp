// What any curses program pays to show one coloured screen: the UTF-8 character
// type, newterm, the colours, one full screen drawn and refreshed. It draws the first
// page of a document in the viewer's look (frame of blocks, cyan on blue window,
// white text, yellow links, key row), so that the benchmark can put the viewer's
// start beside the least a start through curses can cost. It reads no index and
// checks nothing; a key ends it. Like the viewer it leaves the new screen once with
// its output sent nowhere, so that curses stops flushing at every cursor move and the
// page goes out in one write.
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr wchar_t kBlock = 0x2588;

enum Pair : short { kBorder = 1, kWindow, kText, kLink, kTitle, kKeys };

// The lines of the first page: those after the first line that begins with '@',
// up to the next such line or as many as the window holds.
std::vector<std::string> FirstPage(const char* path, std::string& name) {
  std::vector<std::string> lines;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return lines;
  char line[512];
  bool inPage = false;
  while (lines.size() < 19 && std::fgets(line, sizeof line, file) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty() && text[0] == '@') {
      if (inPage) break;
      inPage = true;
      name = text.substr(1);
      continue;
    }
    if (inPage) lines.push_back(text);
  }
  std::fclose(file);
  return lines;
}

void Put(cchar_t* cells, int column, wchar_t character, short pair) {
  const wchar_t text[2] = {character, L'\0'};
  setcchar(&cells[column], text, A_NORMAL, pair, nullptr);
}

// Text from column 2, "<...>" shown as a link without its brackets.
void PutText(cchar_t* cells, const std::string& text) {
  int column = 2;
  bool link = false;
  for (const char c : text) {
    if (column >= kColumns - 2) break;
    if (c == '<' || c == '>') {
      link = c == '<';
      continue;
    }
    Put(cells, column++, static_cast<unsigned char>(c), link ? kLink : kText);
  }
}

void PutTitle(cchar_t* cells, const std::string& title) {
  int column = (kColumns - static_cast<int>(title.size())) / 2;
  for (const char c : title) Put(cells, column++, static_cast<unsigned char>(c), kTitle);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tessary_curses_floor DOCUMENT.tsy\n");
    return 2;
  }
  std::string name;
  const std::vector<std::string> page = FirstPage(argv[1], name);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return 1;
  set_term(screen);
  const int terminal = ::dup(STDOUT_FILENO);
  const int nowhere = ::open("/dev/null", O_WRONLY);
  if (terminal >= 0 && nowhere >= 0 && ::dup2(nowhere, STDOUT_FILENO) >= 0) {
    endwin();
    ::dup2(terminal, STDOUT_FILENO);
    refresh();
  }
  if (nowhere >= 0) ::close(nowhere);
  if (terminal >= 0) ::close(terminal);
  raw();
  noecho();
  nonl();
  curs_set(0);
  start_color();
  init_pair(kBorder, COLOR_WHITE, COLOR_BLACK);
  init_pair(kWindow, COLOR_CYAN, COLOR_BLUE);
  init_pair(kText, COLOR_WHITE, COLOR_BLUE);
  init_pair(kLink, COLOR_YELLOW, COLOR_BLUE);
  init_pair(kTitle, COLOR_YELLOW, COLOR_YELLOW);
  init_pair(kKeys, COLOR_BLACK, COLOR_CYAN);
  const std::string keys =
      "<ENTER> choose page <PgUp><PgDn> choose link <F1> Help <F10> DOS <ESC> quit";
  for (int row = 0; row < kRows; ++row) {
    cchar_t cells[kColumns + 1];
    for (int column = 0; column < kColumns; ++column) {
      const bool frame = row == 0 || row == kRows - 2 || column == 0 || column == kColumns - 1;
      Put(cells, column, frame ? kBlock : L' ', frame ? kBorder : kWindow);
    }
    if (row == 0) PutTitle(cells, " " + name + " ");
    if (row == kRows - 2) PutTitle(cells, " Free hypertext for the terminal ");
    if (row == kRows - 1) {
      for (int column = 0; column < kColumns; ++column) {
        const std::size_t at = static_cast<std::size_t>(column);
        Put(cells, column, at < keys.size() ? static_cast<unsigned char>(keys[at]) : L' ', kKeys);
      }
    }
    if (row == 2) PutText(cells, name);
    if (row >= 3 && row - 3 < static_cast<int>(page.size()) && row < kRows - 3) {
      PutText(cells, page[static_cast<std::size_t>(row - 3)]);
    }
    std::memset(&cells[kColumns], 0, sizeof(cchar_t));
    mvadd_wchnstr(row, 0, cells, kColumns);
  }
  refresh();
  pollfd key{STDIN_FILENO, POLLIN, 0};
  ::poll(&key, 1, -1);
  endwin();
  delscreen(screen);
  return 0;
}
