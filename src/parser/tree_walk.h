// TreeWalk: a cursor for walks over every node of a syntax tree. It stops on
// the same nodes as tree-sitter's TSTreeCursor, in the same order, and gives
// the same TSNode for each, but steps through a node's children in place,
// where tree-sitter's cursor builds a child iterator anew on every step and
// keeps descendant indices a walk never asks for. It reads the subtrees of
// the pinned runtime directly (tree_walk.cpp), so the tests compare the two
// cursors on every language's fixture.
#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <vector>

namespace quorvel::parser {

class TreeWalk {
 public:
  // A walk standing on `node` (not a null node), which it never leaves
  // upwards.
  explicit TreeWalk(TSNode node);

  // The steps of a walk are marked hot, as is the symbol walk that takes
  // them (CodeFile::parse_file): the linker lays hot code out together, so
  // their speed no longer shifts when unrelated code changes size (measured
  // at 1.4 ms of a 1 MB file's walk).
  [[gnu::hot]] bool goto_first_child();
  [[gnu::hot]] bool goto_next_sibling();
  [[gnu::hot]] bool goto_parent();
  [[gnu::hot]] TSNode current_node() const;
  // The current node's parent, without moving; a null node at the start.
  TSNode parent_node() const;
  // What ts_node_symbol and ts_node_child_count answer for the current
  // node, read without making it.
  [[gnu::hot]] TSSymbol current_symbol() const;
  [[gnu::hot]] bool current_has_children() const;

 private:
  // One level from the starting node down to the current node, hidden
  // levels included: a hidden node (a repetition, an inlined rule) is one
  // the grammar does not show, whose children stand in its parent's place.
  struct Entry {
    const void* siblings;         // its parent's child array, the node at child_index
    const TSSymbol* aliases;      // the names its parent's production gives; null for none
    std::uint32_t sibling_count;  // the parent's children
    std::uint32_t child_index;
    std::uint32_t structural_child_index;  // among the parent's children that are not extras
    std::uint32_t bytes;                   // where the node starts
    TSPoint point;
    TSSymbol alias;  // the name its parent's production gives it; 0 for none
    bool visible;
  };
  enum class Step { None, Hidden, Visible };

  // Sets at `depth` the first child from `from.child_index` on, among the
  // parent's children that `from` holds, that is visible or holds a visible
  // node; `from` gives that child's position and structural index. With
  // none, nothing changes.
  Step step_to(std::uint32_t depth, Entry from);
  // Into the children of the level at `depth - 1`.
  Step step_down(std::uint32_t depth);
  [[gnu::hot]] void descend_to_visible();
  TSNode node_at(std::uint32_t depth) const;
  // The depth of the nearest visible level above `depth`; 0 is the start.
  std::uint32_t visible_above(std::uint32_t depth) const;

  const TSTree* tree_;
  const TSLanguage* language_;
  std::vector<Entry> entries_;  // [0, size_) in use; the rest kept for reuse
  std::uint32_t size_ = 1;
};

}  // namespace quorvel::parser
