// Parser version "0.2": same-named symbols in sibling methods, test blocks,
// impl blocks, struct fields, rules and repeated statements get identifiers
// of their own, which still find them after lines are inserted above.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code_file/code_file.h"
#include "identifier_fixture.h"

namespace quorvel {
namespace {

using code_file::CodeFile;

struct Fixture {
  const char* label;
  const char* file;
  std::string source;
  const char* name;   // the two symbols compared are its first two uses
  const char* above;  // lines inserted above, in the file's comment syntax
};

const Fixture kFixtures[] = {
    {"sibling methods", "store.js",
     "class Store {\n  load() { return this.cache; }\n  save() { return this.cache; }\n}\n", "cache", "// a\n\n"},
    {"test blocks", "sum.test.tsx",
     "it('adds', () => {\n  expect(sum).toBe(3);\n});\nit('subtracts', () => {\n  expect(sum).toBe(3);\n});\n", "sum",
     "// a\n\n"},
    {"repeated statements", "track.ts", "function f() {\n  track(a);\n  track(a);\n}\n", "a", "// a\n\n"},
    {"object keys", "config.ts", "export const config = {\n  dev: { port: 1 },\n  prod: { port: 1 },\n};\n", "port",
     "// a\n\n"},
    {"impl blocks", "point.rs",
     "struct P;\nimpl Display for P {\n    fn fmt(&self) { self.write() }\n}\nimpl Debug for P {\n    fn fmt(&self) { "
     "self.write() }\n}\n",
     "write", "// a\n\n"},
    {"struct fields", "size.rs", "struct Size {\n    width: Length,\n    height: Length,\n}\n", "Length", "// a\n\n"},
    {"rules", "site.css", ".card { color: red; }\n.badge > a { color: red; }\n", "color", "/* a */\n\n"},
};

using IdentifiersV2Test = testing::IdentifierTest;

TEST_F(IdentifiersV2Test, SameNamedUsesGetTheirOwnIdentifiersThatSurviveLinesAbove) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.label);
    const CodeFile old_rules = parse(f.file, f.source, "0.1");
    const auto old_uses = uses(old_rules, f.name);
    ASSERT_EQ(old_uses.size(), 2u);
    // The fault being mended: under "0.1" both share one identifier.
    EXPECT_EQ(old_rules.symbol(old_uses[0]).id, old_rules.symbol(old_uses[1]).id);

    const CodeFile before = parse(f.file, f.source, "0.2");
    const auto found = uses(before, f.name);
    ASSERT_EQ(found.size(), 2u);
    const auto first = before.symbol(found[0]), second = before.symbol(found[1]);
    EXPECT_EQ(first.parser_version, "0.2");
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(before.find_symbol_by_id(first.id), found[0]);
    EXPECT_EQ(before.find_symbol_by_id(second.id), found[1]);

    const CodeFile after = parse(f.file, f.above + f.source, "0.2");
    for (const auto& symbol : {first, second}) {
      const auto index = after.find_symbol_by_id(symbol.id);
      ASSERT_TRUE(index) << symbol.id;
      const auto range = after.symbol_range(*index);
      EXPECT_EQ(range.start_row, symbol.start_line + 2) << symbol.id;
      EXPECT_EQ(range.start_col, symbol.start_col) << symbol.id;
    }
  }
}

// The spelling binds: identifiers are stored in guides.
TEST_F(IdentifiersV2Test, IdentifiersAreSpelledByTheRules) {
  const struct {
    const char* file;
    std::string source;
    std::string id;  // of the second use of the fixture's name
  } cases[] = {
      {"store.js", kFixtures[0].source,
       "root:class_declaration:Store:class_body:method_definition:save:statement_block:return_statement:"
       "member_expression:property_identifier:cache"},
      {"sum.test.tsx", kFixtures[1].source,
       "root:expression_statement:call_expression:it:arguments:subtracts:arrow_function:statement_block:"
       "expression_statement:call_expression:toBe:member_expression:call_expression:expect:arguments:identifier:sum"},
      {"track.ts", kFixtures[2].source,
       "root:function_declaration:f:statement_block:expression_statement:call_expression:track:arguments:"
       "identifier:a:#2"},
      {"point.rs", kFixtures[4].source,
       "root:impl_item:P:declaration_list:Debug:function_item:fmt:block:call_expression:write:field_expression:"
       "field_identifier:write"},
      {"size.rs", kFixtures[5].source,
       "root:struct_item:Size:field_declaration_list:field_declaration:height:type_identifier:Length"},
      {"site.css", kFixtures[6].source, "root:rule_set:.badge>a:block:declaration:property_name:color"},
  };
  for (const auto& c : cases) {
    const Fixture* fixture = nullptr;
    for (const Fixture& f : kFixtures) {
      if (std::string(f.file) == c.file) fixture = &f;
    }
    ASSERT_TRUE(fixture) << c.file;
    const CodeFile file = parse(c.file, c.source, "0.2");
    const auto found = uses(file, fixture->name);
    ASSERT_EQ(found.size(), 2u) << c.file;
    EXPECT_EQ(file.symbol(found[1]).id, c.id) << c.file;
  }
}

