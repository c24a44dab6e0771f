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
    expect_link_after_edit(c.file, c.before, c.after, c.name, c.linked, "0.3", c.under_v3);
    expect_link_after_edit(c.file, c.before, c.after, c.name, c.linked, "0.4", c.under_v4);
  }
}

}  // namespace
}  // namespace quorvel
