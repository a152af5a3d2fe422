/*
 * Supplies the documents the benchmark works on: a small worked example, its pages again in Info
 * form, and a synthetic document of a requested size. The first two come back as strings, while
 * the generated one goes to a file in blocks, so memory need not hold all of it. One random engine
 * is passed from the page loop down to the line maker, which makes the order of the draws part of
 * the result.
 */
#include "bench_documents.h"

#include <array>
#include <fstream>
#include <random>
#include <string_view>

#include "fixtures/worked_example.h"

namespace tessary::bench {

std::string WorkedExample() {
  return fixtures::WorkedExample();
}

std::string WorkedExampleInfo(const std::string& fileName) {
  const std::string file = "File: " + fileName + ",  ";
  std::string text = "This is the benchmark's example, as an Info file.\n\n";
  // A 0x1F character and a newline open each Info node, and the header line follows. Names after
  // Next, Prev, Up and *note must match a Node name exactly for the reader to follow them.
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
  std::uniform_int_distribution<std::size_t> lengthOf(20, width);
  std::uniform_int_distribution<std::size_t> wordOf(0, kWords.size() - 1);
  std::uniform_int_distribution<std::uint32_t> pageOf(1, pages);
  std::uniform_int_distribution<int> percent(0, 99);
  const std::size_t length = lengthOf(random);
  std::string line;
  for (;;) {
    std::string word = percent(random) < 7 ? "<Topic " + std::to_string(pageOf(random)) + ">"
                                           : std::string(kWords[wordOf(random)]);
    // The blank is counted for the first word too. The limit is at least 20 and the longest
    // possible link, <Topic 4294967295>, has 18 characters, so the first word fits and no line is
    // empty.
    if (line.size() + 1 + word.size() > length) break;
    if (!line.empty()) line += ' ';
    line += word;
  }
  return line;
}

}  // namespace

bool WriteGeneratedDocument(const std::string& path, std::uint64_t bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  std::mt19937 random(static_cast<std::mt19937::result_type>(bytes));
  std::uniform_int_distribution<int> linesOf(20, 60);
  // Pages average about 40 lines of about 50 bytes.
  const auto pages = static_cast<std::uint32_t>(bytes / 2000 + 1);
  std::string block = std::string(kGeneratedPreamble) + "\r\n";
  std::uint64_t written = 0;
  // Both the bytes already written and those still in the block count. With `bytes` at 38 or less
  // the preamble and its line end suffice, and no page is made.
  for (std::uint32_t page = 1; written + block.size() < bytes; ++page) {
    block += "@Topic " + std::to_string(page) + "\r\n";
    const int lines = linesOf(random);
    for (int line = 0; line < lines; ++line) {
      block += TextLine(random, 76, pages);
      block += "\r\n";
    }
    if (block.size() >= (1u << 20)) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      written += block.size();
      block.clear();
    }
  }
  block += '\x1a';
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
  // A failed write stays recorded in the stream, so this one test after the flush covers the
  // earlier blocks as well.
  return static_cast<bool>(out.flush());
}

}  // namespace tessary::bench
