// The guide as `make install` leaves it (the install_layout test installs the tree
// this test runs from): named alone, from an unrelated directory, it opens at once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pty_terminal.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

constexpr const char* kInstallRoot = TESSARY_INSTALL_ROOT;
constexpr const char* kPrefix = "/opt/tessary";

// Every entry below a directory with its size and times to the nanosecond.
std::map<std::string, std::string> TreeOf(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) != 0) continue;
    tree[entry.path().string()] =
        std::to_string(status.st_size) + " " + std::to_string(status.st_mtim.tv_sec) + "." +
        std::to_string(status.st_mtim.tv_nsec) + " " + std::to_string(status.st_ctim.tv_sec) + "." +
        std::to_string(status.st_ctim.tv_nsec);
  }
  return tree;
}

TEST(InstalledGuideE2ETest, OpensByNameFromAnotherDirectoryWithoutAnIndexBuild) {
  const std::string prefix = std::string(kInstallRoot) + kPrefix;
  ASSERT_TRUE(std::filesystem::is_regular_file(prefix + "/share/tessary/tesshelp.ndx"))
      << "no installed tree at " << kInstallRoot << ": the install_layout test makes it";
  const std::map<std::string, std::string> installed = TreeOf(kInstallRoot);

  TempDirectory elsewhere;
  PtyOptions options;
  options.directory = elsewhere.Path();
  options.environment = {{"TESSARYPATH", std::nullopt}};
  ViewerRun run({prefix + "/bin/tessary", "tesshelp"}, options);
  // No key is typed: an index build would stop at its "Press a key" screen.
  ASSERT_TRUE(run.WaitForHeading("Tessary guide"));
  EXPECT_FALSE(run.T().Contains("Press a key")) << run.T().ScreenText();
  EXPECT_TRUE(run.T().Contains(" tesshelp ")) << run.T().ScreenText();
  run.Quit();

  EXPECT_EQ(TreeOf(kInstallRoot), installed) << "the installed tree changed";
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
}

}  // namespace
}  // namespace tessary::e2e
