// The choice of the encoding, in-process.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "bench_documents.h"
#include "compared_figures.h"
#include "encoding_speed.h"
#include "rows.h"

namespace tessary::bench {

// Writes a generated document of 32 MB and then of 256 MB, reads it back into a string, deletes
// the file and times the choice of encoding on those bytes, once plain and once with accents
// added. Each variant gives two rows: the detector's own speed against a goal, and a load that
// decides while it reads beside a load alone. A size or variant that fails leaves a Missing row
// and the others still run.
void MeasureEncoding(const Setup& setup, FigureTable& table) {
  table.Section(
      "encoding: EncodingDetector in-process over the loaded MemoryFile's chunks, medians; "
      "ASCII is the whole scan, UTF-8 has an \"\u00e9\" after every 40th byte; the load that "
      "decides as it reads beside the load alone, from the file system's cache");
  constexpr double kGoalMbs = 2000;
  for (const auto& [sizeLabel, bytes] :
       {std::pair{"32", 32u << 20}, std::pair{"256", 256u << 20}}) {
    const std::string label = sizeLabel;
    const std::string path = Path(setup, "encoding.tsy");
    if (!WriteGeneratedDocument(path, bytes)) {
      table.Missing(std::string("encoding, ") + label + " MB", "document not written");
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string ascii((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The string now holds the whole document, so nothing timed below touches this file.
    std::filesystem::remove(path);
    const auto measure = [&](const char* kind, const std::string& document) {
      const std::string what = std::string(kind) + ", " + label + " MB";
      const std::optional<EncodingSpeed> speed = MeasureEncodingSpeed(document);
      if (!speed) {
        table.Missing(what, "not loaded", ">= 2000 MB/s");
        return;
      }
      // The rate comes from the variant's real length, not from the nominal label, because the
      // accents make the UTF-8 text longer than the ASCII one. A 32 MiB document decided in 10 ms
      // gives 3200 MB/s and meets the goal.
      const double mbs = static_cast<double>(document.size()) / kMiB / speed->seconds;
      table.Add(
          Goal(what, speed->seconds * 1000, "ms", 1, ">= 2000 MB/s", mbs >= kGoalMbs,
               Format(mbs, 0) + " MB/s, read as " + (speed->utf8 ? "UTF-8" : "code page 437")));
    };
    measure("ASCII", ascii);
    measure("UTF-8", WithAccents(ascii));
    // What the decision adds to the load, made as the load reads the bytes.
    for (const auto& [kind, document] :
         {std::pair{"ASCII", ascii}, std::pair{"UTF-8", WithAccents(ascii)}}) {
      const std::string what = std::string("  load deciding, ") + kind + ", " + label + " MB";
      const std::optional<DecidedLoad> load = MeasureDecidedLoad(document);
      if (!load) {
        table.Missing(what, "not loaded");
        continue;
      }
      table.Add(Shown(what, load->decidedSeconds * 1000, "ms", 1,
                      "load alone " + Format(load->aloneSeconds * 1000, 1) + " ms, " +
                          (load->utf8 ? "UTF-8" : "code page 437")));
    }
  }
}

}  // namespace tessary::bench
