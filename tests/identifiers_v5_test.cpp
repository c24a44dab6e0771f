// Parser version "0.5": a link made where the syntax was sound never opens a
// symbol that stands in broken syntax, where the parser's recovery may have
// moved another symbol into its chain; a link made in broken syntax ends with
// `:!`, carries an ending and resolves as under "0.4".

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "code_file/code_file.h"
#include "identifier_fixture.h"

namespace quorvel {
namespace {

using code_file::CodeFile;

// A constructor with two identical statements, one inside an if block.
constexpr const char* kTwoIdenticalStatements =
    "class S {\n"
    "  S(Object cd, int length) {\n"
    "    if (cd instanceof A ad) {\n"
    "      if (ad.ok(length)) {\n"
    "        return;\n"
    "      }\n"
    "      int en = scale(length, cd.max());\n"
    "      return;\n"
    "    }\n"
    "    int en = scale(length, cd.max());\n"
    "  }\n"
    "}\n";

struct SyntaxBreakCase {
  const char* label;
  const char* file;
  const char* before;
  const char* after;
  const char* name;
  std::size_t linked;    // which use of `name` in `before` is linked
  std::size_t under_v4;  // which use in `after` the "0.4" link opens, as it always has
};

const SyntaxBreakCase kSyntaxBreakCases[] = {
    // The nested if's opening line pasted above the first copy: the block it
    // opens takes the rest of the outer block, whose closing brace then ends
    // the if, and the second copy moves into the first one's place.
    {"java opening line pasted", "S.java", kTwoIdenticalStatements,
     "class S {\n  S(Object cd, int length) {\n    if (cd instanceof A ad) {\n      if (ad.ok(length)) {\n"
     "        return;\n      }\n      if (ad.ok(length)) {\n      int en = scale(length, cd.max());\n      return;\n"
     "    }\n    int en = scale(length, cd.max());\n  }\n}\n",
     "length", 2, 4},
    // The outer if's header deleted: its closing brace ends the constructor,
    // the class ends early, and the first copy stands where the second stood.
    {"java block header deleted", "S.java", kTwoIdenticalStatements,
     "class S {\n  S(Object cd, int length) {\n      if (ad.ok(length)) {\n        return;\n      }\n"
     "      int en = scale(length, cd.max());\n      return;\n    }\n    int en = scale(length, cd.max());\n  }\n}\n",
     "length", 3, 2},
};

class IdentifiersV5Test : public testing::IdentifierTest {};

TEST_F(IdentifiersV5Test, AnEditThatBreaksTheSyntaxBreaksTheLinkInsteadOfMovingIt) {
  for (const SyntaxBreakCase& c : kSyntaxBreakCases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(expect_link_after_edit(c.file, c.before, c.after, c.name, c.linked, "0.4", c.under_v4).empty());
    const std::string id = expect_link_after_edit(c.file, c.before, c.after, c.name, c.linked, "0.5", std::nullopt);
    EXPECT_FALSE(id.ends_with(":!")) << id;
  }
}

// Where the syntax is broken when a link is made, its identifier is marked
// and carries an ending even without rivals; it resolves there, and after
// lines are inserted above. A statement followed by a broken one is broken
// too (a statement ended early leaves its rest after it), and when the file
// ends in an error every statement is. The rivals of a symbol in broken
// syntax are marked with it (the first `f(a)` here is sound).
TEST_F(IdentifiersV5Test, LinksMadeInBrokenSyntaxAreMarkedAndResolve) {
  const struct {
    const char* label;
    const char* text;
    const char* name;
    bool marked;
  } cases[] = {
      {"its own statement broken", "function ok(a) { return a; }\nfunction bad(b) { return b +; }\n", "b", true},
      {"the statement after it broken", "function ok(a) { return a; }\nfunction bad(b) { return b +; }\n", "a", true},
      {"sound syntax", "function bad(b) { return b +; }\nfunction ok(a) { return a; }\n", "a", false},
      {"the file ends in an error", "function ok(a) { return a; }\nfunction fine(c) { return c; }\n}\n", "a", true},
      {"a rival in broken syntax", "function one() {\n  f(a);\n  f(a);\n  g(;\n}\n", "a", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const CodeFile file = parse("m.js", c.text, "0.5");
    const auto named = uses(file, c.name);
    ASSERT_FALSE(named.empty());
    const std::string id = file.symbol(named[0]).id;
    EXPECT_EQ(id.ends_with(":!"), c.marked) << id;
    if (c.marked) {
      EXPECT_NE(id.find(":@"), std::string::npos) << id;
    }
    EXPECT_EQ(file.find_symbol_by_id(id), named[0]) << id;
    EXPECT_EQ(file.find_symbols_by_ids({id})[0], named[0]) << id;
    const CodeFile moved = parse("m.js", std::string("// a\n// b\n\n") + c.text, "0.5");
    EXPECT_EQ(moved.find_symbol_by_id(id), uses(moved, c.name)[0]) << id;
    // Under "0.4" the same text carries neither mark nor guard.
    const CodeFile older = parse("m.js", c.text, "0.4");
    EXPECT_FALSE(older.symbol(uses(older, c.name)[0]).id.ends_with(":!"));
  }
}

// A name that itself ends like the mark (a string `:!`) is read as a chain
// first: in sound syntax its identifier ends with `:!` unmarked and resolves;
// in broken syntax it is marked after its ending and resolves too.
TEST_F(IdentifiersV5Test, ANameEndingLikeTheMarkIsReadAsAChainFirst) {
  const struct {
    const char* label;
    const char* text;
    bool ending;  // whether the identifier carries an ending before the mark
  } cases[] = {
      {"sound syntax", "f(':!');\n", false},
      {"broken syntax", "f(':!', +);\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const CodeFile file = parse("m.js", c.text, "0.5");
    const auto named = uses(file, ":!");
    ASSERT_EQ(named.size(), 1u);
    const std::string id = file.symbol(named[0]).id;
    EXPECT_TRUE(id.ends_with(":!")) << id;
    EXPECT_EQ(id.find(":@") != std::string::npos, c.ending) << id;
    EXPECT_EQ(file.find_symbol_by_id(id), named[0]) << id;
    EXPECT_EQ(file.find_symbols_by_ids({id})[0], named[0]) << id;
    const CodeFile moved = parse("m.js", std::string("// a\n\n") + c.text, "0.5");
    EXPECT_EQ(moved.find_symbol_by_id(id), uses(moved, ":!")[0]) << id;
  }
}

// A link made in sound syntax is not answered once its own statement is
// broken, though its chain still names one symbol: the break may have moved
// that symbol in. "0.4" answers it.
TEST_F(IdentifiersV5Test, ASoundLinkIsNotAnsweredInBrokenSyntax) {
  const char* sound = "function ok(a) { return a; }\nfunction later(c) { return c; }\n";
  const char* broken = "function ok(a) { return a; }\nfunction later(c) { return c +; }\n";
  for (const char* version : {"0.4", "0.5"}) {
    SCOPED_TRACE(version);
    const CodeFile before = parse("m.js", sound, version);
    const std::string id = before.symbol(uses(before, "c")[0]).id;
    const CodeFile after = parse("m.js", broken, version);
    const auto found = after.find_symbol_by_id(id);
    if (std::string(version) == "0.5") {
      EXPECT_EQ(found, std::nullopt) << id;
    } else {
      EXPECT_EQ(found, uses(after, "c")[0]) << id;
    }
  }
}

}  // namespace
}  // namespace quorvel
