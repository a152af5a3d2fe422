#include "encoding_speed.h"

#include <chrono>
#include <span>
#include <vector>

#include "document/memory_file.h"
#include "peer_programs.h"
#include "platform/emulated/emulated_machine.h"
#include "shared/text_encoding.h"

namespace tessary::bench {

namespace {
constexpr int kRuns = 5;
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

std::string WithAccents(const std::string& bytes) {
  constexpr std::size_t kEvery = 40;
  std::string accented;
  accented.reserve(bytes.size() + bytes.size() / kEvery * 2 + 2);
  for (std::size_t at = 0; at < bytes.size(); at += kEvery) {
    accented.append(bytes, at, kEvery);
    accented += "\xC3\xA9";
  }
  return accented;
}

}  // namespace tessary::bench
