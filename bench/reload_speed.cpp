/*
 * Drives the real viewer in a pseudo-terminal and times how soon a saved change appears. After the
 * first start has built its index and the screen is still, each round writes a marked copy of the
 * document, renames it over the open one and waits for the mark on the screen. Rounds run strictly
 * one after another, each beginning from a quiet terminal.
 */
#include "reload_speed.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "bench_documents.h"
#include "pty_terminal.h"
#include "support/temp_directory.h"

namespace tessary::bench {

namespace {

// The document with a line saying `mark` first on its home page.
std::string Marked(const std::string& document, const std::string& mark) {
  // The line end is part of the search, so "@Topic 1" does not match the start of "@Topic 10".
  const std::string pageLine = std::string("@") + kGeneratedHome + "\r\n";
  const std::size_t at = document.find(pageLine);
  if (at == std::string::npos) return document;
  std::string marked = document;
  marked.insert(at + pageLine.size(), mark + "\r\n");
  return marked;
}

}  // namespace

std::optional<double> MedianReloadMs(const std::string& binary, std::uint64_t bytes, int rounds) {
  const test_support::TempDirectory directory;
  const std::string path = directory.PathOf("doc.tsy");
  if (!WriteGeneratedDocument(path, bytes)) return std::nullopt;
  std::string document;
  {
    std::ifstream in(path, std::ios::binary);
    document.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  e2e::PtyOptions options;
  options.directory = directory.Path();
  auto terminal =
      std::make_unique<e2e::PtyTerminal>(std::vector<std::string>{binary, "doc"}, options);
  // The first start builds the index and waits for a key.
  if (!terminal->WaitForText("Press a key", 60000)) return std::nullopt;
  terminal->Type(" ");
  // Output must have settled before the first save, or start-up drawing would run into its time.
  if (!terminal->WaitForText(kGeneratedHome, 10000) || !terminal->WaitQuiet(100)) {
    return std::nullopt;
  }

  std::vector<double> times;
  for (int round = 1; round <= rounds; ++round) {
    // The number makes each mark new to the screen: while "round 9" is still shown, a wait for
    // "round 10" cannot be met by it.
    const std::string mark = "Saved for round " + std::to_string(round);
    // Made from the unmarked document each time, so marks do not pile up and the size stays nearly
    // the same.
    const std::string saved = Marked(document, mark);
    // In the same directory, so the rename stays within one file system and replaces the document
    // in one step.
    const std::string newPath = directory.PathOf("doc.tsy.new");
    {
      std::ofstream out(newPath, std::ios::binary | std::ios::trunc);
      out.write(saved.data(), static_cast<std::streamsize>(saved.size()));
      if (!out) return std::nullopt;
    }
    if (std::rename(newPath.c_str(), path.c_str()) != 0) return std::nullopt;
    // The clock starts after the rename, which leaves the writing of the copy out of the figure.
    const auto written = std::chrono::steady_clock::now();
    if (!terminal->WaitForText(mark, 10000)) return std::nullopt;
    const auto shown = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(shown - written).count());
    if (!terminal->WaitQuiet(100)) return std::nullopt;
  }
  terminal->Type("q");
  terminal->WaitExit();
  std::sort(times.begin(), times.end());
  // With 5 rounds this is the third smallest time; an even number takes the upper of the middle
  // two. At least one round is needed.
  return times[times.size() / 2];
}

}  // namespace tessary::bench
