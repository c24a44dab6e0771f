// NodeString: one syntax node's segment of a symbol identifier, held by
// reference into the file's bytes so that identifiers cost no copies while a
// file is walked. Shared by the rules of every parser version.
#pragma once

#include <tree_sitter/api.h>

#include <cstdint>

namespace quorvel::parser {

// The name of the grammar symbol `kind`, then, when `has_text`, ":" and the
// file's bytes [text_start, text_end); with `squeezed`, those bytes with every
// blank (space, tab, line break) left out.
struct NodeString {
  TSSymbol kind;
  bool has_text;
  std::uint32_t text_start;
  std::uint32_t text_end;
  bool squeezed = false;
};

}  // namespace quorvel::parser
