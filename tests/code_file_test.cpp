// CodeFile and ParserV1: grammar choice, the symbol walk and its identifiers,
// position and identifier lookups, failures, invariants over real files and
// inputs built to exhaust time, memory or the stack.

#include "code_file/code_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "test_support.h"

namespace quorvel {
namespace {

using code_file::CodeFile;
using code_file::Language;
using testing::kGreet;

// This mirrors a symbol without its parser version, which symbols_of checks on its own so that the
// expected lists need not repeat it.
struct ExpectedSymbol {
  std::string kind;
  std::string id;
  std::string name;
  std::uint64_t start_line, start_col, end_line, end_col;
};

// The strings are copied into the result, so the list stays usable after the CodeFile is gone.
// Several tests rely on that by passing in a temporary from parse.
std::vector<ExpectedSymbol> symbols_of(const CodeFile& file) {
  std::vector<ExpectedSymbol> out;
  for (std::size_t i = 0; i < file.symbol_count(); ++i) {
    const auto s = file.symbol(i);
    EXPECT_EQ(s.parser_version, "0.1");
    out.push_back({s.kind, s.id, s.name, s.start_line, s.start_col, s.end_line, s.end_col});
  }
  return out;
}

// GoogleTest compares the vectors element by element through this operator. A field added to the
// struct must be added to both ties, or differences in it go unnoticed.
bool operator==(const ExpectedSymbol& a, const ExpectedSymbol& b) {
  return std::tie(a.kind, a.id, a.name, a.start_line, a.start_col, a.end_line, a.end_col) ==
         std::tie(b.kind, b.id, b.name, b.start_line, b.start_col, b.end_line, b.end_col);
}

void PrintTo(const ExpectedSymbol& s, std::ostream* os) {
  *os << s.kind << " " << s.id << " \"" << s.name << "\" " << s.start_line << "," << s.start_col << "-" << s.end_line
      << "," << s.end_col;
}

class CodeFileTest : public ::testing::Test {
 protected:
  // The ASSERT macros return without a value and cannot be used in a function that returns a
  // CodeFile. Throwing ends the test instead, and GoogleTest reports the exception as a failure.
  CodeFile parse(const std::string& name, const std::string& content) {
    auto file = CodeFile::from(dir_.write(name, content).string());
    if (!file) throw std::runtime_error("no CodeFile for " + name);
    return std::move(*file);
  }
  std::vector<std::string> ids(const std::string& name, const std::string& content) {
    std::vector<std::string> out;
    for (const auto& s : symbols_of(parse(name, content))) out.push_back(s.id);
    return out;
  }

