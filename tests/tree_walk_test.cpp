// The tree walk against tree-sitter's own cursor: on every language's
// fixture, whole and cut off halfway with brackets left open (so that error
// and missing nodes show), from the root and from each of the root's
// children, the two take the same moves, stop on the same nodes in the same
// order, see the same parents and read the same kinds and child counts.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code_file/code_file.h"
#include "parser/tree_walk.h"
#include "test_support.h"

namespace quorvel::testing {
namespace {

using parser::TreeWalk;

// Everything a TSNode is: the subtree it stands for, its position and alias.
struct Seen {
  const void* id = nullptr;
  std::array<std::uint32_t, 4> context{};
  bool operator==(const Seen&) const = default;
};
Seen seen(TSNode node) { return {node.id, {node.context[0], node.context[1], node.context[2], node.context[3]}}; }

// One step of a walk: the move tried (f: first child, n: next sibling, p:
// parent), whether it went, and where the walk then stands.
struct Step {
  char move;
  bool went;
  Seen node, parent;
  TSSymbol symbol;
  bool has_children;
  bool operator==(const Step&) const = default;
};

// Walks every node below where `moves` starts, trying each move as a symbol
// walk does and recording each.
template <typename Moves>
std::vector<Step> trace(Moves& moves) {
  std::vector<Step> steps;
  auto record = [&](char move, bool went) {
    steps.push_back({move, went, seen(moves.current()), seen(moves.parent()), moves.symbol(), moves.has_children()});
    return went;
  };
  for (;;) {
    if (record('f', moves.first_child())) continue;
    for (;;) {
      if (record('n', moves.next_sibling())) break;
      if (!record('p', moves.to_parent())) return steps;
    }
  }
}

struct WithCursor {
  explicit WithCursor(TSNode node) : cursor(ts_tree_cursor_new(node)) {}
  ~WithCursor() { ts_tree_cursor_delete(&cursor); }
  WithCursor(const WithCursor&) = delete;
  WithCursor& operator=(const WithCursor&) = delete;
  bool first_child() { return ts_tree_cursor_goto_first_child(&cursor); }
  bool next_sibling() { return ts_tree_cursor_goto_next_sibling(&cursor); }
  bool to_parent() { return ts_tree_cursor_goto_parent(&cursor); }
  TSNode current() const { return ts_tree_cursor_current_node(&cursor); }
  TSSymbol symbol() const { return ts_node_symbol(current()); }
  bool has_children() const { return ts_node_child_count(current()) > 0; }
  TSNode parent() const {
    TSTreeCursor up = ts_tree_cursor_copy(&cursor);
    const TSNode node = ts_tree_cursor_goto_parent(&up) ? ts_tree_cursor_current_node(&up) : TSNode{};
    ts_tree_cursor_delete(&up);
    return node;
  }
  TSTreeCursor cursor;
};

struct WithWalk {
  explicit WithWalk(TSNode node) : walk(node) {}
  bool first_child() { return walk.goto_first_child(); }
  bool next_sibling() { return walk.goto_next_sibling(); }
  bool to_parent() { return walk.goto_parent(); }
  TSNode current() const { return walk.current_node(); }
  TSSymbol symbol() const { return walk.current_symbol(); }
  bool has_children() const { return walk.current_has_children(); }
  TSNode parent() const { return walk.parent_node(); }
  TreeWalk walk;
};

TEST(TreeWalkTest, StopsWhereTreeSittersCursorStops) {
  struct TreeDeleter {
    void operator()(TSTree* tree) const { ts_tree_delete(tree); }
  };
  struct ParserDeleter {
    void operator()(TSParser* parser) const { ts_parser_delete(parser); }
  };
  struct Input {
    std::string file, text;
    bool broken;
  };
  std::vector<Input> inputs;
  for (const std::string file : {"cart.js", "queue.ts", "panel.tsx", "theme.css", "stack.rs", "inventory.py",
                                 "router.go", "Ledger.java", "ring.c", "matrix.cpp", "shelf.rb", "Basket.php"}) {
    const std::string whole = read_text(std::string(QUORVEL_SOURCE_DIR) + "/tests/fixtures/languages/" + file);
    ASSERT_FALSE(whole.empty()) << file;
    inputs.push_back({file, whole, false});
    inputs.push_back({file, whole.substr(0, whole.size() / 2) + "\n({[\n", true});
  }
  // Comments are extras: they take no name of their parent's aliases, so
  // the aliased property names after them keep theirs.
  inputs.push_back({"extras.ts", "a./* c */b;\nobj /* c */ . /* c */ run(/* c */ x).y;\n", false});

  const std::unique_ptr<TSParser, ParserDeleter> parser(ts_parser_new());
  for (const Input& input : inputs) {
    const std::string label = input.file + " of " + std::to_string(input.text.size()) + " bytes";
    ASSERT_TRUE(ts_parser_set_language(parser.get(), code_file::language_grammar(code_file::get_language(input.file))));
    const std::unique_ptr<TSTree, TreeDeleter> tree(ts_parser_parse_string(
        parser.get(), nullptr, input.text.data(), static_cast<std::uint32_t>(input.text.size())));
    const TSNode root = ts_tree_root_node(tree.get());
    EXPECT_EQ(ts_node_has_error(root), input.broken) << label;
    std::vector<TSNode> starts = {root};
    for (std::uint32_t i = 0; i < ts_node_child_count(root); ++i) starts.push_back(ts_node_child(root, i));
    for (const TSNode start : starts) {
      WithCursor cursor(start);
      WithWalk walk(start);
      const std::vector<Step> expected = trace(cursor);
      const std::vector<Step> steps = trace(walk);
      ASSERT_EQ(steps.size(), expected.size()) << label;
      for (std::size_t i = 0; i < steps.size(); ++i) {
        ASSERT_EQ(steps[i], expected[i]) << label << ", step " << i << " (" << steps[i].move << ")";
      }
    }
  }
}

}  // namespace
}  // namespace quorvel::testing