// Every symbol of real files resolves to itself, and the ranges are those of
// "0.1": the versions differ only in identifiers.
TEST_F(IdentifiersV2Test, RealFilesResolveEverySymbolToItself) {
  const std::string rust =
      "#[derive(Debug)]\npub struct Counter { words: Vec<String>, total: usize }\n"
      "#[derive(Debug)]\npub struct Other { words: Vec<String>, total: usize }\n"
      "impl Counter {\n    pub fn add(&mut self, w: String) -> usize { self.words.push(w); self.total += 1; self.total "
      "}\n}\n"
      "impl Default for Counter {\n    fn default() -> Self { Counter { words: Vec::new(), total: 0 } }\n}\n";
  const std::string root = QUORVEL_SOURCE_DIR;
  for (const std::string& path : {root + "/grammars/node_modules/tree-sitter-javascript/grammar.js",
                                  root + "/ui/node_modules/typescript/lib/lib.es2015.core.d.ts",
                                  root + "/ui/node_modules/@tiptap/react/src/Tiptap.tsx",
                                  root + "/ui/node_modules/@radix-ui/themes/src/components/select.css",
                                  dir_.write("counter.rs", rust).string()}) {
    const auto file = CodeFile::with_parser_version(path, "0.2");
    ASSERT_TRUE(file) << path;
    ASSERT_EQ(file->symbol_count(), CodeFile::from(path)->symbol_count()) << path;
    for (std::size_t i = 0; i < file->symbol_count(); ++i) {
      EXPECT_EQ(file->find_symbol_by_id(file->symbol(i).id), i) << path << " " << file->symbol(i).id;
    }
  }
}

// Inputs where a rule that rescans siblings would turn quadratic: a call
// with a hundred thousand arguments, twenty thousand attributes in a row and
// a key string that opens with twenty thousand escapes. Each must finish as
// fast as the walk and keep every identifier resolvable.
TEST_F(IdentifiersV2Test, WideInputsStayLinear) {
  std::string call = "f(";
  for (int i = 0; i < 100000; ++i) call += "a,";
  call += "() => 0);";
  std::string attributes;
  for (int i = 0; i < 20000; ++i) attributes += "#[a]\n";
  attributes += "fn g() {}\n";
  std::string escapes = "x = {\"";
  for (int i = 0; i < 20000; ++i) escapes += "\\n";
  escapes += "k\": () => 0};";
  const struct {
    const char* file;
    std::string source;
    std::size_t symbols;
  } cases[] = {{"wide.js", call, 100001}, {"attributes.rs", attributes, 20001}, {"escapes.js", escapes, 2}};
  for (const auto& c : cases) {
    const CodeFile file = parse(c.file, c.source, "0.2");
    ASSERT_EQ(file.symbol_count(), c.symbols) << c.file;
    for (std::size_t i : {std::size_t{0}, c.symbols / 2, c.symbols - 1}) {
      EXPECT_EQ(file.find_symbol_by_id(file.symbol(i).id), i) << c.file;
    }
  }
  // An attribute names its item only within reach: the last 32 do.
  const CodeFile rust = parse("attributes.rs", attributes, "0.2");
  EXPECT_EQ(rust.symbol(0).id, "root:attribute_item:attribute:identifier:a");
  EXPECT_EQ(rust.symbol(19967).id, "root:attribute_item:attribute:identifier:a:#19968");
  EXPECT_EQ(rust.symbol(19968).id, "root:attribute_item:g:attribute:identifier:a");
  EXPECT_EQ(rust.symbol(19999).id, "root:attribute_item:g:attribute:identifier:a:#32");
}

}  // namespace
}  // namespace quorvel
