#include "platform/terminal/input/fd_byte_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace tessary::platform {
namespace {

// The source takes a byte only when asked for one: what it was not asked for stays
// in the descriptor, for whoever reads it next.
TEST(FdByteSourceTest, TakesOnlyTheBytesAskedForAndFindsTheEnd) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string typed = "qecho hello";
  ASSERT_EQ(::write(ends[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  FdByteSource source(ends[0]);
  EXPECT_EQ(source.Next(0), std::uint8_t{'q'});
  EXPECT_EQ(source.Next(0), std::uint8_t{'e'});

  char rest[32] = {};
  ASSERT_EQ(::read(ends[0], rest, sizeof rest), static_cast<ssize_t>(typed.size() - 2));
  EXPECT_EQ(std::string(rest), "cho hello");

  // Nothing pending: no byte, and the descriptor is still open.
  EXPECT_EQ(source.Next(0), std::nullopt);
  EXPECT_FALSE(source.Closed());
  ASSERT_EQ(::write(ends[1], "z", 1), 1);
  EXPECT_EQ(source.Next(10), std::uint8_t{'z'});
  ::close(ends[1]);
  EXPECT_EQ(source.Next(10), std::nullopt);
  EXPECT_TRUE(source.Closed());
  ::close(ends[0]);
}

}  // namespace
}  // namespace tessary::platform
