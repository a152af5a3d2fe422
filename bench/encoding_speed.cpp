/*
 * Measures how long it takes to settle a document's encoding, in two ways. One feeds chunks
 * already in memory to an EncodingDetector, and the other compares a plain MemoryFile::Open with
 * OpenDocument, which also yields the encoding. WithAccents prepares input for the costlier case,
 * and both timings are reduced to medians.
 */
#include "encoding_speed.h"

#include <chrono>
#include <span>
#include <vector>

#include "document/document_encoding.h"
#include "document/memory_file.h"
#include "peer_programs.h"
#include "platform/emulated/emulated_machine.h"
#include "text/text_encoding.h"

namespace tessary::bench {

namespace {
constexpr int kRuns = 5;
constexpr int kLoadRuns = 9;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

std::optional<EncodingSpeed> MeasureEncodingSpeed(const std::string& bytes) {
  platform::EmulatedMachine machine;
  document::MemoryFile file;
  const std::span<const std::uint8_t> content(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size());
  if (!file.Load(machine, content, 1)) return std::nullopt;

  EncodingSpeed speed;
  std::vector<double> samples;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    text::EncodingDetector detector;
    // Feeding stops as soon as the detector has decided, so the time depends on where in the
    // document that happens and not just on its size.
    for (std::size_t i = 0; i < file.ChunkCount() && !detector.Decided(); ++i) {
      const document::MemoryChunk& chunk = file.Chunk(i);
      detector.Feed(std::span<const std::uint8_t>(chunk.data.get(), chunk.size));
    }
    speed.utf8 = detector.Result() == text::TextEncoding::Utf8;
    samples.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  speed.seconds = SpreadOf(samples).median;
  return speed;
}

std::optional<DecidedLoad> MeasureDecidedLoad(const std::string& bytes) {
  platform::EmulatedMachine machine;
  machine.WriteFile("doc.tsy", bytes);
  std::vector<double> alone;
  std::vector<double> decided;
  DecidedLoad load;
  // Each round does one load of each kind, so a slow spell of the machine falls on both series and
  // not on one.
  for (int run = 0; run < kLoadRuns; ++run) {
    {
      // The file lives in its own block. The sample is taken before the block ends, so releasing
      // the memory is not timed, and the next load starts without this copy.
      document::MemoryFile file;
      const auto start = std::chrono::steady_clock::now();
      if (!file.Open(machine, "doc.tsy", 1)) return std::nullopt;
      alone.push_back(SecondsSince(start));
    }
    {
      document::MemoryFile file;
      text::TextEncoding encoding = text::TextEncoding::Cp437;
      const auto start = std::chrono::steady_clock::now();
      if (!document::OpenDocument(machine, "doc.tsy", file, encoding)) return std::nullopt;
      decided.push_back(SecondsSince(start));
      load.utf8 = encoding == text::TextEncoding::Utf8;
    }
  }
  load.aloneSeconds = SpreadOf(alone).median;
  load.decidedSeconds = SpreadOf(decided).median;
  return load;
}

// Cuts by bytes, not characters, so the input should be ASCII for the result to be sure to be
// valid UTF-8. Empty input stays empty.
std::string WithAccents(const std::string& bytes) {
  constexpr std::size_t kEvery = 40;
  std::string accented;
  // Two bytes for each full stretch and two for a shorter last one. 100 bytes reserve 100 + 2 * 2
  // + 2 = 106, which is just what the accents after 40, 80 and 100 bytes need.
  accented.reserve(bytes.size() + bytes.size() / kEvery * 2 + 2);
  for (std::size_t at = 0; at < bytes.size(); at += kEvery) {
    accented.append(bytes, at, kEvery);
    accented += "\xC3\xA9";
  }
  return accented;
}

}  // namespace tessary::bench
