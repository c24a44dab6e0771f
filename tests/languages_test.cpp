// The language table: per language, the golden symbol lists of a small
// real-looking file under every identifier version the language has
// (identifiers are stored in users' guides, so any change to one of these
// lists is a change of a stored format and must come as a new version
// instead); rows that name only what their grammar has; identifiers that
// find their symbol again after lines are inserted above it; and the router
// answering for every extension.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/guides_app.h"
#include "code_file/code_file.h"
#include "commands/router.h"
#include "parser/languages.h"
#include "test_support.h"

namespace quorvel::testing {
namespace {

// FNV-1a, 64 bits: stable across compilers and runs, unlike std::hash.
std::uint64_t fnv1a(std::uint64_t hash, const std::string& text) {
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ULL;
  return hash;
}

struct Golden {
  const char* file;
  const char* version;
  std::size_t symbols;
  std::uint64_t hash;
};

// The first five languages have every version; the later ones were born on
// "0.3" and have no symbols under earlier versions. Regenerate a row only for
// a language or version that has not landed yet.
constexpr Golden kGoldens[] = {
    {"cart.js", "0.1", 69, 0x440b05e63234eceeULL},
    {"cart.js", "0.2", 69, 0x4352d10647a1b4bdULL},
    {"cart.js", "0.3", 69, 0x8ff30fc04abe7a66ULL},
    {"queue.ts", "0.1", 77, 0x2125f7c7b2110ebaULL},
    {"queue.ts", "0.2", 77, 0xcc1e54851af1273fULL},
    {"queue.ts", "0.3", 77, 0x2b97334b34518088ULL},
    {"panel.tsx", "0.1", 53, 0xf29656cfd67fe296ULL},
    {"panel.tsx", "0.2", 53, 0x30836a59a541c369ULL},
    {"panel.tsx", "0.3", 53, 0xb25e2c0307a2759ULL},
    {"theme.css", "0.1", 18, 0x5ae0b1cde04b68eeULL},
    {"theme.css", "0.2", 18, 0xf54cb9ba47c1350dULL},
    {"theme.css", "0.3", 18, 0xf54cb9ba47c1350dULL},
    {"stack.rs", "0.1", 93, 0xf767a4b34372c038ULL},
    {"stack.rs", "0.2", 93, 0x4b0428d9dd168c2aULL},
    {"stack.rs", "0.3", 93, 0x252d523f87ffc8ceULL},
    {"inventory.py", "0.3", 91, 0xb54ea0e6b2fbe05ULL},
    {"router.go", "0.3", 71, 0xdb2bc066ae86deb8ULL},
    {"Ledger.java", "0.3", 52, 0x3affee72750737c8ULL},
    {"ring.c", "0.3", 85, 0x7b47dec0e46abafULL},
    {"matrix.cpp", "0.3", 125, 0x5985174c60572dcfULL},
    {"shelf.rb", "0.3", 61, 0x517153073703b900ULL},
    {"Basket.php", "0.3", 32, 0x1f99a4fc46070c12ULL},
    {"inventory.py", "0.1", 0, 0xcbf29ce484222325ULL},
    {"inventory.py", "0.2", 0, 0xcbf29ce484222325ULL},
    {"router.go", "0.1", 0, 0xcbf29ce484222325ULL},
    {"router.go", "0.2", 0, 0xcbf29ce484222325ULL},
    {"Ledger.java", "0.1", 0, 0xcbf29ce484222325ULL},
    {"Ledger.java", "0.2", 0, 0xcbf29ce484222325ULL},
    {"ring.c", "0.1", 0, 0xcbf29ce484222325ULL},
    {"ring.c", "0.2", 0, 0xcbf29ce484222325ULL},
    {"matrix.cpp", "0.1", 0, 0xcbf29ce484222325ULL},
    {"matrix.cpp", "0.2", 0, 0xcbf29ce484222325ULL},
    {"shelf.rb", "0.1", 0, 0xcbf29ce484222325ULL},
    {"shelf.rb", "0.2", 0, 0xcbf29ce484222325ULL},
    {"Basket.php", "0.1", 0, 0xcbf29ce484222325ULL},
    {"Basket.php", "0.2", 0, 0xcbf29ce484222325ULL},
    // "0.4": the first five languages' lists are those of "0.3".
    {"cart.js", "0.4", 69, 0x8ff30fc04abe7a66ULL},
    {"queue.ts", "0.4", 77, 0x2b97334b34518088ULL},
    {"panel.tsx", "0.4", 53, 0xb25e2c0307a2759ULL},
    {"theme.css", "0.4", 18, 0xf54cb9ba47c1350dULL},
    {"stack.rs", "0.4", 93, 0x252d523f87ffc8ceULL},
    {"inventory.py", "0.4", 91, 0x2cee7901ede89226ULL},
    {"router.go", "0.4", 71, 0xdb2bc066ae86deb8ULL},
    {"Ledger.java", "0.4", 52, 0x30a595913bfb7827ULL},
    {"ring.c", "0.4", 85, 0xcaa1d55a2710c722ULL},
    {"matrix.cpp", "0.4", 125, 0xd1cbaf477efe0894ULL},
    {"shelf.rb", "0.4", 61, 0xc06cd4f022a32ae2ULL},
    {"Basket.php", "0.4", 32, 0x4733d3933f4dd436ULL},
    // "0.5": the fixtures parse without a syntax error, so their lists are
    // those of "0.4".
    {"cart.js", "0.5", 69, 0x8ff30fc04abe7a66ULL},
    {"queue.ts", "0.5", 77, 0x2b97334b34518088ULL},
    {"panel.tsx", "0.5", 53, 0xb25e2c0307a2759ULL},
    {"theme.css", "0.5", 18, 0xf54cb9ba47c1350dULL},
    {"stack.rs", "0.5", 93, 0x252d523f87ffc8ceULL},
    {"inventory.py", "0.5", 91, 0x2cee7901ede89226ULL},
    {"router.go", "0.5", 71, 0xdb2bc066ae86deb8ULL},
    {"Ledger.java", "0.5", 52, 0x30a595913bfb7827ULL},
    {"ring.c", "0.5", 85, 0xcaa1d55a2710c722ULL},
    {"matrix.cpp", "0.5", 125, 0xd1cbaf477efe0894ULL},
    {"shelf.rb", "0.5", 61, 0xc06cd4f022a32ae2ULL},
    {"Basket.php", "0.5", 32, 0x4733d3933f4dd436ULL},
};

std::string fixture_path(const std::string& file) {
  return std::string(QUORVEL_SOURCE_DIR) + "/tests/fixtures/languages/" + file;
}

std::string read_fixture(const std::string& file) {
  std::ifstream in(fixture_path(file), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LanguagesTest, SymbolListsMatchTheirGoldenSnapshots) {
  for (const Golden& golden : kGoldens) {
    const std::string path = fixture_path(golden.file);
    const auto file = code_file::CodeFile::with_parser_version(path, golden.version);
    ASSERT_TRUE(file) << path;
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (std::size_t i = 0; i < file->symbol_count(); ++i) {
      const auto symbol = file->symbol(i);
      hash = fnv1a(hash, symbol.kind + '\t' + symbol.id + '\t' + std::to_string(symbol.start_line) + ':' +
                             std::to_string(symbol.start_col) + '-' + std::to_string(symbol.end_line) + ':' +
                             std::to_string(symbol.end_col) + '\n');
    }
    EXPECT_EQ(file->symbol_count(), golden.symbols) << golden.file << " " << golden.version;
    EXPECT_EQ(hash, golden.hash) << golden.file << " " << golden.version << ": 0x" << std::hex << hash;
  }
}

// The rows of a language born after the first five are its own: every kind
// and field they name must exist in its grammar, or the row is a typo that
// silently does nothing.
TEST(LanguagesTest, ScopedRowsNameOnlyKindsAndFieldsOfTheirGrammar) {
  for (const parser::LanguageInfo& info : parser::languages()) {
    if (info.rules_v2 != nullptr || info.rules_v3 == nullptr) continue;
    const TSLanguage* grammar = info.grammar();
    const parser::LanguageRules& rules = *info.rules_v3;
    auto has_kind = [&](std::string_view kind) {
      return ts_language_symbol_for_name(grammar, kind.data(), static_cast<std::uint32_t>(kind.size()), true) != 0;
    };
    auto has_field = [&](std::string_view field) {
      return ts_language_field_id_for_name(grammar, field.data(), static_cast<std::uint32_t>(field.size())) != 0;
    };
    std::vector<std::string_view> kinds = rules.symbols;
    kinds.insert(kinds.end(), rules.containers.begin(), rules.containers.end());
    kinds.push_back(rules.string_fragment);
    for (const auto& row : rules.node_strings) {
      kinds.insert(kinds.end(), row.kinds.begin(), row.kinds.end());
      for (std::string_view field : row.fields) EXPECT_TRUE(has_field(field)) << info.name << " field " << field;
    }
    for (const auto& row : rules.descents) {
      kinds.insert(kinds.end(), row.kinds.begin(), row.kinds.end());
      for (std::string_view field : row.fields) EXPECT_TRUE(has_field(field)) << info.name << " field " << field;
    }
    for (std::string_view kind : kinds) EXPECT_TRUE(has_kind(kind)) << info.name << " kind " << kind;
  }
}

// Under "0.3" and later, in each language's fixture: every identifier is distinct (so
// same-named uses in sibling functions, methods, test cases and fields are
// told apart), names its own symbol, and still does after lines are
// inserted above.
TEST(LanguagesTest, IdentifiersAreDistinctAndFollowTheirSymbolDownTheFile) {
  TempDir dir;
  for (const Golden& golden : kGoldens) {
    if (std::string_view(golden.version) < "0.3") continue;
    const std::string source = read_fixture(golden.file);
    const auto before = code_file::CodeFile::from_bytes(golden.file, golden.version, source);
    ASSERT_TRUE(before) << golden.file;
    ASSERT_GT(before->symbol_count(), 10u) << golden.file;
    // PHP code starts after its opening tag, so lines go below it there.
    const std::size_t at = source.rfind("<?php\n", 0) == 0 ? 6 : 0;
    const auto after = code_file::CodeFile::from_bytes(golden.file, golden.version,
                                                       source.substr(0, at) + "\n\n\n" + source.substr(at));
    ASSERT_TRUE(after) << golden.file;
    ASSERT_EQ(after->symbol_count(), before->symbol_count()) << golden.file;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < before->symbol_count(); ++i) {
      const std::string id = before->symbol(i).id;
      EXPECT_TRUE(seen.insert(id).second) << golden.file << " repeats " << id;
      EXPECT_EQ(before->find_symbol_by_id(id), i) << golden.file << " " << id;
      EXPECT_EQ(after->find_symbol_by_id(id), i) << golden.file << " after lines above: " << id;
    }
  }
}

TEST(LanguagesTest, TheRouterAnswersForEveryExtension) {
  TempDir dir;
  const std::string fixtures[] = {"cart.js",   "queue.ts",    "panel.tsx", "theme.css",  "stack.rs", "inventory.py",
                                  "router.go", "Ledger.java", "ring.c",    "matrix.cpp", "shelf.rb", "Basket.php"};
  for (const std::string& fixture : fixtures) {
    const std::string extension = std::filesystem::path(fixture).extension().string().substr(1);
    const parser::LanguageInfo* info = parser::language_for_extension(extension);
    ASSERT_NE(info, nullptr) << fixture;
    for (std::string_view other : info->extensions)
      dir.write("src/sample." + std::string(other), read_fixture(fixture));
  }
  app::GuidesApp app;
  app.open_project(dir.path().string());
  const commands::Router router(app);
  for (const parser::LanguageInfo& info : parser::languages()) {
    for (std::string_view extension : info.extensions) {
      for (const char* version : {"0.3", "0.4", "0.5"}) {
        const nlohmann::json args = {{"filePath", "src/sample." + std::string(extension)}, {"version", version}};
        const auto answer = router.call("symbols_for_file", &args);
        ASSERT_TRUE(answer.ok) << extension << ": " << answer.value;
        EXPECT_GT(nlohmann::json::parse(answer.value)["items"].size(), 10u) << extension << " " << version;
      }
    }
  }
}

}  // namespace
}  // namespace quorvel::testing
