/*
 * Makes a uniquely named directory under the system's temporary path; files are written, read and
 * listed inside it until the destructor deletes it.
 */
#include "support/temp_directory.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tessary::test_support {

TempDirectory::TempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessary-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so path_ can take the name only after this call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  // An exception leaving a destructor would end the program, so remove_all gets an error code to
  // fill instead.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDirectory::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream(PathOf(name), std::ios::binary).write(bytes.data(), std::ssize(bytes));
}

std::string TempDirectory::Read(const std::string& name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> TempDirectory::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives entries in no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tessary::test_support
