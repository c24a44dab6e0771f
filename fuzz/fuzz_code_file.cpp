// Fuzzes parsing and symbol extraction: the first byte picks the file's
// extension, the rest is its content. Under every parser version, every
// symbol must resolve by its identifier to the first symbol with that
// identifier, and the symbol found at a symbol's start must lie within it.
// The symbol walk's cursor must take the moves tree-sitter's own cursor
// takes and stand on the same nodes.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "code_file/code_file.h"
#include "parser/languages.h"
#include "parser/tree_walk.h"

namespace {

struct Point {
  std::uint64_t row;
  std::uint64_t column;
  auto operator<=>(const Point&) const = default;
};

void check(const std::string& path, const char* version) {
  const auto file = quorvel::code_file::CodeFile::with_parser_version(path, version);
  if (!file) return;
  for (std::size_t i = 0; i < file->symbol_count(); ++i) {
    const auto symbol = file->symbol(i);
    const auto first = file->find_symbol_by_id(symbol.id);
    if (!first || *first > i || file->symbol(*first).id != symbol.id) __builtin_trap();
    // The symbol found at a symbol's start lies within it, unless an earlier
    // symbol ends exactly there: a shared end point goes to the earlier one.
    const auto at_start = file->find_symbol_in_position(symbol.start_line, symbol.start_col);
    if (!at_start) __builtin_trap();
    const Point start{symbol.start_line, symbol.start_col};
    const Point found_start{at_start->start_line, at_start->start_col};
    const Point found_end{at_start->end_line, at_start->end_col};
    const bool within = start <= found_start && found_end <= Point{symbol.end_line, symbol.end_col};
    const bool ends_here = found_start < start && found_end == start;
    if (!within && !ends_here) __builtin_trap();
  }
}

bool same_node(TSNode a, TSNode b) {
  return a.id == b.id && a.tree == b.tree && std::equal(std::begin(a.context), std::end(a.context), b.context);
}

void check_walk(std::string_view text, const TSLanguage* grammar) {
  TSParser* parser = ts_parser_new();
  TSTree* tree = ts_parser_set_language(parser, grammar)
                     ? ts_parser_parse_string(parser, nullptr, text.data(), static_cast<std::uint32_t>(text.size()))
                     : nullptr;
  ts_parser_delete(parser);
  if (tree == nullptr) return;
  TSTreeCursor cursor = ts_tree_cursor_new(ts_tree_root_node(tree));
  quorvel::parser::TreeWalk walk(ts_tree_root_node(tree));
  auto agree = [&](bool went, bool walked) {
    if (went != walked) __builtin_trap();
    const TSNode node = ts_tree_cursor_current_node(&cursor);
    if (!same_node(node, walk.current_node()) || ts_node_symbol(node) != walk.current_symbol() ||
        (ts_node_child_count(node) > 0) != walk.current_has_children()) {
      __builtin_trap();
    }
    TSTreeCursor up = ts_tree_cursor_copy(&cursor);
    const TSNode parent = ts_tree_cursor_goto_parent(&up) ? ts_tree_cursor_current_node(&up) : TSNode{};
    ts_tree_cursor_delete(&up);
    if (!same_node(parent, walk.parent_node())) __builtin_trap();
    return went;
  };
  for (bool walking = true; walking;) {
    if (agree(ts_tree_cursor_goto_first_child(&cursor), walk.goto_first_child())) continue;
    while (!agree(ts_tree_cursor_goto_next_sibling(&cursor), walk.goto_next_sibling())) {
      if (!agree(ts_tree_cursor_goto_parent(&cursor), walk.goto_parent())) {
        walking = false;
        break;
      }
    }
  }
  ts_tree_cursor_delete(&cursor);
  ts_tree_delete(tree);
}

// Every extension of every language, in table order.
const std::vector<std::string_view>& all_extensions() {
  static const std::vector<std::string_view> extensions = [] {
    std::vector<std::string_view> out;
    for (const auto& language : quorvel::parser::languages()) {
      out.insert(out.end(), language.extensions.begin(), language.extensions.end());
    }
    return out;
  }();
  return extensions;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& extensions = all_extensions();
  if (size == 0) return 0;
  const std::string path = "/tmp/quorvel-fuzz-" + std::to_string(::getpid()) + "." +
                           std::string(extensions[data[0] % extensions.size()]);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  for (const char* version : {"0.1", "0.2", "0.3", "0.4", "0.5"}) check(path, version);
  check_walk(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1),
             quorvel::code_file::language_grammar(quorvel::code_file::get_language(path)));
  return 0;
}
