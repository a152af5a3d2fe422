#include "platform/terminal/input/piped_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace tessary::platform {
namespace {

bool IsOpen(int fd) {
  return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Everything the input delivers, in pieces of at most `piece` bytes.
std::string ReadAll(PipedInput& input, std::size_t piece = 4096) {
  std::string text;
  std::vector<std::uint8_t> buffer(piece);
  while (const std::optional<std::size_t> count = input.Read(buffer)) {
    if (*count == 0) break;
    text.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*count));
  }
  return text;
}

TEST(PipedInputTest, APipeIsReadToItsEndWaitingBeforeEveryReadAndThenReleased) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // Non-blocking and empty at first: a read that finds nothing waits again.
  ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
  int waits = 0;
  PipedInput input(ends[0], [&](int fd) {
    EXPECT_EQ(fd, ends[0]);
    // The writer catches up on the second wait only, and ends on the third.
    if (++waits == 2) {
      EXPECT_EQ(::write(ends[1], "hello, pipe", 11), 11);
    }
    if (waits == 3) ::close(ends[1]);
    return true;
  });
  EXPECT_FALSE(input.SizeLeft().has_value());
  EXPECT_EQ(ReadAll(input), "hello, pipe");
  EXPECT_EQ(waits, 3);  // nothing yet, the text, the end
  EXPECT_FALSE(IsOpen(ends[0]));
  std::uint8_t byte = 0;
  EXPECT_EQ(input.Read({&byte, 1}), 0u);  // and stays at its end
}

TEST(PipedInputTest, AWaitThatSaysStopEndsTheInputWhereItIs) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "first", 5), 5);
  int waits = 0;
  PipedInput input(ends[0], [&](int) { return ++waits == 1; });
  EXPECT_EQ(ReadAll(input), "first");
  EXPECT_FALSE(IsOpen(ends[0]));
  ::close(ends[1]);
}

TEST(PipedInputTest, ARegularFileSaysWhatIsLeftFromItsPosition) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const int fd = ::dup(::fileno(file));
  std::fclose(file);
  ASSERT_EQ(::write(fd, "0123456789", 10), 10);
  ASSERT_EQ(::lseek(fd, 3, SEEK_SET), 3);
  PipedInput input(fd, [](int) { return true; });
  EXPECT_EQ(input.SizeLeft(), 7);
  EXPECT_EQ(ReadAll(input, 4), "3456789");
  EXPECT_FALSE(input.SizeLeft().has_value());
}

TEST(PipedInputTest, AFailedReadIsReportedAndReleasesTheInput) {
  // A directory opens, but reading it fails (EISDIR).
  const int fd = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  PipedInput input(fd, [](int) { return true; });
  std::uint8_t byte = 0;
  EXPECT_FALSE(input.Read({&byte, 1}).has_value());
  EXPECT_FALSE(IsOpen(fd));
  EXPECT_EQ(input.Read({&byte, 1}), 0u);
}

// A read that does not wait finds nothing in an empty pipe (and never calls the
// wait), what the writer wrote once it did, and the end once it closed; a stop
// releases the input at once.
TEST(PipedInputTest, AReadThatDoesNotWaitTellsNothingFromBytesAndTheEnd) {
  using Kind = InputStream::Arrival::Kind;
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  int waits = 0;
  PipedInput input(ends[0], [&](int) { return ++waits > 0; });
  std::vector<std::uint8_t> buffer(16);
  EXPECT_EQ(input.ReadArrived(buffer).kind, Kind::Nothing);
  ASSERT_EQ(::write(ends[1], "part", 4), 4);
  const InputStream::Arrival part = input.ReadArrived(buffer);
  EXPECT_EQ(part.kind, Kind::Bytes);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(part.count)),
            "part");
  EXPECT_EQ(input.ReadArrived(buffer).kind, Kind::Nothing);
  EXPECT_EQ(input.Descriptor(), ends[0]);
  ::close(ends[1]);
  EXPECT_EQ(input.ReadArrived(buffer).kind, Kind::End);
  EXPECT_FALSE(IsOpen(ends[0]));
  EXPECT_EQ(input.Descriptor(), -1);
  EXPECT_EQ(waits, 0);

  ASSERT_EQ(::pipe(ends), 0);
  PipedInput stopped(ends[0], [](int) { return true; });
  ASSERT_EQ(::write(ends[1], "never read", 10), 10);
  stopped.Stop();
  EXPECT_FALSE(IsOpen(ends[0]));
  EXPECT_EQ(stopped.ReadArrived(buffer).kind, Kind::End);
  ::close(ends[1]);
}

}  // namespace
}  // namespace tessary::platform
