// README's table of languages against the parser's own table: every
// language, in order, with exactly its extensions.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "parser/languages.h"
#include "util/files.h"

namespace quorvel {
namespace {

// The rows `| NAME | `.a`, `.b` |` of the table under "## Languages", as
// "NAME: a b".
std::vector<std::string> readme_language_rows(const std::string& readme) {
  std::vector<std::string> rows;
  const std::size_t section = readme.find("\n## Languages\n");
  if (section == std::string::npos) return rows;
  std::istringstream lines(readme.substr(section + 1, readme.find("\n## ", section + 1) - section - 1));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("| ") || line.starts_with("| Language ")) continue;
    const std::size_t bar = line.find(" | ");
    std::string row = line.substr(2, bar - 2) + ":";
    std::istringstream cells(line.substr(bar + 3));
    for (std::string cell; cells >> cell;) {
      if (cell == "|") break;
      // "`.py`," -> "py"
      const std::size_t dot = cell.find('.');
      row += " " + cell.substr(dot + 1, cell.find('`', dot) - dot - 1);
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(ReadmeTest, LanguageTableIsTheParsersTable) {
  const auto readme = util::read_file(std::string(QUORVEL_SOURCE_DIR) + "/README.md");
  ASSERT_TRUE(readme.ok());
  std::vector<std::string> expected;
  for (const parser::LanguageInfo& language : parser::languages()) {
    std::string row = std::string(language.name) + ":";
    for (const std::string_view extension : language.extensions) row += " " + std::string(extension);
    expected.push_back(row);
  }
  EXPECT_EQ(readme_language_rows(readme.value()), expected);
}

}  // namespace
}  // namespace quorvel
