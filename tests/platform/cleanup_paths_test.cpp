/*
 * Exercises a table of paths that free functions fill, thin out and finally delete from disk. The
 * table outlives a single test, so the fixture empties it after each one. Results are judged by
 * what registering returns and by which files in the temporary directory are left.
 */
#include "platform/cleanup_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace tessary::platform {
namespace {

class CleanupPathsTest : public testing::Test {
 protected:
  void TearDown() override {
    RemoveCleanupPaths();  // leaves the table empty for the next test
  }
  std::string Make(const std::string& name) const {
    const std::string path = directory_.PathOf(name);
    std::ofstream(path) << "partial";
    return path;
  }

  test_support::TempDirectory directory_;
};

TEST_F(CleanupPathsTest, RemovesWhatIsRegisteredAndNothingCleared) {
  const std::string kept = Make("kept.ndx");
  const std::string removed = Make("removed.ndx-new");
  const std::string cleared = Make("cleared.ndx-new");
  ASSERT_TRUE(RegisterCleanupPath(removed.c_str()));
  ASSERT_TRUE(RegisterCleanupPath(cleared.c_str()));
  // Clearing only forgets the path; the file itself stays on disk.
  ClearCleanupPath(cleared.c_str());
  RemoveCleanupPaths();
  EXPECT_FALSE(std::filesystem::exists(removed));
  EXPECT_TRUE(std::filesystem::exists(cleared));
  EXPECT_TRUE(std::filesystem::exists(kept));

  // Forgotten once removed: a file made again under the name stays.
  Make("removed.ndx-new");
  RemoveCleanupPaths();
  EXPECT_TRUE(std::filesystem::exists(removed));
}

TEST_F(CleanupPathsTest, RefusesWhatTheTableCannotHoldAndTakesMoreOnceCleared) {
  // These refusals take up no slot: the eight registrations below still all fit.
  EXPECT_FALSE(RegisterCleanupPath(nullptr));
  EXPECT_FALSE(RegisterCleanupPath(""));
  EXPECT_FALSE(RegisterCleanupPath(std::string(4096, 'x').c_str()));

  std::vector<std::string> paths;
  for (int i = 0; i < 8; ++i) {
    paths.push_back(Make("file" + std::to_string(i)));
    ASSERT_TRUE(RegisterCleanupPath(paths.back().c_str())) << i;
  }
  const std::string ninth = Make("file8");
  EXPECT_FALSE(RegisterCleanupPath(ninth.c_str())) << "the table holds 8";
  // Frees one slot, which the ninth path then takes. Of the first eight files only index 3
  // outlives the removal, as its path is no longer in the table.
  ClearCleanupPath(paths[3].c_str());
  EXPECT_TRUE(RegisterCleanupPath(ninth.c_str()));
  RemoveCleanupPaths();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(std::filesystem::exists(paths[i]), i == 3) << i;
  EXPECT_FALSE(std::filesystem::exists(ninth));
}

}  // namespace
}  // namespace tessary::platform
