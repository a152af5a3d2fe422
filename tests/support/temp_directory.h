#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessary::test_support {

// A directory of its own for one test, removed afterwards.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();

  void Write(const std::string& name, std::string_view bytes) const;
  std::string Read(const std::string& name) const;
  // The names of the files it holds, sorted.
  std::vector<std::string> Names() const;
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

  // One owner removes it.
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

 private:
  std::string path_;
};

}  // namespace tessary::test_support
