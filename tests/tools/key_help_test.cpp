// Every key and button the viewer acts on is named by each help that ships: the
// --help text, the man page and the guide.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <string_view>

#include "tools/run_tool.h"

namespace tessary::tools {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The name stands as a word of its own: a one-letter key is not found inside a
// word, and "Home" is not found in "home page".
bool NamesKey(const std::string& text, std::string_view key) {
  std::string escaped;
  for (const char c : key) {
    if (std::string_view(R"re(\^$.|?*+()[]{}/-)re").find(c) != std::string_view::npos)
      escaped += '\\';
    escaped += c;
  }
  const std::regex word(R"re((^|[\s,("]))re" + escaped + R"re(($|[\s,.;:)"]))re");
  return std::regex_search(text, word);
}

constexpr std::string_view kKeys[] = {
    "Right", "Left",   "Up",     "Down",      "PgUp",     "PgDn",      "Enter", "Esc", "F1", "F10",
    "Space", "f",      "b",      "Home",      "End",      "/",         "?",     "n",   "N",  "q",
    "Q",     "Ctrl-L", "Ctrl-Z", "Backspace", "Alt-Left", "Alt-Right", "g",     "Tab",
};

struct HelpText {
  const char* name;
  std::string text;
};

TEST(KeyHelp, EveryHelpNamesEveryKeyAndButton) {
  const HelpText helps[] = {
      {"--help", std::string(kHelpText)},
      {"man page", ReadFile(TESSARY_DOCS_DIR "/tessary.1")},
      {"guide", ReadFile(TESSARY_DOCS_DIR "/tesshelp.tsy")},
  };
  for (const HelpText& help : helps) {
    SCOPED_TRACE(help.name);
    for (const std::string_view key : kKeys) {
      EXPECT_TRUE(NamesKey(help.text, key)) << "no " << key;
    }
    EXPECT_NE(help.text.find("wheel"), std::string::npos);
    EXPECT_NE(help.text.find("right"), std::string::npos);  // the right button
  }
}

// The check itself: a key that only appears inside a word is not named.
TEST(KeyHelp, AKeyInsideAWordIsNotNamed) {
  EXPECT_FALSE(NamesKey("the home page, before", "Home"));
  EXPECT_FALSE(NamesKey("before", "b"));
  EXPECT_FALSE(NamesKey("F10", "F1"));
  EXPECT_TRUE(NamesKey(".B b\n", "b"));
  EXPECT_TRUE(NamesKey("Space or f shows", "f"));
  EXPECT_TRUE(NamesKey("/ searches", "/"));
}

}  // namespace
}  // namespace tessary::tools
