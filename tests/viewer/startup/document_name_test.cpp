/*
 * Checks how a document name loses its extension, by running WithoutExtension over a table of
 * names and expected remainders.
 */
#include "viewer/startup/document_name.h"

#include <gtest/gtest.h>

#include <utility>

namespace tessary::viewer {
namespace {

// A dot counts only after the last "/": "x.bat.d/tool" stays whole, while "docs/.hidden" keeps
// just "docs/", since a leading dot cuts too.
TEST(DocumentNameTest, WithoutExtensionCutsAtTheLastDotOfTheLastComponentOnly) {
  // Each name and what is left of it.
  const std::pair<const char*, const char*> cases[] = {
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
  // EXPECT_EQ carries on after a mismatch, so one run reports every failing row, told apart by the
  // streamed name.
  for (const auto& [name, base] : cases) EXPECT_EQ(WithoutExtension(name), base) << name;
}

}  // namespace
}  // namespace tessary::viewer
