/*
 * Builds the benchmark's input texts, some returned as strings and some written to disk. The two
 * writers of large documents work alike: they append whole pages to a block in memory, hand the
 * block to the stream once it holds 1 MiB, and start no further page when the wanted size is
 * reached. LastPage and the byte 0x1A then close the text. Their random draws are seeded with the
 * size, and the marks are put in without a draw, so marks leave the surrounding words as they
 * were.
 */
#include "bench_documents.h"

#include <array>
#include <fstream>
#include <random>
#include <string_view>
#include <vector>

#include "fixtures/worked_example.h"

namespace tessary::bench {

std::string WorkedExample() {
  return fixtures::WorkedExample();
}

std::string WorkedExampleInfo(const std::string& fileName) {
  const std::string file = "File: " + fileName + ",  ";
  std::string text = "This is the benchmark's example, as an Info file.\n\n";
  // Each node opens with the unit separator 0x1F on a line of its own, then the header line with
  // its pointers; the text before the first separator belongs to no node.
  text += "\x1f\n" + file + "Node: Main menu,  Next: Getting started,  Up: (dir)\n\n";
  text += "Welcome. Pick a topic:\n";
  text += "  *note Getting started::   *note Keys::\n";
  text += "Run the clock program: CLOCK\n\n";
  text +=
      "\x1f\n" + file + "Node: Getting started,  Next: Keys,  Prev: Main menu,  Up: Main menu\n\n";
  text += "Start the viewer with the document name.\n";
  text += "Back to the *note Main menu::.\n\n";
  text += "\x1f\n" + file + "Node: Keys,  Prev: Getting started,  Up: Main menu\n\n";
  text += "Arrow keys move between links.\n";
  return text;
}

namespace {

constexpr std::array<std::string_view, 24> kWords = {
    "the", "page",  "link",    "screen", "viewer", "shows",  "text",   "line",
    "key", "moves", "between", "topic",  "reads",  "index",  "of",     "and",
    "to",  "a",     "with",    "for",    "each",   "window", "colour", "document"};

// One line of words, links among them, at most `width` characters.
std::string TextLine(std::mt19937& random, std::size_t width, std::uint32_t pages) {
  // The distribution needs `width` to be at least 20.
  std::uniform_int_distribution<std::size_t> lengthOf(20, width);
  std::uniform_int_distribution<std::size_t> wordOf(0, kWords.size() - 1);
  std::uniform_int_distribution<std::uint32_t> pageOf(1, pages);
  std::uniform_int_distribution<int> percent(0, 99);
  const std::size_t length = lengthOf(random);
  std::string line;
  for (;;) {
    // About 7 draws in 100 give a link, the others a plain word.
    std::string word = percent(random) < 7 ? "<Topic " + std::to_string(pageOf(random)) + ">"
                                           : std::string(kWords[wordOf(random)]);
    // The space is counted for the first word too. With a length of 20, "the" and "document" make
    // 12 characters, "between" fills it to exactly 20, and the next draw ends the line and is
    // dropped. The longest possible link, with a ten-digit page number, has 18 characters, so the
    // first word fits and no line is empty.
    if (line.size() + 1 + word.size() > length) break;
    if (!line.empty()) line += ' ';
    line += word;
  }
  return line;
}

// The page "Last" with the mark for it, or nothing.
std::string LastPage(const PageMarks& marks) {
  if (marks.lastPage.empty()) return {};
  return "@Last\r\n" + marks.lastPage + "\r\n";
}

}  // namespace

bool WriteGeneratedDocument(const std::string& path, std::uint64_t bytes, const PageMarks& marks) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  std::mt19937 random(static_cast<std::mt19937::result_type>(bytes));
  std::uniform_int_distribution<int> linesOf(20, 60);
  // Pages average about 40 lines of about 50 bytes.
  const auto pages = static_cast<std::uint32_t>(bytes / 2000 + 1);
  std::string block = std::string(kGeneratedPreamble) + "\r\n";
  std::uint64_t written = 0;
  // Counts both the bytes handed over and those still in the block. The test comes before a page,
  // so the page that crosses the size is finished. The preamble with its line end takes 38 bytes:
  // a size of 38 or less gives no pages, only the preamble and the ending.
  for (std::uint32_t page = 1; written + block.size() < bytes; ++page) {
    block += "@Topic " + std::to_string(page) + "\r\n";
    const int lines = linesOf(random);
    for (int line = 0; line < lines; ++line) {
      block += TextLine(random, 76, pages);
      block += "\r\n";
    }
    // Needs a document long enough to reach page 2; a size used up by page 1 leaves this mark out.
    if (page == 2 && !marks.secondPage.empty()) block += marks.secondPage + "\r\n";
    if (block.size() >= (1u << 20)) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      // Must come before the clear, or the loop would lose count of these bytes and write too
      // much.
      written += block.size();
      block.clear();
    }
  }
  block += LastPage(marks) + '\x1a';
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
  // The flush pushes out what the stream still buffers, so that a full disk shows in the result.
  return static_cast<bool>(out.flush());
}

bool WriteProseDocument(const std::string& path, std::uint64_t bytes, const std::string& source,
                        const PageMarks& marks) {
  std::vector<std::string> lines;
  {
    std::ifstream in(source, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      // getline takes off only the LF. A CR left here would be doubled when CR LF is added below.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // A line that begins with '@' would start a page of its own.
      lines.push_back(!line.empty() && line[0] == '@' ? ' ' + line : line);
    }
  }
  // Checked before the output is opened, so an unreadable or empty source leaves an existing file
  // at `path` as it was. It also keeps the modulo below from dividing by zero.
  if (lines.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  std::mt19937 random(static_cast<std::mt19937::result_type>(bytes));
  std::uniform_int_distribution<int> linesOf(50, 70);
  std::string block;
  std::uint64_t written = 0;
  std::size_t next = 0;
  for (std::uint32_t page = 1; written + block.size() < bytes; ++page) {
    block += "@Section " + std::to_string(page) + "\r\n";
    const int count = linesOf(random);
    for (int n = 0; n < count; ++n) {
      block += lines[next];
      block += "\r\n";
      // Runs on across page ends and wraps at the end of the source: three lines are used as 0, 1,
      // 2, 0 and so on.
      next = (next + 1) % lines.size();
    }
    if (page == 2 && !marks.secondPage.empty()) block += marks.secondPage + "\r\n";
    if (block.size() >= (1u << 20)) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      written += block.size();
      block.clear();
    }
  }
  block += LastPage(marks) + '\x1a';
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
  return static_cast<bool>(out.flush());
}

std::string ManyPagesText(std::uint32_t pages) {
  std::string text = "@Home\r\nTo the <Topic " + std::to_string(pages) + "> and the <Topic 2>\r\n";
  // Starts at 2 because Home is the first page: `pages` of 3 gives Home, Topic 2 and Topic 3. Both
  // links on Home have a target from 2 pages up.
  for (std::uint32_t n = 2; n <= pages; ++n) {
    text += "@Topic " + std::to_string(n) + "\r\nThis is page " + std::to_string(n) + ".\r\n";
  }
  return text + '\x1a';
}

bool WriteManyPages(const std::string& path, std::uint32_t pages) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << ManyPagesText(pages);
  // A failed open leaves the stream in its failed state, so this one test covers the open, the
  // write and the flush.
  return static_cast<bool>(out.flush());
}

}  // namespace tessary::bench
