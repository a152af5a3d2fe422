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
// With `marks`, the second page ends with its line and a last page, "Last", holds
// the other: texts for a search to find at either end.
struct PageMarks {
  std::string secondPage;
  std::string lastPage;
};
bool WriteGeneratedDocument(const std::string& path, std::uint64_t bytes,
                            const PageMarks& marks = {});

// Writes a document of about `bytes` bytes of ordinary English: the lines of the
// text file at `source` over and over, CR LF line ends, cut into pages "Section N"
// of 50 to 70 lines, the marks as above. False when the source cannot be read or
// the document not written.
bool WriteProseDocument(const std::string& path, std::uint64_t bytes, const std::string& source,
                        const PageMarks& marks = {});

// A document of that many one-line pages, "Home" and "Topic 2" on: the home page
// links to the last page and to the second.
std::string ManyPagesText(std::uint32_t pages);
// That document written to `path`; false when it cannot be written.
bool WriteManyPages(const std::string& path, std::uint32_t pages);

// The first line of every generated document: the preamble.
inline constexpr const char* kGeneratedPreamble = "Generated document for the benchmark";
// The page name of a generated document's home page.
inline constexpr const char* kGeneratedHome = "Topic 1";
// The page name of a prose document's home page.
inline constexpr const char* kProseHome = "Section 1";
// A text every Debian system holds: the GNU General Public License.
inline constexpr const char* kLicenceText = "/usr/share/common-licenses/GPL-3";

}  // namespace tessary::bench
