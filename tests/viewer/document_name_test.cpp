/*
 * Checks, on a table of names, that WithoutExtension drops the last extension and leaves the
 * directory part alone.
 */
#include "viewer/startup/document_name.h"

#include <gtest/gtest.h>

namespace tessary::viewer {
namespace {

TEST(DocumentNameTest, WithoutExtensionCutsAtTheLastDotOfTheLastComponentOnly) {
  // A dot that opens the last component counts too, so ".tsy" leaves nothing and "docs/.hidden"
  // leaves "docs/".
  const struct {
    const char* name;
    const char* base;
  } cases[] = {
      {"MANUAL.TXT", "MANUAL"},
      {"guide", "guide"},
      {"guide.tsy.bak", "guide.tsy"},
      {"my.notes.tsy", "my.notes"},
      {"my.notes", "my"},
      {"./guide", "./guide"},
      {"../docs/guide.tsy", "../docs/guide"},
      {"my.dir/guide", "my.dir/guide"},
      {"my.dir/my.notes.tsy", "my.dir/my.notes"},
      {"x.bat.d/tool", "x.bat.d/tool"},
      {".tsy", ""},
      {"docs/.hidden", "docs/"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutExtension(c.name), c.base) << c.name;
}

}  // namespace
}  // namespace tessary::viewer
