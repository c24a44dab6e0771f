// Parser version "0.3": symbols that share a chain are told apart by a
// fingerprint of their surrounding text, so an edit may break a link but never
// makes it open another symbol. Each fixture links a symbol, edits the file
// and expects the symbol again (own) or nothing (broken).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "code_file/code_file.h"
#include "identifier_fixture.h"

namespace quorvel {
namespace {

using code_file::CodeFile;

struct EditCase {
  const char* label;
  const char* file;
  const char* before;
  const char* after;
  const char* name;
  std::size_t linked;               // which use of `name` in `before` is linked
  std::optional<std::size_t> want;  // which use in `after` it opens; nothing: broken
};

constexpr const char* kTrack = "function f() {\n  track(a, 1);\n  track(a, 2);\n}\n";
constexpr const char* kExpect = "it('adds', () => {\n  expect(sum).toBe(3);\n  expect(sum).toBe(4);\n});\n";
constexpr const char* kPush = "fn f() {\n    push(x, 1);\n    push(x, 2);\n}\n";
constexpr const char* kRules = ".a { color: red; }\n.a { color: blue; }\n";
constexpr const char* kList = "const xs = [\n  make(a, 1),\n  make(a, 2),\n];\n";

const EditCase kCases[] = {
    // JavaScript
    {"js lines at the top", "t.js", kTrack, "// x\n\nlet y;\n" /* + kTrack below */, "a", 1, 1},
    {"js same-shaped line before", "t.js", kTrack,
     "function f() {\n  track(a, 1);\n  track(a, 1);\n  track(a, 2);\n}\n", "a", 1, 2},
    {"js earlier same-shaped line deleted", "t.js", kTrack, "function f() {\n  track(a, 2);\n}\n", "a", 1, 0},
    {"js own statement edited", "t.js", kTrack, "function f() {\n  track(a, 1);\n  track(a, 3);\n}\n", "a", 1,
     std::nullopt},
    {"js unrelated symbol renamed", "t.js", kTrack, "function f() {\n  trackRenamed(a, 1);\n  track(a, 2);\n}\n", "a",
     1, 1},
    {"js sibling appended after", "t.js", kTrack, "function f() {\n  track(a, 1);\n  track(a, 2);\n  track(a, 2);\n}\n",
     "a", 1, 1},
    // The same text as "appended after": of two identical copies the first
    // is answered, which here is the inserted one.
    {"js statement duplicated above", "t.js", kTrack,
     "function f() {\n  track(a, 1);\n  track(a, 2);\n  track(a, 2);\n}\n", "a", 1, 1},
    // Two uses in one statement are told apart by where they stand in it.
    {"js twins in one statement", "t.js", "function f() {\n  g(a, a);\n}\n",
     "let z;\nfunction f() {\n  g(a, a);\n  g(a, a, 1);\n}\n", "a", 1, 1},
    {"js nested body edited", "t.js", "describe('a', () => {\n  one();\n});\ndescribe('b', () => {\n  two();\n});\n",
     "describe('a', () => {\n  one();\n});\ndescribe('b', () => {\n  three();\n});\n", "describe", 1, 1},
    // TSX
    {"tsx same-shaped line before", "s.test.tsx", kExpect,
     "it('adds', () => {\n  expect(sum).toBe(3);\n  expect(sum).toBe(3);\n  expect(sum).toBe(4);\n});\n", "sum", 1, 2},
    {"tsx earlier line deleted", "s.test.tsx", kExpect, "it('adds', () => {\n  expect(sum).toBe(4);\n});\n", "sum", 1,
     0},
    {"tsx own statement edited", "s.test.tsx", kExpect,
     "it('adds', () => {\n  expect(sum).toBe(3);\n  expect(sum).toBe(5);\n});\n", "sum", 1, std::nullopt},
    // A chain that was alone when linked ends with the chain: a new,
    // different statement of the same shape makes it name two symbols, and
    // it breaks rather than opening either.
    {"tsx new different twin", "s.test.tsx", "it('adds', () => {\n  expect(sum).toBe(3);\n});\n",
     "it('adds', () => {\n  expect(sum).toBe(9);\n  expect(sum).toBe(3);\n});\n", "sum", 0, std::nullopt},
    // Alone in its chain, it survives an edit of its own statement.
    {"tsx own statement edited, chain alone", "s.test.tsx", "it('adds', () => {\n  expect(sum).toBe(3);\n});\n",
     "it('adds', () => {\n  expect(sum).toBe(7);\n});\n", "sum", 0, 0},
    // Identical statements are counted: editing the first copy breaks its
    // link instead of moving it to the second.
    {"js first of identical copies edited", "t.js", "function f() {\n  a();\n  m(x);\n  b();\n  m(x);\n}\n",
     "function f() {\n  a();\n  m(x, 1);\n  b();\n  m(x);\n}\n", "x", 0, std::nullopt},
    {"js identical copies, unrelated line before", "t.js", "function f() {\n  a();\n  m(x);\n  b();\n  m(x);\n}\n",
     "function f() {\n  z();\n  a();\n  m(x);\n  b();\n  m(x);\n}\n", "x", 1, 1},
    // Copies counted from the first: one more appended keeps the count,
    // one fewer before the linked copy would shift it, so the link breaks.
    {"js copy appended to copies", "t.js", "function f() {\n  a();\n  m(x);\n  m(x);\n  b();\n}\n",
     "function f() {\n  a();\n  m(x);\n  m(x);\n  m(x);\n  b();\n}\n", "x", 1, 1},
    {"js copy removed before", "t.js", "function f() {\n  m(x);\n  a();\n  m(x);\n  m(x);\n}\n",
     "function f() {\n  a();\n  m(x);\n  m(x);\n}\n", "x", 2, std::nullopt},
    {"js different line inserted among copies", "t.js", "function f() {\n  m(x);\n  m(x);\n}\n",
     "function f() {\n  m(x);\n  m(x, 2);\n  m(x);\n}\n", "x", 1, 2},
    // Copies in different objects are told apart by the statement that
    // holds each object.
    {"tsx same pair in another object", "o.test.tsx",
     "expect(r[1]).toMatchObject({\n  status: 'ok',\n  n: 1,\n})\nexpect(r[2]).toMatchObject({\n  status: 'ok',\n  n: "
     "1,\n})\n",
     "expect(r[1]).toMatchObject({\n  status: 'ok',\n  n: 1,\n})\nexpect(r[1]).toMatchObject({\n  status: 'ok',\n  n: "
     "1,\n})\n"
     "expect(r[2]).toMatchObject({\n  status: 'ok',\n  n: 1,\n})\n",
     "status", 1, 2},
    {"tsx exact twin after", "s.test.tsx", "it('adds', () => {\n  expect(sum).toBe(3);\n});\n",
     "it('adds', () => {\n  expect(sum).toBe(3);\n  expect(sum).toBe(3);\n});\n", "sum", 0, 0},
    // TypeScript: array elements are told apart below their statement.
    {"ts same-shaped element before", "l.ts", kList, "const xs = [\n  make(a, 1),\n  make(a, 1),\n  make(a, 2),\n];\n",
     "a", 1, 2},
    {"ts other element edited", "l.ts", kList, "const xs = [\n  make(a, 7),\n  make(a, 2),\n  make(b, 5),\n];\n", "a",
     1, 1},
    // Rust
    {"rust same-shaped line before", "p.rs", kPush, "fn f() {\n    push(x, 1);\n    push(x, 1);\n    push(x, 2);\n}\n",
     "x", 1, 2},
    {"rust earlier line deleted", "p.rs", kPush, "fn f() {\n    push(x, 2);\n}\n", "x", 1, 0},
    {"rust own statement edited", "p.rs", kPush, "fn f() {\n    push(x, 1);\n    push(x, 4);\n}\n", "x", 1,
     std::nullopt},
    {"rust function before", "p.rs", kPush, "fn g() {}\nfn f() {\n    push(x, 1);\n    push(x, 2);\n}\n", "x", 1, 1},
    // An else-if branch inserted before: the chain of the symbol shifts one
    // level deeper, and the branch now at its old depth is a different
    // statement; the link breaks rather than opening it.
    {"rust else-if branch inserted before", "i.rs",
     "fn f() {\n    if l.peek(A) {\n        a();\n    } else if l.peek(B) {\n        b();\n    }\n}\n",
     "fn f() {\n    if l.peek(A) {\n        a();\n    } else if l.peek(C) {\n        c();\n    } else if l.peek(B) {\n"
     "        b();\n    }\n}\n",
     "peek", 1, std::nullopt},
    // CSS
    {"css same-shaped rule before", "s.css", kRules, ".a { color: red; }\n.a { color: red; }\n.a { color: blue; }\n",
     "color", 1, 2},
    {"css earlier rule deleted", "s.css", kRules, ".a { color: blue; }\n", "color", 1, 0},
    {"css own declaration edited", "s.css", kRules, ".a { color: red; }\n.a { color: green; }\n", "color", 1,
     std::nullopt},
    // An id selector's "#" follows a ":" in the chain, which is no ordinal.
    {"css id selector rules", "s.css", "#nav a { color: red; }\n#nav a { color: blue; }\n",
     "#nav a { color: red; }\n#nav a { color: red; }\n#nav a { color: blue; }\n", "color", 1, 2},
};

class IdentifiersV3Test : public testing::IdentifierTest {
 protected:
  CodeFile parse(const std::string& name, const std::string& content, const char* version = "0.3") {
    return IdentifierTest::parse(name, content, version);
  }
};

TEST_F(IdentifiersV3Test, EditsKeepOrBreakButNeverMoveALink) {
  for (const EditCase& c : kCases) {
    SCOPED_TRACE(c.label);
    const CodeFile before = parse(c.file, c.before);
    const auto linked = uses(before, c.name);
    ASSERT_LT(c.linked, linked.size());
    const std::string id = before.symbol(linked[c.linked]).id;
    ASSERT_EQ(before.find_symbol_by_id(id), linked[c.linked]) << id;

    const std::string after_text = std::string(c.after) +
                                   (std::string(c.label) == "js lines at the top" ? std::string(c.before) : "");
    const CodeFile after = parse(c.file, after_text);
    const auto found = after.find_symbol_by_id(id);
    const auto batch = after.find_symbols_by_ids({id});
    EXPECT_EQ(batch[0], found) << id;
    if (!c.want) {
      EXPECT_EQ(found, std::nullopt) << id;
      continue;
    }
    const auto now = uses(after, c.name);
    ASSERT_LT(*c.want, now.size());
    EXPECT_EQ(found, std::optional<std::size_t>(now[*c.want])) << id;
  }
}

// Every symbol of every fixture, before and after, opens itself.
TEST_F(IdentifiersV3Test, EverySymbolResolvesToItself) {
  for (const EditCase& c : kCases) {
    for (const char* text : {c.before, c.after}) {
      const CodeFile file = parse(c.file, text);
      std::vector<std::string> ids;
      for (std::size_t i = 0; i < file.symbol_count(); ++i) ids.push_back(file.symbol(i).id);
      const auto batch = file.find_symbols_by_ids(ids);
      for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(file.find_symbol_by_id(ids[i]), i) << c.label << ": " << ids[i];
        EXPECT_EQ(batch[i], i) << c.label << ": " << ids[i];
      }
    }
  }
}

// A symbol has a fingerprint at every level up to its statement, yet deep
// nesting costs memory in proportion to the file (twice as deep, about twice
// the memory; one record per level of every symbol would make it four
// times), and in two identical deep statements every symbol still opens
// itself.
TEST_F(IdentifiersV3Test, DeepNestingCostsMemoryInProportionToTheFile) {
  auto nested = [](std::size_t depth) {
    std::string expression;
    for (std::size_t level = 0; level < depth; ++level) expression += "(a, ";
    expression += "b" + std::string(depth, ')');
    return "x = " + expression + ";\nx = " + expression + ";\n";
  };
  const CodeFile shallow = parse("deep.js", nested(400));
  const CodeFile deep = parse("deep.js", nested(800));
  EXPECT_LT(deep.memory_size(), 3 * shallow.memory_size());
  ASSERT_EQ(deep.symbol_count(), 2 * (800 + 2));
  for (std::size_t i = 0; i < deep.symbol_count(); ++i) EXPECT_EQ(deep.find_symbol_by_id(deep.symbol(i).id), i);
}

// Deep copies of one statement: each symbol matches its copy at every level,
// so both end with the statement's text and their ordinal among the copies;
// a third statement that differs only at its innermost leaf is told apart at
// the first level. Nesting deeper than a group's search reaches by level
// takes the same endings (in time that grows with the file, not its square).
TEST_F(IdentifiersV3Test, DeepCopiesOfAStatementEndWithTheirOrdinal) {
  constexpr std::size_t kDepth = 150;
  auto nested = [](const char* leaf) {
    std::string expression;
    for (std::size_t level = 0; level < kDepth; ++level) expression += "(a, ";
    return "x = " + expression + leaf + std::string(kDepth, ')') + ";\n";
  };
  for (const char* version : {"0.3", "0.5"}) {
    const CodeFile file = parse("copies.js", nested("b") + nested("b") + nested("c"), version);
    const auto a = uses(file, "a");
    ASSERT_EQ(a.size(), 3 * kDepth) << version;
    for (std::size_t i = 0; i < kDepth; ++i) {
      const std::string first = file.symbol(a[i]).id, second = file.symbol(a[kDepth + i]).id;
      const std::string other = file.symbol(a[2 * kDepth + i]).id;
      ASSERT_TRUE(first.ends_with(":#1/2")) << version << " " << i;
      EXPECT_EQ(second, first.substr(0, first.size() - 5) + ":#2/2") << version << " " << i;
      EXPECT_NE(first.find(":@s"), std::string::npos) << version << " " << i;
      EXPECT_NE(other.find(":a:@1-"), std::string::npos) << version << " " << i;
      EXPECT_EQ(other.find(":#"), std::string::npos) << version << " " << i;
    }
    for (std::size_t i = 0; i < file.symbol_count(); ++i) {
      EXPECT_EQ(file.find_symbol_by_id(file.symbol(i).id), i) << version;
    }
  }
}

// The identifiers docs/identifiers.md shows, spelled out: they are a file
// format and must never change.
TEST_F(IdentifiersV3Test, WorkedExamples) {
  const CodeFile track = parse("t.js", kTrack);
  const auto a = uses(track, "a");
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(track.symbol(a[1]).id,
            "root:function_declaration:f:statement_block:expression_statement:call_expression:track:arguments:"
            "identifier:a:@1-" +
                track.symbol(a[1]).id.substr(track.symbol(a[1]).id.size() - 8));
  const CodeFile same = parse("u.js", "function f() {\n  track(a);\n  track(a);\n}\n");
  const auto twins = uses(same, "a");
  ASSERT_EQ(twins.size(), 2u);
  const std::string first = same.symbol(twins[0]).id, second = same.symbol(twins[1]).id;
  // Identical statements: the offset ("track(" comes before it), the
  // statement's fingerprint, the fingerprint of the statement that holds
  // the block; then the ordinal among the copies and their count.
  const std::string chain =
      "root:function_declaration:f:statement_block:expression_statement:call_expression:track:arguments:identifier:a";
  EXPECT_EQ(first.substr(0, chain.size() + 5), chain + ":@s6-") << first;
  EXPECT_EQ(first.substr(chain.size() + 5 + 17), ":#1/2") << first;
  EXPECT_EQ(second, first.substr(0, first.size() - 5) + ":#2/2");
  // Without rivals the identifier is the chain.
  const CodeFile store = parse("store.js", "class Store {\n  load() { return this.cache; }\n}\n");
  const auto cache = uses(store, "cache");
  ASSERT_EQ(cache.size(), 1u);
  EXPECT_EQ(store.symbol(cache[0]).id,
            "root:class_declaration:Store:class_body:method_definition:load:statement_block:return_statement:"
            "member_expression:property_identifier:cache");
  // Else-if branches: each `peek` is alone in its chain (the depth differs)
  // but has rivals of its name in the statement, so it ends with the lowest
  // level that tells it from them: its call (level 2), not `l.peek` (level 1).
  const CodeFile branches = parse("i.rs",
                                  "fn f() {\n    if l.peek(A) {\n        a();\n    } else if l.peek(B) {\n"
                                  "        b();\n    }\n}\n");
  const auto peek = uses(branches, "peek");
  ASSERT_EQ(peek.size(), 2u);
  for (const std::size_t index : peek) {
    const std::string id = branches.symbol(index).id;
    EXPECT_EQ(id.substr(id.size() - 12, 4), ":@2-") << id;
  }
}

// A malformed or foreign ending resolves to nothing, not to a guess.
TEST_F(IdentifiersV3Test, UnknownEndingsResolveToNothing) {
  const CodeFile track = parse("t.js", kTrack);
  const std::string chain =
      "root:function_declaration:f:statement_block:expression_statement:call_expression:track:arguments:identifier:a";
  for (const std::string ending :
       {":@1-00000000", ":@1-ZZZZZZZZ", ":@0-00000000", ":@s0-0000000", ":#2", ":#1/2", ":@9-", ":@s0-00000000:#2",
        ":@s0-00000000:#1/2", ":@s6-00000000-00000000:#2", ":@s6-00000000-00000000:#3/2", ":@s6-00000000-00000000:#0/2",
        ":@s6-00000000-00000000:#1/1", ":@s6-00000000-00000000:#1/02", ":@s-00000000", ":@s01-00000000"}) {
    EXPECT_EQ(track.find_symbol_by_id(chain + ending), std::nullopt) << ending;
  }
  // The bare chain names two different statements: nothing.
  EXPECT_EQ(track.find_symbol_by_id(chain), std::nullopt);
}

}  // namespace
}  // namespace quorvel
