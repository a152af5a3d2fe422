#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "platform/input_stream.h"

namespace tessary::platform {

// Standard input as a test scripts it: the bytes, handed out at most `piece` at a
// time as a pipe does, optionally failing once `failAt` bytes have been read, and
// optionally known in size in advance as a redirected file is.
class ScriptedInput : public InputStream {
 public:
  explicit ScriptedInput(std::string bytes = {}) : bytes_(std::move(bytes)) {}

  ScriptedInput& InPiecesOf(std::size_t piece) {
    piece_ = piece;
    return *this;
  }
  ScriptedInput& FailingAt(std::size_t offset) {
    failAt_ = offset;
    return *this;
  }
  // Bytes from `offset` on have not come yet: reads that do not wait (ReadArrived)
  // find nothing there until Arrive lets more come. A read that waits (Read) takes
  // them: it would wait until they came.
  ScriptedInput& HoldingBackFrom(std::size_t offset) {
    arrived_ = offset;
    return *this;
  }
  // `count` more bytes have come (all the rest when it is larger).
  void Arrive(std::size_t count) {
    if (!arrived_) return;
    const std::size_t left = bytes_.size() - std::min(*arrived_, bytes_.size());
    if (count >= left) {
      arrived_.reset();
    } else {
      *arrived_ += count;
    }
  }
  // What SizeLeft says at the start, whatever the bytes are.
  ScriptedInput& SayingSize(std::int64_t size) {
    declaredSize_ = size;
    return *this;
  }

  std::optional<std::size_t> Read(std::span<std::uint8_t> out) override {
    ++reads_;
    if (released_) return 0;
    if (failAt_ && at_ >= *failAt_) {
      released_ = true;
      return std::nullopt;
    }
    std::size_t count = std::min({out.size(), piece_, bytes_.size() - at_});
    if (failAt_) count = std::min(count, *failAt_ - at_);
    std::memcpy(out.data(), bytes_.data() + at_, count);
    at_ += count;
    if (count == 0) released_ = true;
    return count;
  }
  Arrival ReadArrived(std::span<std::uint8_t> out) override {
    if (!released_ && arrived_ && at_ >= *arrived_) return {Arrival::Kind::Nothing, 0};
    const std::size_t most = arrived_ ? std::min(out.size(), *arrived_ - at_) : out.size();
    return InputStream::ReadArrived(out.first(most));
  }
  void Stop() override { released_ = true; }
  // Whether the input has ended (or failed, or was stopped) for its reader.
  bool Ended() const { return released_; }
  // Whether a read that does not wait would find something: bytes, or the end.
  bool HasArrived() const { return !released_ && (!arrived_ || at_ < *arrived_); }
  std::optional<std::int64_t> SizeLeft() const override {
    if (at_ > 0) return std::nullopt;
    return declaredSize_;
  }

  // Calls of Read so far, those after the end included.
  int Reads() const { return reads_; }
  // The bytes read so far.
  std::size_t Position() const { return at_; }

 private:
  std::string bytes_;
  std::size_t piece_ = static_cast<std::size_t>(-1);
  std::optional<std::size_t> failAt_;
  std::optional<std::int64_t> declaredSize_;
  std::size_t at_ = 0;
  std::optional<std::size_t> arrived_;  // HoldingBackFrom: the bytes that have come
  bool released_ = false;
  int reads_ = 0;
};

}  // namespace tessary::platform
