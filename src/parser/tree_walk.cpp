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

const Subtree& subtree_of(const void* place) { return *static_cast<const Subtree*>(place); }

// Levels kept from the start; deeper trees grow the list.
constexpr std::size_t kInitialDepth = 32;

}  // namespace

TreeWalk::TreeWalk(TSNode node) : tree_(node.tree), language_(ts_tree_language(node.tree)), entries_(kInitialDepth) {
  const Subtree& start = subtree_of(node.id);
  entries_[0] = {node.id,
                 ts_node_start_byte(node),
                 ts_node_start_point(node),
                 0,
                 0,
                 ts_subtree_extra(start) ? TSSymbol{0} : static_cast<TSSymbol>(node.context[3]),
                 true};
}

// Looks through the children of the level above `depth` from `index` on (the
// child at `index` starting at `bytes` and `point`, `structural` of the
// children before it not extras) for the first that is visible or holds a
// visible node, and sets it at `depth`; with none, changes nothing.
TreeWalk::Step TreeWalk::step_into(std::uint32_t depth, std::uint32_t index, std::uint32_t bytes, TSPoint point,
                                   std::uint32_t structural) {
  const Subtree parent = subtree_of(entries_[depth - 1].subtree);
  const Subtree* children = ts_subtree_children(parent);
  const std::uint32_t count = parent.ptr->child_count;
  const TSSymbol* aliases = ts_language_alias_sequence(language_, parent.ptr->production_id);
  Length position = {bytes, point};
  for (; index < count; ++index) {
    const Subtree child = children[index];
    if (index > 0) position = length_add(position, ts_subtree_padding(child));
    const bool extra = ts_subtree_extra(child);
    const TSSymbol alias = !extra && aliases != nullptr ? aliases[structural] : 0;
    const bool visible = ts_subtree_visible(child) || alias != 0;
    if (visible || ts_subtree_visible_child_count(child) > 0) {
      if (entries_.size() <= depth) entries_.resize(2 * entries_.size());
      entries_[depth] = {&children[index], position.bytes, position.extent, index, structural, alias, visible};
      size_ = depth + 1;
      return visible ? Step::Visible : Step::Hidden;
    }
    if (!extra) ++structural;
    position = length_add(position, ts_subtree_size(child));
  }
  return Step::None;
}

// From a hidden level on top down to its first visible node: a hidden node
// is entered only when it holds one.
void TreeWalk::descend_to_visible() {
  for (;;) {
    const Entry& top = entries_[size_ - 1];
    if (step_into(size_, 0, top.bytes, top.point, 0) != Step::Hidden) return;
  }
}

bool TreeWalk::goto_first_child() {
  const Entry& top = entries_[size_ - 1];
  if (ts_subtree_child_count(subtree_of(top.subtree)) == 0) return false;
  switch (step_into(size_, 0, top.bytes, top.point, 0)) {
    case Step::None: return false;
    case Step::Hidden: descend_to_visible(); return true;
    case Step::Visible: return true;
  }
  return false;
}

bool TreeWalk::goto_next_sibling() {
  for (std::uint32_t depth = size_ - 1; depth > 0; --depth) {
    const Entry& entry = entries_[depth];
    const Subtree& current = subtree_of(entry.subtree);
    const Length end = length_add({entry.bytes, entry.point}, ts_subtree_size(current));
    const std::uint32_t structural = entry.structural_child_index + (ts_subtree_extra(current) ? 0 : 1);
    switch (step_into(depth, entry.child_index + 1, end.bytes, end.extent, structural)) {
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

TSNode TreeWalk::node_at(std::uint32_t depth) const {
  const Entry& entry = entries_[depth];
  return ts_node_new(tree_, static_cast<const Subtree*>(entry.subtree), {entry.bytes, entry.point}, entry.alias);
}

TSNode TreeWalk::current_node() const { return node_at(size_ - 1); }

TSSymbol TreeWalk::current_symbol() const {
  const Entry& entry = entries_[size_ - 1];
  const TSSymbol symbol = entry.alias != 0 ? entry.alias : ts_subtree_symbol(subtree_of(entry.subtree));
  return ts_language_public_symbol(language_, symbol);
}

bool TreeWalk::current_has_children() const {
  return ts_subtree_visible_child_count(subtree_of(entries_[size_ - 1].subtree)) > 0;
}

TSNode TreeWalk::parent_node() const {
  if (size_ == 1) return ts_node_new(nullptr, nullptr, length_zero(), 0);
  return node_at(visible_above(size_ - 1));
}

}  // namespace quorvel::parser