  testing::TempDir dir_;
};

// The part shared by both symbols in the body of the sample function. Callers append the kind and
// the text of the symbol itself.
const std::string kGreetBody = "root:function_declaration:greet:statement_block:return_statement:member_expression:";

TEST_F(CodeFileTest, GreetExampleSymbolsAreByteExact) {
  const std::vector<ExpectedSymbol> expected = {
      {"identifier", "root:function_declaration:greet:identifier:greet", "greet", 0, 9, 0, 14},
      {"identifier", "root:function_declaration:greet:formal_parameters:identifier:name", "name", 0, 15, 0, 19},
      {"identifier", kGreetBody + "identifier:name", "name", 0, 30, 0, 34},
      {"property_identifier", kGreetBody + "property_identifier:length", "length", 0, 35, 0, 41},
  };
  EXPECT_EQ(symbols_of(parse("greet.js", kGreet)), expected);
}

// A symbol is found from its start column up to and including its end column, as when a cursor
// stands just behind a word. In the sample, 34 still finds `name`, which spans 30 to 34, while 14
// and 15 find `greet` and its parameter, since the bracket keeps them apart.
TEST_F(CodeFileTest, PositionQueriesCountBothEndsOfASymbol) {
  const CodeFile file = parse("greet.js", kGreet);
  const std::string parameter = "root:function_declaration:greet:formal_parameters:identifier:name";
  const struct {
    std::uint64_t row, column;
    std::string id;  // empty: no symbol
  } cases[] = {
      {0, 37, kGreetBody + "property_identifier:length"},
      {0, 41, kGreetBody + "property_identifier:length"},
      {0, 34, kGreetBody + "identifier:name"},
      {0, 19, parameter},
      {0, 15, parameter},
      {0, 14, "root:function_declaration:greet:identifier:greet"},
      {0, 22, ""},
      {0, 8, ""},
      {0, 42, ""},
      {1, 0, ""},
      {0, UINT64_MAX, ""},
  };
  // The cases without a symbol include a row past the code and the largest possible column, which
  // must count as far to the right and not wrap round to a small number.
  for (const auto& c : cases) {
    const auto found = file.find_symbol_in_position(c.row, c.column);
    EXPECT_EQ(found ? found->id : "", c.id) << c.row << "," << c.column;
  }
}

TEST_F(CodeFileTest, RustStructFieldsCarryNoNameInTheirIdentifier) {
  const std::vector<ExpectedSymbol> expected = {
      {"type_identifier", "root:struct_item:type_identifier:Point", "Point", 0, 7, 0, 12},
      {"field_identifier", "root:struct_item:field_declaration_list:field_declaration:field_identifier", "x", 0, 15, 0,
       16},
  };
  EXPECT_EQ(symbols_of(parse("point.rs", "struct Point { x: i32 }")), expected);
  // The fields `x` and `y` have the same chain and their text is left out, so they end up with
  // equal identifiers. A lookup by identifier cannot tell them apart.
  const auto two = ids("two.rs", "struct P { x: i32, y: i32 }");
  ASSERT_EQ(two.size(), 3u);
  EXPECT_EQ(two[1], two[2]);
}

TEST_F(CodeFileTest, SharedIdentifiersResolveToTheFirstSymbol) {
  const CodeFile file = parse("calls.js", "a(); a();");
  ASSERT_EQ(file.symbol_count(), 2u);
  const std::string id = "root:expression_statement:call_expression:identifier:a";
  EXPECT_EQ(file.symbol(0).id, id);
  EXPECT_EQ(file.symbol(1).id, id);
  // The lookup returns an index into the symbol list, and for a shared identifier that is the
  // lowest one.
  EXPECT_EQ(file.find_symbol_by_id(id), 0u);
  // Near misses, each wrong in its own way: empty, only the root, one letter too long, the last
  // letter changed, the case changed in the first part, and a chain that stops at an enclosing
  // node. The match must be exact over the whole text.
  for (const std::string& other : {std::string(""), std::string("root"), id + "a", id.substr(0, id.size() - 1) + "b",
                                   "rooT" + id.substr(4), std::string("root:expression_statement:call_expression")}) {
    EXPECT_FALSE(file.find_symbol_by_id(other)) << other;
  }
}

// In the parsed source the first literal contains a backslash escape, which splits it into the
// fragments `ab` and `cd`. The empty literal contributes none.
TEST_F(CodeFileTest, StringFragmentsAreSplitByEscapesAndKeepTheirText) {
  const auto symbols = symbols_of(parse("strings.ts", "s = \"ab\\ncd\" + '' + 'e:f\ng';"));
  std::vector<std::string> fragments;
  for (const auto& s : symbols) {
    if (s.kind == "string_fragment") fragments.push_back(s.id);
  }
  const std::string prefix = "root:expression_statement:assignment_expression:binary_expression:";
  const std::vector<std::string> expected = {
      prefix + "binary_expression:string:string_fragment:ab",
      prefix + "binary_expression:string:string_fragment:cd",
  };
  // The last literal is broken by a raw line feed; only the first two count.
  ASSERT_GE(fragments.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(fragments.begin(), fragments.begin() + 2), expected);

  // The colon in the text is copied as it is, although colons also separate the parts of the
  // chain. An identifier therefore cannot be taken apart reliably by splitting at colons.
  const auto colon = symbols_of(parse("colon.js", "x = 'e:f';"));
  ASSERT_EQ(colon.size(), 2u);
  EXPECT_EQ(colon[1].id, "root:expression_statement:assignment_expression:string:string_fragment:e:f");

  // In Rust a string literal yields no symbol; the function name and the variable are the only
  // kind expected here.
  for (const auto& s : symbols_of(parse("strings.rs", "fn f() { let s = \"abc\"; }"))) {
    EXPECT_EQ(s.kind, "identifier") << s.id;
  }
}

TEST_F(CodeFileTest, LanguageFollowsTheExtensionCaseSensitively) {
  // Only what follows the last dot of the file name counts, so `a.b.tsx` is TSX and the dot in the
  // directory `dir.rs` is ignored. An extension that is missing, empty, unknown or in capitals
  // falls back to JavaScript.
  const struct {
    const char* path;
    Language language;
  } cases[] = {
      {"index.jsx", Language::JavaScript}, {"index.js", Language::JavaScript}, {"index.tsx", Language::Tsx},
      {"app.ts", Language::TypeScript},    {"lib.rs", Language::Rust},         {"site.css", Language::Css},
      {"Main.TS", Language::JavaScript},   {"notes.md", Language::JavaScript}, {".gitignore", Language::JavaScript},
      {"Makefile", Language::JavaScript},  {"odd.", Language::JavaScript},     {"dir.rs/file", Language::JavaScript},
      {"a.b.tsx", Language::Tsx},
  };
  for (const auto& c : cases) EXPECT_EQ(code_file::get_language(c.path), c.language) << c.path;

  // The grammar shows in the identifiers: JSX elements in .jsx and .tsx, type
  // annotations in .ts, none of them in an extension without a symbol row.
  const std::string jsx = "x = <div>{a}</div>;";
  const std::string jsx_id = "root:expression_statement:assignment_expression:jsx_element:jsx_expression:identifier:a";
  // Index 2 is the `a` in the braces, after `x` and the name of the opening tag.
  EXPECT_EQ(ids("index.jsx", jsx)[2], jsx_id);
  EXPECT_EQ(ids("index.tsx", jsx)[2], jsx_id);
  for (const auto& id : ids("index.ts", jsx)) EXPECT_NE(id, jsx_id);
  EXPECT_EQ(ids("typed.ts", "let v: Foo = 1;")[1],
            "root:lexical_declaration:variable_declarator:type_annotation:type_identifier:Foo");
  // The fallback picks a grammar but gives no symbols: the same statement would have one in a .js
  // file, and here the list is empty.
  EXPECT_TRUE(ids("Main.TS", "let v = 1;").empty());
  EXPECT_TRUE(ids("notes.md", "let v = 1;").empty());
}

TEST_F(CodeFileTest, OnlyKnownVersionsBuild) {
  const auto path = dir_.write("greet.js", kGreet).string();
  // Versions are compared as exact text. "0.10" is not read as the number 0.1, and a trailing
  // space is enough to be refused.
  for (const char* version : {"0.6", "0.10", "", "0.1 ", "0.1.0", "0.5 "}) {
    EXPECT_FALSE(CodeFile::with_parser_version(path, version)) << version;
  }
  const auto same = CodeFile::with_parser_version(path, "0.1");
  ASSERT_TRUE(same);
  // Building without naming a version gives the same symbols as asking for "0.1".
  EXPECT_EQ(symbols_of(*same), symbols_of(*CodeFile::from(path)));
}

TEST_F(CodeFileTest, UnreadableOrInvalidFilesBuildNothing) {
  EXPECT_FALSE(CodeFile::from((dir_.path() / "missing.js").string()));
  EXPECT_FALSE(CodeFile::from(dir_.mkdir("folder.js").string()));
  // A FIFO would block the read forever; only regular files are read.
  const auto fifo = (dir_.path() / "pipe.js").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(CodeFile::from(fifo));
  // Three kinds of invalid UTF-8: a byte that cannot occur at all, an overlong two-byte form, and
  // an encoded surrogate half. A decoder that checks only the lengths of sequences would let the
  // last two through.
  for (const std::string& bad :
       {std::string("let a = '\xff';"), std::string("x\xc0\xaf"), std::string("\xed\xa0\x80")}) {
    EXPECT_FALSE(CodeFile::from(dir_.write("bad.js", bad).string()));
  }
  // Invalid bytes fail even where no symbol row would parse the file.
  EXPECT_FALSE(CodeFile::from(dir_.write("bad.md", "\xff").string()));
}

// An empty file is valid and builds; if it were refused, parse would throw. Looking up "root"
// fails because the root is a node in the chain and not a symbol.
TEST_F(CodeFileTest, EmptyFileHasNoSymbols) {
  const CodeFile file = parse("empty.ts", "");
  EXPECT_EQ(file.symbol_count(), 0u);
  EXPECT_FALSE(file.find_symbol_in_position(0, 0));
  EXPECT_FALSE(file.find_symbol_by_id("root"));
}

// The parser recovers from the broken function, so `a` before it and `c` after it are still found,
// and so is `b` inside. Symbols within the damage get ERROR as a part of their identifier, so a
// link made there does not last once the syntax is repaired.
TEST_F(CodeFileTest, SyntaxErrorsKeepSymbolsAroundTheDamage) {
  const auto symbols = symbols_of(parse("broken.js", "const a = 1;\nfunction f( { let b = ; }\nconst c = 2;\n"));
  std::vector<std::string> names;
  bool error_node = false;
  for (const auto& s : symbols) {
    names.push_back(s.name);
    error_node = error_node || s.id.find("ERROR") != std::string::npos;
  }
  EXPECT_EQ(names.front(), "a");
  EXPECT_EQ(names.back(), "c");
  EXPECT_NE(std::find(names.begin(), names.end(), "b"), names.end());
  EXPECT_TRUE(error_node);
}

TEST_F(CodeFileTest, IdentifiersSurviveInsertedLinesAndChangeWithRenames) {
  const std::string source = "function greet(name) {\n  return name.length;\n}\n";
  const auto before = symbols_of(parse("a.js", source));
  // The text in front adds three line breaks, hence the shift by 3 below. The statement added at
  // the end brings further symbols, which is why the moved list may be longer and only its
  // beginning is compared.
  const auto moved = symbols_of(parse("a.js", "// intro\n\n\n" + source + "\nlet other = 1;\n"));
  ASSERT_GE(moved.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(moved[i].id, before[i].id);
    EXPECT_EQ(moved[i].start_line, before[i].start_line + 3);
  }
  // All symbols of this source lie under the function declaration, whose name is part of their
  // chains, so the rename changes every identifier, including those of the unchanged words.
  const auto renamed = symbols_of(parse("a.js", "function welcome(name) {\n  return name.length;\n}\n"));
  ASSERT_EQ(renamed.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NE(renamed[i].id, before[i].id);
}

TEST_F(CodeFileTest, CssSymbolsAreSelectorPropertyAndKeyframesNames) {
  const auto symbols = symbols_of(parse("site.css",
                                        "/* c */ .card > a:hover, #app { color: red; --gap: 4px; }\n"
                                        "@keyframes fade { from { opacity: 0 } }\n"
                                        "@media (max-width: 10px) { p { margin: 0 } }\n"));
  std::vector<std::string> got;
  got.reserve(symbols.size());
  for (const auto& s : symbols) got.push_back(s.kind + " " + s.name);
  // A pseudo-class such as `hover` is listed as a class_name. Values, the media condition and the
  // steps of the keyframes are not symbols, although the properties and selectors inside those
  // blocks are.
  const std::vector<std::string> expected = {
      "class_name card",     "tag_name a",          "class_name hover",      "id_name app", "property_name color",
      "property_name --gap", "keyframes_name fade", "property_name opacity", "tag_name p",  "property_name margin",
  };
  EXPECT_EQ(got, expected);
  EXPECT_EQ(symbols[6].id, "root:keyframes_statement:keyframes_name:fade");
}

// The CSS kinds that carry their text into identifiers must not exist in the
// other grammars, or they would change identifiers already stored for them.
TEST(ParserV1Test, CssNodeStringKindsAreUnknownToOtherGrammars) {
  for (Language language : {Language::JavaScript, Language::TypeScript, Language::Tsx, Language::Rust}) {
    const TSLanguage* grammar = code_file::language_grammar(language);
    // The walk covers the grammar's whole symbol table, so a clash is found even if no sample file
    // would ever contain that node.
    for (std::uint32_t symbol = 0; symbol < ts_language_symbol_count(grammar); ++symbol) {
      const std::string_view name = ts_language_symbol_name(grammar, static_cast<TSSymbol>(symbol));
      for (std::string_view css : parser::parser_v1::symbol_kinds("css")) EXPECT_NE(name, css);
    }
  }
}

TEST(ParserV1Test, EveryGrammarLoadsIntoTheRuntime) {
  for (Language language : {Language::JavaScript, Language::TypeScript, Language::Tsx, Language::Css, Language::Rust}) {
    TSParser* parser = ts_parser_new();
    // Setting a language fails when the grammar was generated for an ABI the linked tree-sitter
    // runtime does not accept. The check does not stop the test, so the parser is freed either
    // way.
    EXPECT_TRUE(ts_parser_set_language(parser, code_file::language_grammar(language)));
    ts_parser_delete(parser);
  }
}

// Invariants over real files: each identifier resolves to the first symbol
// that has it, each range contains its start, and the symbol found at a
// symbol's start lies within it.
TEST_F(CodeFileTest, RealFilesKeepTheLookupInvariants) {
  const std::string rust =
      "use std::collections::HashMap;\n"
      "/// Counts words.\n"
      "pub struct Counter<'a> { words: HashMap<&'a str, usize>, total: usize }\n"
      "impl<'a> Counter<'a> {\n"
      "    pub fn add(&mut self, word: &'a str) -> usize {\n"
      "        let n = self.words.entry(word).or_insert(0);\n"
      "        *n += 1; self.total += 1; *n\n"
      "    }\n"
      "}\n"
      "fn main() { let mut c = Counter { words: HashMap::new(), total: 0 }; println!(\"{}\", c.add(\"x\")); }\n";
  const std::string root = QUORVEL_SOURCE_DIR;
  // One file for each of five extensions, four from installed packages and one written here, so
  // the packages must be present in the source tree for the test to run.
  const std::vector<std::string> files = {
      root + "/grammars/node_modules/tree-sitter-javascript/grammar.js",
      root + "/ui/node_modules/typescript/lib/lib.es2015.core.d.ts",
      root + "/ui/node_modules/@tiptap/react/src/Tiptap.tsx",
      root + "/ui/node_modules/@radix-ui/themes/src/components/select.css",
      dir_.write("counter.rs", rust).string(),
  };
  for (const std::string& path : files) {
    const auto file = CodeFile::from(path);
    ASSERT_TRUE(file) << path;
    EXPECT_GT(file->symbol_count(), 10u) << path;
    std::unordered_map<std::string, std::size_t> first;
    for (std::size_t i = 0; i < file->symbol_count(); ++i) {
      const auto s = file->symbol(i);
      // emplace leaves an existing entry alone, so walking in order records the lowest index for
      // each identifier. That is the index the lookup has to return for every later symbol that
      // shares it.
      first.emplace(s.id, i);
      EXPECT_EQ(file->find_symbol_by_id(s.id), first[s.id]) << path << " " << s.id;
      const auto at_start = file->find_symbol_in_position(s.start_line, s.start_col);
      ASSERT_TRUE(at_start) << path << " " << s.id;
      // The ties compare line first and column second, so a range over several lines is ordered
      // correctly. The found symbol may be a smaller one starting at the same place, which is why
      // it has to lie within and need not be equal.
      EXPECT_TRUE(std::tie(at_start->start_line, at_start->start_col) >= std::tie(s.start_line, s.start_col) &&
                  std::tie(at_start->end_line, at_start->end_col) <= std::tie(s.end_line, s.end_col))
          << path << " " << s.id;
    }
  }
}

// Inputs built to blow up identifiers or recursion: each must finish quickly
// and stay correct; none may crash.
TEST_F(CodeFileTest, LongChainsAndDeepNestingStayCorrect) {
  // Addition groups to the left, so the first `a` sits under 9999 nested binary expressions and
  // its identifier alone is about 180,000 characters. Spelling out all of them would take some 900
  // million, so only the first and last operands are asked for.
  std::string chain = "x = a";
  for (int i = 1; i < 10000; ++i) chain += " + a";
  const CodeFile sum = parse("chain.js", chain + ";");
  ASSERT_EQ(sum.symbol_count(), 10001u);
  const auto deepest = sum.symbol(1);
  EXPECT_EQ(deepest.name, "a");
  EXPECT_EQ(deepest.id.size(), std::string("root:expression_statement:assignment_expression:").size() +
                                   9999 * std::string("binary_expression:").size() +
                                   std::string("identifier:a").size());
  // The second `a` is the other operand of the innermost addition and shares this identifier, so
  // the expected index 1 also shows that the first of the two wins.
  EXPECT_EQ(sum.find_symbol_by_id(deepest.id), 1u);
  const auto last = sum.symbol(10000);
  EXPECT_EQ(sum.find_symbol_by_id(last.id), 10000u);
  EXPECT_EQ(sum.find_symbol_in_position(0, last.start_col)->id, last.id);

  // Twenty thousand brackets would exhaust the stack of a walk that recursed at each level. Only
  // `x` and the innermost `a` are symbols, the latter at column 4 + 20000.
  const int depth = 20000;
  const CodeFile nested = parse("nested.js", "x = " + std::string(depth, '[') + "a" + std::string(depth, ']') + ";");
  ASSERT_EQ(nested.symbol_count(), 2u);
  const auto inner = nested.symbol(1);
  EXPECT_EQ(inner.start_col, 4u + depth);
  EXPECT_EQ(nested.find_symbol_by_id(inner.id), 1u);

  const CodeFile rust = parse("nested.rs",
                              "fn f() { let x = " + std::string(depth, '(') + "a" + std::string(depth, ')') + "; }");
  // Only a lower bound is checked for the Rust nesting: the function and the variable in front of
  // it must be found.
  EXPECT_GE(rust.symbol_count(), 2u);
}

TEST_F(CodeFileTest, BinaryAndHugeLineInputsDoNotCrash) {
  // The fixed seed makes the bytes the same in each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string binary(1 << 16, '\0');
  for (char& c : binary) c = static_cast<char>(random());
  EXPECT_FALSE(CodeFile::from(dir_.write("blob.js", binary).string()));

  // Valid UTF-8 full of control characters and NULs still parses.
  std::string controls;
  // Every byte from 0 to 31 is valid UTF-8 on its own. The text contains NULs, so its length has
  // to come from the string and not from the first zero byte.
  for (int i = 0; i < 4096; ++i) controls += static_cast<char>(random() % 32);
  controls += "let after = 1;";
  const CodeFile odd = parse("controls.ts", controls);
  EXPECT_LE(odd.symbol_count(), controls.size());

  // A line of 3 MB: a few statements around one long string.
  const std::string text(3u << 20, 'x');
  const CodeFile wide = parse("wide.js", "var a=o.p;s='" + text + "';var b=o.q;");
  // In order: `a`, `o`, `p`, `s`, the long string, `b`, `o` and `q`. That makes the string index 4
  // and the last name index 7.
  ASSERT_EQ(wide.symbol_count(), 8u);
  EXPECT_EQ(wide.symbol(4).name.size(), text.size());
  const auto last = wide.symbol(7);
  EXPECT_EQ(last.name, "q");
  EXPECT_EQ(last.start_line, 0u);
  // The text before the string is 13 characters long, and `q` stands 10 after its end, behind the
  // closing quote and `;var b=o.`. Columns this far out, over three million, must be kept in full
  // and not cut to a narrower type.
  EXPECT_EQ(last.start_col, 13 + text.size() + 10);
  EXPECT_EQ(wide.find_symbol_in_position(0, last.end_col)->start_col, last.start_col);
}

}  // namespace
}  // namespace quorvel
