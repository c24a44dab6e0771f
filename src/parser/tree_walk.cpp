// The walk over the runtime's subtrees. A subtree's children lie in one
// array; each child's position is its predecessor's plus the predecessor's
// size and its own padding (the first child starts where its parent does),
// and a child that is not an extra takes the next name of its parent's alias
// sequence, which makes a hidden child visible.

#include "parser/tree_walk.h"

extern "C" {
#include "language.h"
#include "length.h"
#include "subtree.h"
#include "tree.h"
}

namespace quorvel::parser {
namespace {

const Subtree& subtree_at(const void* siblings, std::uint32_t index) {
  return static_cast<const Subtree*>(siblings)[index];
}

// Levels kept from the start; deeper trees grow the list. Few, since many
// walks only look over one node's children (a rule's search of them, the
// end-of-file check) and each would otherwise clear a longer list.
constexpr std::size_t kInitialDepth = 4;

}  // namespace

// The starting node stands alone: an array of one, with no aliases.
TreeWalk::TreeWalk(TSNode node) : tree_(node.tree), language_(ts_tree_language(node.tree)), entries_(kInitialDepth) {
  const bool extra = ts_subtree_extra(subtree_at(node.id, 0));
  entries_[0] = {node.id,
                 nullptr,
                 1,
                 0,
                 0,
                 ts_node_start_byte(node),
                 ts_node_start_point(node),
                 extra ? TSSymbol{0} : static_cast<TSSymbol>(node.context[3]),
                 true};
}

[[gnu::always_inline]] inline TreeWalk::Step TreeWalk::step_to(std::uint32_t depth, Entry from) {
  Length position = {from.bytes, from.point};
  for (std::uint32_t index = from.child_index; index < from.sibling_count; ++index) {
    const Subtree child = subtree_at(from.siblings, index);
    if (index > 0) position = length_add(position, ts_subtree_padding(child));
    const bool extra = ts_subtree_extra(child);
    const TSSymbol alias = !extra && from.aliases != nullptr ? from.aliases[from.structural_child_index] : 0;
    const bool visible = ts_subtree_visible(child) || alias != 0;
    if (visible || ts_subtree_visible_child_count(child) > 0) {
      if (entries_.size() <= depth) entries_.resize(2 * entries_.size());
      from.child_index = index;
      from.bytes = position.bytes;
      from.point = position.extent;
      from.alias = alias;
      from.visible = visible;
      entries_[depth] = from;
      size_ = depth + 1;
      // The next sibling's subtree is what the walk most likely reads next,
      // and on a large file it is seldom still in the cache.
      if (index + 1 < from.sibling_count) {
        const Subtree next = subtree_at(from.siblings, index + 1);
        if (!next.data.is_inline) __builtin_prefetch(next.ptr);
      }
      return visible ? Step::Visible : Step::Hidden;
    }
    if (!extra) ++from.structural_child_index;
    position = length_add(position, ts_subtree_size(child));
  }
  return Step::None;
}

[[gnu::always_inline]] inline TreeWalk::Step TreeWalk::step_down(std::uint32_t depth) {
  const Entry& parent_entry = entries_[depth - 1];
  const Subtree parent = subtree_at(parent_entry.siblings, parent_entry.child_index);
  if (ts_subtree_child_count(parent) == 0) return Step::None;
  return step_to(depth, {ts_subtree_children(parent), ts_language_alias_sequence(language_, parent.ptr->production_id),
                         parent.ptr->child_count, 0, 0, parent_entry.bytes, parent_entry.point, 0, false});
}

// From a hidden level on top down to its first visible node: a hidden node
// is entered only when it holds one.
void TreeWalk::descend_to_visible() {
  while (step_down(size_) == Step::Hidden) {
  }
}

bool TreeWalk::goto_first_child() {
  switch (step_down(size_)) {
    case Step::None: return false;
    case Step::Hidden: descend_to_visible(); return true;
    case Step::Visible: return true;
  }
  return false;
}

bool TreeWalk::goto_next_sibling() {
  for (std::uint32_t depth = size_ - 1; depth > 0; --depth) {
    Entry next = entries_[depth];
    const Subtree& current = subtree_at(next.siblings, next.child_index);
    const Length end = length_add({next.bytes, next.point}, ts_subtree_size(current));
    if (!ts_subtree_extra(current)) ++next.structural_child_index;
    ++next.child_index;
    next.bytes = end.bytes;
    next.point = end.extent;
    switch (step_to(depth, next)) {
      case Step::None: break;
      case Step::Hidden: descend_to_visible(); return true;
      case Step::Visible: return true;
    }
    // A visible parent ends the search: its children are all passed.
    if (depth == 1 || entries_[depth - 1].visible) return false;
  }
  return false;
}

std::uint32_t TreeWalk::visible_above(std::uint32_t depth) const {
  while (depth > 1 && !entries_[depth - 1].visible) --depth;
  return depth - 1;
}

bool TreeWalk::goto_parent() {
  if (size_ == 1) return false;
  size_ = visible_above(size_ - 1) + 1;
  return true;
}

// As ts_node_new makes a node, here without a call into the runtime.
TSNode TreeWalk::node_at(std::uint32_t depth) const {
  const Entry& entry = entries_[depth];
  return {{entry.bytes, entry.point.row, entry.point.column, entry.alias},
          &subtree_at(entry.siblings, entry.child_index),
          tree_};
}

TSNode TreeWalk::current_node() const { return node_at(size_ - 1); }

TSSymbol TreeWalk::current_symbol() const {
  const Entry& entry = entries_[size_ - 1];
  const TSSymbol symbol = entry.alias != 0 ? entry.alias
                                           : ts_subtree_symbol(subtree_at(entry.siblings, entry.child_index));
  // As ts_language_public_symbol maps it: ERROR is its own.
  return symbol == ts_builtin_sym_error ? symbol : language_->public_symbol_map[symbol];
}

bool TreeWalk::current_has_children() const {
  const Entry& entry = entries_[size_ - 1];
  return ts_subtree_visible_child_count(subtree_at(entry.siblings, entry.child_index)) > 0;
}

TSNode TreeWalk::parent_node() const {
  if (size_ == 1) return {{0, 0, 0, 0}, nullptr, nullptr};
  return node_at(visible_above(size_ - 1));
}

}  // namespace quorvel::parser
