// Reading, parsing and the symbol walk of a CodeFile, and the queries over
// its symbols and identifier tree.

#include "code_file/code_file.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>

#include "parser/parser_v1.h"
#include "parser/parser_v2.h"

#include "util/files.h"
#include "util/path.h"
#include "util/utf8.h"

extern "C" {
const TSLanguage* tree_sitter_javascript();
const TSLanguage* tree_sitter_typescript();
const TSLanguage* tree_sitter_tsx();
const TSLanguage* tree_sitter_css();
const TSLanguage* tree_sitter_rust();
}

namespace quorvel::code_file {
namespace {

using parser::NodeString;
using parser::parser_v1::ParserV1;
using parser::parser_v2::ParserV2;

struct LanguageRow {
  std::string_view extension;
  Language language;
};

constexpr LanguageRow kLanguageTable[] = {
    {"js", Language::JavaScript}, {"jsx", Language::JavaScript}, {"ts", Language::TypeScript},
    {"tsx", Language::Tsx},       {"css", Language::Css},        {"rs", Language::Rust},
};

struct GrammarRow {
  Language language;
  const TSLanguage* (*grammar)();
};

constexpr GrammarRow kGrammarTable[] = {
    {Language::JavaScript, tree_sitter_javascript},
    {Language::TypeScript, tree_sitter_typescript},
    {Language::Tsx, tree_sitter_tsx},
    {Language::Css, tree_sitter_css},
    {Language::Rust, tree_sitter_rust},
};

struct ParserDeleter {
  void operator()(TSParser* parser) const { ts_parser_delete(parser); }
};
struct TreeDeleter {
  void operator()(TSTree* tree) const { ts_tree_delete(tree); }
};

// A tree cursor deleted when it goes out of scope.
struct Cursor {
  explicit Cursor(TSNode node) : cursor(ts_tree_cursor_new(node)) {}
  ~Cursor() { ts_tree_cursor_delete(&cursor); }
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
  TSTreeCursor cursor;
};
using TreePtr = std::unique_ptr<TSTree, TreeDeleter>;

// Parses the whole text in one pass; syntax errors become error nodes.
TreePtr get_ast_tree(std::string_view content, const TSLanguage* grammar) {
  std::unique_ptr<TSParser, ParserDeleter> parser(ts_parser_new());
  if (!parser || !ts_parser_set_language(parser.get(), grammar)) return nullptr;
  return TreePtr(
      ts_parser_parse_string(parser.get(), nullptr, content.data(), static_cast<std::uint32_t>(content.size())));
}

bool point_before_or_at(TSPoint point, std::uint64_t row, std::uint64_t column) {
  return point.row < row || (point.row == row && point.column <= column);
}

bool point_at_or_after(TSPoint point, std::uint64_t row, std::uint64_t column) {
  return point.row > row || (point.row == row && point.column >= column);
}

bool point_less_equal(TSPoint a, TSPoint b) { return a.row < b.row || (a.row == b.row && a.column <= b.column); }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Per rules: whether identifiers end with an ordinal where they would repeat.
template <typename Rules>
constexpr bool kNumbersSymbols = std::is_same_v<Rules, ParserV2>;

}  // namespace

Language get_language(std::string_view path) {
  if (const auto extension = util::file_extension(path)) {
    for (const LanguageRow& row : kLanguageTable) {
      if (row.extension == *extension) return row.language;
    }
  }
  return Language::JavaScript;
}

bool has_symbols(std::string_view path) {
  const auto extension = util::file_extension(path);
  if (!extension) return false;
  for (const LanguageRow& row : kLanguageTable) {
    if (row.extension == *extension) return true;
  }
  return false;
}

const TSLanguage* language_grammar(Language language) {
  for (const GrammarRow& row : kGrammarTable) {
    if (row.language == language) return row.grammar();
  }
  return tree_sitter_javascript();
}

errors::Result<CodeFile> CodeFile::from(const std::string& path) {
  return with_parser_version(path, parser::parser_v1::VERSION);
}

errors::Result<CodeFile> CodeFile::with_parser_version(const std::string& path, std::string_view version) {
  auto bytes = read_source(path);
  if (!bytes.ok()) return bytes.error();
  return from_bytes(path, version, std::move(bytes.value()));
}

errors::Result<CodeFile> CodeFile::from_bytes(const std::string& path, std::string_view version, std::string bytes) {
  using errors::AppError;
  const bool v1 = version == parser::parser_v1::VERSION;
  if (!v1 && version != parser::parser_v2::VERSION) {
    return AppError::refused(AppError::Kind::InvalidInput,
                             "there is no parser version " + util::shorten_for_message(version));
  }
  if (bytes.size() >= UINT32_MAX) return AppError::io_error(std::make_error_code(std::errc::file_too_large));
  if (!util::is_valid_utf8(bytes)) return AppError::io_error(std::make_error_code(std::errc::illegal_byte_sequence));
  // A file too large for memory builds nothing rather than failing the call.
  try {
    CodeFile file(path, version);
    file.content_ = std::move(bytes);
    const std::string_view extension = util::file_extension(path).value_or(std::string_view());
    file.grammar_ = language_grammar(get_language(path));
    return v1 ? parse_with<ParserV1>(std::move(file), extension) : parse_with<ParserV2>(std::move(file), extension);
  } catch (const std::bad_alloc&) {
    return AppError::io_error(std::make_error_code(std::errc::not_enough_memory));
  }
}

template <typename Rules>
errors::Result<CodeFile> CodeFile::parse_with(CodeFile file, std::string_view extension) {
  const Rules rules(file.grammar_, extension);
  // Without a row in the symbol-kind table the walk cannot find anything.
  if (!rules.has_symbol_kinds()) return file;

  TreePtr tree = get_ast_tree(file.content_, file.grammar_);
  if (!tree) return errors::AppError::refused(errors::AppError::Kind::Unavailable, "the parser gave no syntax tree");
  file.parse_file(ts_tree_root_node(tree.get()), rules);
  if (kNumbersSymbols<Rules>) file.number_symbols();
  return file;
}

// Only regular files are read (util::read_file): a folder fails, and a FIFO
// or device named by a hand-edited link must not block or flood the command.
errors::Result<std::string> CodeFile::read_source(const std::string& path) {
  try {
    auto bytes = util::read_file(path);
    // Byte offsets and the parser's input length are 32-bit.
    if (bytes.ok() && bytes.value().size() >= UINT32_MAX) {
      return errors::AppError::io_error(std::make_error_code(std::errc::file_too_large));
    }
    return bytes;
  } catch (const std::bad_alloc&) {
    return errors::AppError::io_error(std::make_error_code(std::errc::not_enough_memory));
  }
}

std::size_t CodeFile::memory_size() const {
  return sizeof(CodeFile) + path_.size() + content_.size() + symbols_.size() * sizeof(Symbol) +
         id_nodes_.size() * sizeof(IdNode);
}

// Pre-order over every node below the root with a tree cursor. The name stack
// holds each ancestor's node string; its identifier-tree node is created only
// when a symbol below it needs one, so nodes off every symbol's path cost
// nothing after the walk.
template <typename Rules>
void CodeFile::parse_file(TSNode root, const Rules& rules) {
  struct Frame {
    NodeString segment;
    std::uint32_t id_node;
  };
  std::vector<Frame> stack;
  std::size_t linked = 0;  // frames [0, linked) have their id node

  // Each id node and each symbol stands for a distinct node of the tree, so
  // the node count bounds both lists: reserving it up front spares the walk
  // every regrowth, which measured as costly on large files, and reserved
  // pages that stay unused are never touched.
  const std::size_t node_count = ts_node_descendant_count(root);
  id_nodes_.reserve(node_count);
  symbols_.reserve(node_count);

  Cursor walk(root);
  TSTreeCursor& cursor = walk.cursor;
  auto visit = [&](TSNode node) {
    const TSSymbol kind = ts_node_symbol(node);
    if constexpr (std::is_same_v<Rules, ParserV2>) {
      stack.push_back({rules.get_node_string(cursor, node, kind), kRootNode});
    } else {
      stack.push_back({rules.get_node_string(node, kind), kRootNode});
    }
    if (!rules.should_include_symbol(kind)) return;
    for (; linked < stack.size(); ++linked) {
      const std::uint32_t parent = linked == 0 ? kRootNode : stack[linked - 1].id_node;
      id_nodes_.push_back(
          {id_length(parent) + 1 + segment_length(stack[linked].segment), parent, stack[linked].segment});
      stack[linked].id_node = static_cast<std::uint32_t>(id_nodes_.size() - 1);
    }
    symbols_.push_back({stack.back().id_node, ts_node_start_byte(node), ts_node_end_byte(node),
                        ts_node_start_point(node), ts_node_end_point(node), 1});
  };
  auto pop = [&] {
    if (stack.empty()) return;
    stack.pop_back();
    linked = std::min(linked, stack.size());
  };

  for (bool walking = true; walking;) {
    if (ts_tree_cursor_goto_first_child(&cursor)) {
      visit(ts_tree_cursor_current_node(&cursor));
      continue;
    }
    for (;;) {
      pop();
      if (ts_tree_cursor_goto_next_sibling(&cursor)) {
        visit(ts_tree_cursor_current_node(&cursor));
        break;
      }
      if (!ts_tree_cursor_goto_parent(&cursor)) {
        walking = false;
        break;
      }
    }
  }
}

// Each symbol looks its identifier up by hash in an open-addressing table
// of the identifiers seen so far (parents' hashes come first: id nodes are
// created after their parents); an entry is reused only when its first
// symbol spells the same identifier, so a hash collision never merges two.
void CodeFile::number_symbols() {
  std::vector<std::uint64_t> hashes(id_nodes_.size());
  for (std::size_t index = 0; index < id_nodes_.size(); ++index) {
    const IdNode& node = id_nodes_[index];
    std::uint64_t h = node.parent == kRootNode ? 0xcbf29ce484222325ULL : hashes[node.parent];
    h = (h ^ (static_cast<std::uint64_t>(node.segment.kind) << 1 | node.segment.has_text)) * 0x100000001b3ULL;
    if (node.segment.has_text) {
      const std::string_view text = read_bytes(node.segment.text_start, node.segment.text_end);
      for (char c : text) {
        if (node.segment.squeezed && is_blank(c)) continue;
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
      }
    }
    hashes[index] = h;
  }
  struct Entry {
    std::uint64_t hash;
    std::uint32_t first;  // id node of the first symbol; kRootNode when empty
    std::uint32_t count;
  };
  std::size_t capacity = 16;
  while (capacity < 2 * symbols_.size()) capacity *= 2;
  std::vector<Entry> table(capacity, Entry{0, kRootNode, 0});
  for (Symbol& symbol : symbols_) {
    const std::uint64_t h = hashes[symbol.id_node];
    std::size_t slot = static_cast<std::size_t>((h ^ (h >> 32)) * 0x9e3779b97f4a7c15ULL >> 7) & (capacity - 1);
    for (;; slot = (slot + 1) & (capacity - 1)) {
      Entry& entry = table[slot];
      if (entry.first == kRootNode) {
        entry = {h, symbol.id_node, 1};
        break;
      }
      if (entry.hash == h && same_id(entry.first, symbol.id_node)) {
        ++entry.count;
        break;
      }
    }
    symbol.ordinal = table[slot].count;
  }
}

bool CodeFile::same_id(std::uint32_t a, std::uint32_t b) const {
  for (; a != b; a = id_nodes_[a].parent, b = id_nodes_[b].parent) {
    if (a == kRootNode || b == kRootNode) return false;
    const IdNode& x = id_nodes_[a];
    const IdNode& y = id_nodes_[b];
    if (x.total_length != y.total_length || x.segment.kind != y.segment.kind ||
        x.segment.has_text != y.segment.has_text) {
      return false;
    }
    if (!x.segment.has_text) continue;
    if (x.segment.squeezed || y.segment.squeezed) {
      if (segment_text(x.segment) != segment_text(y.segment)) return false;
    } else if (read_bytes(x.segment.text_start, x.segment.text_end) !=
               read_bytes(y.segment.text_start, y.segment.text_end)) {
      return false;
    }
  }
  return true;
}

std::uint64_t CodeFile::id_length(std::uint32_t id_node) const {
  return id_node == kRootNode ? 4 : id_nodes_[id_node].total_length;
}

std::uint64_t CodeFile::segment_length(const NodeString& segment) const {
  const std::uint64_t kind = kind_name(segment.kind).size();
  if (!segment.has_text) return kind;
  if (!segment.squeezed) return kind + 1 + (segment.text_end - segment.text_start);
  const std::string_view text = read_bytes(segment.text_start, segment.text_end);
  return kind + 1 +
         static_cast<std::uint64_t>(std::count_if(text.begin(), text.end(), [](char c) { return !is_blank(c); }));
}

std::string CodeFile::segment_text(const NodeString& segment) const {
  const std::string_view text = read_bytes(segment.text_start, segment.text_end);
  if (!segment.squeezed) return std::string(text);
  std::string out;
  std::copy_if(text.begin(), text.end(), std::back_inserter(out), [](char c) { return !is_blank(c); });
  return out;
}

std::string CodeFile::ordinal_suffix(std::uint32_t ordinal) {
  return ordinal > 1 ? ":#" + std::to_string(ordinal) : std::string();
}

std::string CodeFile::symbol_id(const Symbol& symbol) const {
  const std::uint32_t id_node = symbol.id_node;
  std::string id(id_length(id_node), '\0');
  id.replace(0, 4, "root");
  for (std::uint32_t at = id_node; at != kRootNode; at = id_nodes_[at].parent) {
    const IdNode& node = id_nodes_[at];
    char* out = id.data() + id_length(node.parent);
    *out++ = ':';
    const std::string_view kind = kind_name(node.segment.kind);
    out = std::copy(kind.begin(), kind.end(), out);
    if (node.segment.has_text) {
      *out++ = ':';
      if (node.segment.squeezed) {
        const std::string text = segment_text(node.segment);
        std::copy(text.begin(), text.end(), out);
      } else {
        const std::string_view text = read_bytes(node.segment.text_start, node.segment.text_end);
        std::copy(text.begin(), text.end(), out);
      }
    }
  }
  return id + ordinal_suffix(symbol.ordinal);
}

message::CodeSymbol CodeFile::symbol(std::size_t index) const {
  const Symbol& s = symbols_[index];
  const IdNode& own = id_nodes_[s.id_node];
  return {std::string(kind_name(own.segment.kind)),
          symbol_id(s),
          std::string(read_bytes(s.start_byte, s.end_byte)),
          s.start.row,
          s.start.column,
          s.end.row,
          s.end.column,
          parser_version_};
}

message::CodeRange CodeFile::symbol_range(std::size_t index) const {
  const Symbol& s = symbols_[index];
  return {s.start.row, s.start.column, s.end.row, s.end.column};
}

std::optional<message::CodeSymbol> CodeFile::find_symbol_in_position(std::uint64_t row, std::uint64_t column) const {
  const Symbol* choice = nullptr;
  for (const Symbol& s : symbols_) {
    if (!point_before_or_at(s.start, row, column) || !point_at_or_after(s.end, row, column)) continue;
    if (!choice || (point_less_equal(choice->start, s.start) && point_less_equal(s.end, choice->end))) choice = &s;
  }
  if (!choice) return std::nullopt;
  return symbol(static_cast<std::size_t>(choice - symbols_.data()));
}

bool CodeFile::segment_matches(const IdNode& node, std::string_view id) const {
  std::string_view rest = id.substr(id_length(node.parent));
  const std::string_view kind = kind_name(node.segment.kind);
  if (rest.size() < 1 + kind.size() || rest[0] != ':' || rest.substr(1, kind.size()) != kind) return false;
  if (!node.segment.has_text) return true;
  rest.remove_prefix(1 + kind.size());
  if (rest.empty() || rest[0] != ':') return false;
  if (node.segment.squeezed) {
    const std::string text = segment_text(node.segment);
    return rest.substr(1, text.size()) == text;
  }
  return rest.substr(1, node.segment.text_end - node.segment.text_start) ==
         read_bytes(node.segment.text_start, node.segment.text_end);
}

// An id node matches when the identifier it ends equals the same-length
// prefix of `id`; a symbol matches when its own node does and the rest of
// `id` is its ordinal suffix. Each node is decided once per query (memo), so
// the search is linear in the identifier tree however deep and repetitive it
// is.
std::optional<std::size_t> CodeFile::find_symbol_by_id(std::string_view id) const {
  if (id.substr(0, 4) != "root") return std::nullopt;
  enum : std::uint8_t { kUnknown, kMatch, kMismatch };
  std::vector<std::uint8_t> state;
  std::vector<std::uint32_t> path;
  for (std::size_t index = 0; index < symbols_.size(); ++index) {
    const std::uint32_t own = symbols_[index].id_node;
    const std::uint64_t base = id_length(own);
    if (base > id.size() || id.substr(base) != ordinal_suffix(symbols_[index].ordinal)) continue;
    if (state.empty()) state.assign(id_nodes_.size(), kUnknown);
    path.clear();
    std::uint32_t at = own;
    while (at != kRootNode && state[at] == kUnknown) {
      path.push_back(at);
      at = id_nodes_[at].parent;
    }
    bool matches = at == kRootNode || state[at] == kMatch;
    for (auto node = path.rbegin(); node != path.rend(); ++node) {
      matches = matches && segment_matches(id_nodes_[*node], id);
      state[*node] = matches ? kMatch : kMismatch;
    }
    if (matches) return index;
  }
  return std::nullopt;
}

std::string_view CodeFile::read_bytes(std::uint32_t start, std::uint32_t end) const {
  const std::string_view content(content_);
  if (start > end || end > content.size()) return {};
  return content.substr(start, end - start);
}

}  // namespace quorvel::code_file
