// Parser version "0.4": in the languages added with "0.3", symbols of the same
// shape from their statement down are rivals anywhere in one statement of the
// root. An edit that breaks the syntax (a block's header deleted) can move a
// symbol out of a nested block into the place of another; "0.3" then opens
// the one that moved in, "0.4" opens nothing. In the first five languages
// "0.4" is "0.3".

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "code_file/code_file.h"
#include "identifier_fixture.h"

namespace quorvel {
namespace {

using code_file::CodeFile;

struct BrokenSyntaxCase {
  const char* label;
  const char* file;
  const char* before;
  const char* after;
  const char* name;
  std::size_t linked;                   // which use of `name` in `before` is linked
  std::optional<std::size_t> under_v3;  // which use in `after` the "0.3" link opens, as it always has
  std::optional<std::size_t> under_v4;  // which use in `after` the "0.4" link opens; nothing: broken
};

const BrokenSyntaxCase kBrokenSyntaxCases[] = {
    // The if's header deleted: its stray brace ends the function early, and
    // `end = MAX;` stands in the function's body where `self->end = end;`
    // stood, with the same chain.
    {"c block header deleted", "q.c",
     "void set(T *self, int end) {\n  if (end == 0) {\n    end = MAX;\n  }\n  self->end = end;\n}\n",
     "void set(T *self, int end) {\n    end = MAX;\n  }\n  self->end = end;\n}\n", "end", 4, 1, std::nullopt},
    // A block's opening line deleted: its `end` closes the method, and the
    // call inside the block moves up into the method's body.
    {"ruby block opening deleted", "p.rb",
     "def parse\n  @s.each_line do |line|\n    @s.drop(line)\n  end\n  @s.drop(1)\nend\n",
     "def parse\n    @s.drop(line)\n  end\n  @s.drop(1)\nend\n", "@s", 2, 0, std::nullopt},
};

class IdentifiersV4Test : public testing::IdentifierTest {};

TEST_F(IdentifiersV4Test, AnEditThatBreaksTheSyntaxBreaksTheLinkInsteadOfMovingIt) {
  for (const BrokenSyntaxCase& c : kBrokenSyntaxCases) {
    SCOPED_TRACE(c.label);
    for (const char* version : {"0.3", "0.4"}) {
      SCOPED_TRACE(version);
      const CodeFile before = parse(c.file, c.before, version);
      const auto linked = uses(before, c.name);
      ASSERT_LT(c.linked, linked.size());
      const std::string id = before.symbol(linked[c.linked]).id;
      ASSERT_EQ(before.find_symbol_by_id(id), linked[c.linked]) << id;
      const CodeFile after = parse(c.file, c.after, version);
      const auto want = std::string(version) == "0.3" ? c.under_v3 : c.under_v4;
      const auto found = after.find_symbol_by_id(id);
      EXPECT_EQ(after.find_symbols_by_ids({id})[0], found) << id;
      if (!want) {
        EXPECT_EQ(found, std::nullopt) << id;
        continue;
      }
      const auto now = uses(after, c.name);
      ASSERT_LT(*want, now.size());
      EXPECT_EQ(found, std::optional<std::size_t>(now[*want])) << id;
    }
  }
}

}  // namespace
}  // namespace quorvel
