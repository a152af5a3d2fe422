#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>

#include "document/background_work.h"
#include "document/memory_file.h"
#include "text/text_encoding.h"

namespace tessary::document {

// The encoding as far as the document's first bytes and those around `offset` (the
// first screen's text) tell. `final` when nothing further can change it: the
// document begins with the byte-order mark, or an ill-formed sequence lies there;
// otherwise all of the document must still be read (EncodingScan).
struct EncodingGuess {
  text::TextEncoding encoding = text::TextEncoding::Cp437;
  bool final = false;
};
EncodingGuess GuessEncodingAround(const MemoryFile& document, std::int32_t offset);

// Reads the whole held document for its encoding (DocumentEncodingOf) on a thread of
// its own, a window of a few MiB at a time, letting the system take back the pages
// of each window once the next has been read: the scan holds no more of a mapped
// file than a few windows, none once it ends, and the viewer goes on meanwhile.
class EncodingScan {
 public:
  EncodingScan() = default;
  ~EncodingScan() { Stop(); }
  EncodingScan(const EncodingScan&) = delete;
  EncodingScan& operator=(const EncodingScan&) = delete;

  // Starts the scan, after stopping one that runs. The document must stay held,
  // unchanged, until Stop. Without a thread to be had it scans at once.
  void Start(const MemoryFile& document, const WorkNotices& notices = {});
  // The encoding, once the scan has ended, and then never again: nullopt while it
  // runs, after it was taken, and when none was started. Never waits.
  std::optional<text::TextEncoding> TakeResult();
  // Ends the scan where it is and waits for its thread; its result is lost.
  void Stop();
  // True from Start until the result is taken or the scan is stopped.
  bool Pending() const { return pending_; }

 private:
  void Run(const MemoryFile& document);

  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> ended_{false};
  text::TextEncoding result_ = text::TextEncoding::Cp437;
  bool pending_ = false;
};

}  // namespace tessary::document
