#pragma once

#include <cstdint>
#include <string>

namespace tessary::bench {

// The ten-line example document with its three pages (Main menu, Getting started,
// Keys), CR LF line ends and the end-of-file mark.
std::string WorkedExample();

// The same pages as an Info file, for the GNU info reader: three nodes, the page
// links as cross references.
std::string WorkedExampleInfo(const std::string& fileName);

// Writes a document of about `bytes` bytes (never less) to the path: pages named
// "Topic N" of 20 to 60 lines of words up to 76 characters (so that no line wraps),
// several page links per page, CR LF line ends, the end-of-file mark. The same
// size gives the same document. Returns false when it cannot be written.
bool WriteGeneratedDocument(const std::string& path, std::uint64_t bytes);

// The first line of every generated document: the preamble.
inline constexpr const char* kGeneratedPreamble = "Generated document for the benchmark";
// The page name of a generated document's home page.
inline constexpr const char* kGeneratedHome = "Topic 1";

}  // namespace tessary::bench
