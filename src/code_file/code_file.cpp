// Reading, parsing and the symbol walk of a CodeFile, and the queries over
// its symbols and identifier tree.

#include "code_file/code_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>
#include <iterator>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <unordered_map>

#include "parser/languages.h"
#include "parser/parser_v1.h"
#include "parser/parser_v2.h"
#include "parser/parser_v3.h"
#include "parser/parser_v4.h"
#include "parser/parser_v5.h"
#include "parser/tree_walk.h"
#include "parser/versions.h"

#include "util/files.h"
#include "util/path.h"
#include "util/utf8.h"

namespace quorvel::code_file {
namespace {

using parser::NodeString;
using parser::TreeWalk;
using parser::parser_v1::ParserV1;
using parser::parser_v2::ParserV2;
using parser::parser_v3::ParserV3;
using parser::parser_v4::ParserV4;
using parser::parser_v5::ParserV5;

struct ParserDeleter {
  void operator()(TSParser* parser) const { ts_parser_delete(parser); }
};
struct TreeDeleter {
  void operator()(TSTree* tree) const { ts_tree_delete(tree); }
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

// Whether the file's end holds a syntax error: its last child, passing over
// sound extras (comments), since a stray token the parser skipped is an
// extra too. Where brackets do not pair up, the error shows there. One pass
// over the children with a walk: a child by index costs its index; a tree
// without errors (a node's errors count in its ancestors') has none to find.
bool ends_in_error(TSNode root) {
  if (!ts_node_has_error(root)) return false;
  TreeWalk children(root);
  bool ends = false;
  if (!children.goto_first_child()) return false;
  do {
    const TSNode child = children.current_node();
    if (ts_node_has_error(child)) {
      ends = true;
    } else if (!ts_node_is_extra(child)) {
      ends = false;
    }
  } while (children.goto_next_sibling());
  return ends;
}

// A space, tab, newline, vertical tab, form feed or carriage return: one
// comparison for the bytes above the space, most of any text.
constexpr bool is_blank(char c) {
  constexpr std::uint64_t kBlanks = 1ULL << ' ' | 1ULL << '\t' | 1ULL << '\n' | 1ULL << '\v' | 1ULL << '\f' |
                                    1ULL << '\r';
  const auto byte = static_cast<unsigned char>(c);
  return byte <= ' ' && ((kBlanks >> byte) & 1U) != 0;
}
static_assert(is_blank(' ') && is_blank('\t') && is_blank('\n') && is_blank('\v') && is_blank('\f') && is_blank('\r') &&
              !is_blank('a') && !is_blank('\0') && !is_blank('\x1f') && !is_blank('\x85'));

// Per rules: whether identifiers end with an ordinal where they would repeat.
template <typename Rules>
constexpr bool kNumbersSymbols = std::is_same_v<Rules, ParserV2>;
// Per rules: whether node strings look at the walk ("0.2" and later).
template <typename Rules>
constexpr bool kTakesWalk = std::is_base_of_v<ParserV2, Rules>;
// Per rules: whether symbols carry fingerprints ("0.3" and later).
template <typename Rules>
constexpr bool kFingerprints = std::is_base_of_v<ParserV3, Rules>;

// The "0.3" fingerprint of a text: a polynomial hash of its bytes with every
// blank left out, so that the hash of a text is composed from the hashes of
// its parts (a then b: a.h * b.p + b.h), finished by a 64-bit mixer and cut
// to 32 bits. Part of the file format: see docs/identifiers.md.
struct TextHash {
  static constexpr std::uint64_t kBase = 0x100000001b3ULL;
  std::uint64_t h = 0;
  std::uint64_t p = 1;  // kBase to the power of the length
  std::uint64_t n = 0;  // the length

  constexpr void add_text(std::string_view text) {
    std::uint64_t count = 0;
    for (const char c : text) {
      if (is_blank(c)) continue;
      h = h * kBase + static_cast<unsigned char>(c);
      ++count;
    }
    p *= power(count);
    n += count;
  }
  // kBase to the power of `count`, from a table of the powers below 64.
  static constexpr std::uint64_t power(std::uint64_t count) {
    std::uint64_t result = 1;
    for (; count >= kPowers.size(); count -= kPowers.size() - 1) result *= kPowers.back();
    return result * kPowers[count];
  }
  static constexpr std::array<std::uint64_t, 64> kPowers = [] {
    std::array<std::uint64_t, 64> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * kBase;
    return powers;
  }();
  void add(const TextHash& after) {
    h = h * after.p + after.h;
    p *= after.p;
    n += after.n;
  }
  std::uint32_t fingerprint() const {
    std::uint64_t x = h ^ (n * 0x9e3779b97f4a7c15ULL);
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return static_cast<std::uint32_t>(x);
  }
};

// A node open in the "0.3" walk: the hashes of its text so far (whole, and
// with nested containers left out as "{}"), how far its text has been read,
// and the record its fingerprints go to when it closes.
struct OpenNode {
  TextHash elided, whole;
  std::uint32_t read = 0, end = 0;
  bool container = false;
  // The node's record of fingerprints, filled when it closes.
  std::uint32_t print_node = 0;
  // Where its whole text's fingerprint goes once a symbol below takes the
  // node for its statement (UINT32_MAX until then): no other is read.
  std::uint32_t full_print = UINT32_MAX;
  // The node's statement record when it is a statement (UINT32_MAX when not).
  std::uint32_t statement = UINT32_MAX;
  // The nearest statement among the node and its ancestors.
  std::uint32_t enclosing = UINT32_MAX;
  // The frame of the statement of a symbol at this node (the nearest
  // of the node and its ancestors whose parent is a container or the root),
  // and where the node starts in that frame's text, blanks left out.
  std::uint32_t statement_frame = 0;
  std::uint64_t offset = 0;
};
// A nested container in its parent's text with nested containers left out.
constexpr TextHash kElidedContainer = [] {
  TextHash braces;
  braces.add_text("{}");
  return braces;
}();

constexpr char kHexDigits[] = "0123456789abcdef";

// A union-find over the indexes 0 .. count - 1, each alone at first; a set's
// root is its lowest index.
std::vector<std::uint32_t> union_singletons(std::size_t count) {
  std::vector<std::uint32_t> roots;
  roots.reserve(count);
  for (std::size_t index = 0; index < count; ++index) roots.push_back(static_cast<std::uint32_t>(index));
  return roots;
}
std::uint32_t union_root(std::vector<std::uint32_t>& roots, std::uint32_t at) {
  while (roots[at] != at) at = roots[at] = roots[roots[at]];
  return at;
}
// Answers whether the two were apart.
bool union_join(std::vector<std::uint32_t>& roots, std::uint32_t a, std::uint32_t b) {
  a = union_root(roots, a);
  b = union_root(roots, b);
  if (a == b) return false;
  roots[std::max(a, b)] = std::min(a, b);
  return true;
}

}  // namespace

namespace {

const parser::LanguageInfo* language_of(std::string_view path) {
  const auto extension = util::file_extension(path);
  return extension ? parser::language_for_extension(*extension) : nullptr;
}

}  // namespace

Language get_language(std::string_view path) {
  const parser::LanguageInfo* info = language_of(path);
  return info ? info->language : Language::JavaScript;
}

bool has_symbols(std::string_view path) { return language_of(path) != nullptr; }

const TSLanguage* language_grammar(Language language) { return parser::language_info(language).grammar(); }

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
  const bool v3 = version == parser::parser_v3::VERSION;
  const bool v4 = version == parser::parser_v4::VERSION;
  const bool v5 = version == parser::parser_v5::VERSION;
  if (!parser::is_known_version(version)) {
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
    if (v1) return parse_with<ParserV1>(std::move(file), extension);
    if (v3) return parse_with<ParserV3>(std::move(file), extension);
    if (v4) return parse_with<ParserV4>(std::move(file), extension);
    if (v5) return parse_with<ParserV5>(std::move(file), extension);
    return parse_with<ParserV2>(std::move(file), extension);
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
  if constexpr (std::is_base_of_v<ParserV4, Rules>) file.local_rivals_ = rules.local_rivals();
  if constexpr (std::is_same_v<Rules, ParserV5>) file.guards_broken_syntax_ = rules.guards_broken_syntax();
  if constexpr (kFingerprints<Rules>) {
    file.fingerprints_ = true;
    if (file.guards_broken_syntax_) file.mark_broken_syntax(ends_in_error(ts_tree_root_node(tree.get())));
  }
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
         id_nodes_.size() * sizeof(IdNode) + print_nodes_.size() * sizeof(PrintNode) +
         full_prints_.size() * sizeof(std::uint32_t) + statements_.size() * sizeof(Statement) +
         (fingerprints_ ? symbols_.size() * sizeof(Ending) : 0);
}

// Pre-order over every node below the root with a tree walk. The name stack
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
  // The length of each kind's name, measured once per kind of the grammar
  // rather than once per id node; ERROR's kind lies outside the grammar's.
  std::vector<std::uint16_t> kind_lengths(ts_language_symbol_count(grammar_));
  for (std::size_t kind = 0; kind < kind_lengths.size(); ++kind) {
    kind_lengths[kind] = static_cast<std::uint16_t>(kind_name(static_cast<TSSymbol>(kind)).size());
  }
  auto kind_length = [&](TSSymbol kind) -> std::uint64_t {
    return kind < kind_lengths.size() ? kind_lengths[kind] : kind_name(kind).size();
  };

  // Each id node and each symbol stands for a distinct node of the tree, so
  // the node count bounds both lists: reserving it up front spares the walk
  // every regrowth, which measured as costly on large files, and reserved
  // pages that stay unused are never touched.
  const std::size_t node_count = ts_node_descendant_count(root);
  id_nodes_.reserve(node_count);
  symbols_.reserve(node_count);

  // "0.3": the open nodes, in step with `stack`, hash their text as the walk
  // reads it; each byte is read once, by the innermost node that holds it.
  std::vector<OpenNode> open;
  auto read_up_to = [&](OpenNode& node, std::uint32_t at) {
    if (at <= node.read) return;
    // Hashed once, then composed into both: the two hashes see the same bytes.
    TextHash text;
    text.add_text(read_bytes(node.read, at));
    node.elided.add(text);
    node.whole.add(text);
    node.read = at;
  };

  TreeWalk walk(root);
  // The walk's node is pushed unless it is a leaf that is neither a symbol
  // nor a container: such a leaf adds nothing to the walk (its parent reads
  // its bytes with the text around it, and no chain passes through it; a
  // leaf statement, a comment say, holds no symbol whose statement it could
  // be), and most leaves are punctuation and keywords.
  bool leaf = false;  // whether the walk's node has no children
  TSSymbol kind = 0;  // the walk's node's grammar symbol
  auto passed_over = [&] {
    kind = walk.current_symbol();
    leaf = !walk.current_has_children();
    if (!leaf || rules.should_include_symbol(kind)) return false;
    if constexpr (kFingerprints<Rules>) return !rules.is_container(kind);
    return true;
  };
  auto push = [&] {
    const TSNode node = walk.current_node();
    if constexpr (kTakesWalk<Rules>) {
      stack.push_back({rules.get_node_string(walk, node, kind), kRootNode});
    } else {
      stack.push_back({rules.get_node_string(node, kind), kRootNode});
    }
    const std::size_t depth = stack.size();
    if constexpr (kFingerprints<Rules>) {
      if (open.size() < depth) open.emplace_back();
      OpenNode& opened = open[depth - 1];
      OpenNode* const parent = depth > 1 ? &open[depth - 2] : nullptr;
      const std::uint32_t start = ts_node_start_byte(node);
      if (parent != nullptr) read_up_to(*parent, start);
      const bool in_container = parent == nullptr || parent->container;
      opened.elided = {};
      opened.whole = {};
      opened.read = start;
      opened.end = ts_node_end_byte(node);
      opened.container = rules.is_container(kind);
      opened.print_node = static_cast<std::uint32_t>(print_nodes_.size());
      // A statement's record is the top of its symbols' levels.
      print_nodes_.push_back({in_container ? kNoPrintNode : parent->print_node, 0});
      opened.full_print = UINT32_MAX;
      opened.statement = kNoStatement;
      opened.enclosing = parent == nullptr ? kNoStatement : parent->enclosing;
      // The parent has read its text up to this node's start.
      if (in_container) {
        opened.statement_frame = static_cast<std::uint32_t>(depth - 1);
        opened.offset = 0;
      } else {
        opened.statement_frame = parent->statement_frame;
        opened.offset = parent->offset + parent->whole.n;
      }
      // Named children of the root and of containers are statements.
      if (in_container && ts_node_is_named(node)) {
        const auto index = static_cast<std::uint32_t>(statements_.size());
        statements_.push_back({opened.enclosing, 0, ts_node_has_error(node)});
        opened.statement = index;
        opened.enclosing = index;
      }
    }
    if (!rules.should_include_symbol(kind)) return;
    for (; linked < depth; ++linked) {
      const std::uint32_t parent = linked == 0 ? kRootNode : stack[linked - 1].id_node;
      id_nodes_.push_back(
          {id_length(parent) + 1 + segment_length(stack[linked].segment, kind_length(stack[linked].segment.kind)),
           parent, stack[linked].segment});
      stack[linked].id_node = static_cast<std::uint32_t>(id_nodes_.size() - 1);
    }
    symbols_.push_back({stack[depth - 1].id_node, ts_node_start_byte(node), ts_node_end_byte(node),
                        ts_node_start_point(node), ts_node_end_point(node), 1});
    if constexpr (kFingerprints<Rules>) {
      // The statement: the nearest of the node and its ancestors whose
      // parent is a container or the root.
      const std::size_t top = depth - 1;
      const std::size_t statement = open[top].statement_frame;
      const std::size_t levels = top - statement;
      Symbol& added = symbols_.back();
      added.print_node = open[top].print_node;
      added.print_count = static_cast<std::uint16_t>(std::min<std::size_t>(levels + 1, UINT16_MAX));
      OpenNode& spelled = open[top - (added.print_count - 1)];
      if (spelled.full_print == UINT32_MAX) {
        spelled.full_print = static_cast<std::uint32_t>(full_prints_.size());
        full_prints_.push_back(0);
      }
      added.statement_print = spelled.full_print;
      added.print_offset = static_cast<std::uint32_t>(open[top].offset);
      added.statement = open[statement].statement;
    }
  };
  // Answers whether it pushed the walk's node.
  auto visit = [&] {
    if (passed_over()) return false;
    push();
    return true;
  };
  auto pop = [&] {
    if (stack.empty()) return;
    if constexpr (kFingerprints<Rules>) {
      const std::size_t depth = stack.size();
      OpenNode& closed = open[depth - 1];
      read_up_to(closed, closed.end);
      const std::uint32_t elided = closed.elided.fingerprint();
      print_nodes_[closed.print_node].elided = elided;
      if (closed.full_print != UINT32_MAX) full_prints_[closed.full_print] = closed.whole.fingerprint();
      if (closed.statement != kNoStatement) statements_[closed.statement].outline = elided;
      if (depth > 1) {
        OpenNode& parent = open[depth - 2];
        parent.whole.add(closed.whole);
        parent.elided.add(closed.container ? kElidedContainer : closed.elided);
        parent.read = std::max(parent.read, closed.end);
      }
    }
    stack.pop_back();
    linked = std::min(linked, stack.size());
  };

  bool pushed = true;  // whether the walk's node is on the stack (the root's empty frame is)
  for (bool walking = true; walking;) {
    if (!leaf && walk.goto_first_child()) {
      pushed = visit();
      continue;
    }
    for (;;) {
      if (pushed) pop();
      pushed = true;  // a parent is never a leaf, so it was pushed
      leaf = false;
      if (walk.goto_next_sibling()) {
        pushed = visit();
        break;
      }
      if (!walk.goto_parent()) {
        walking = false;
        break;
      }
    }
  }
}

std::vector<std::uint64_t> CodeFile::segment_hashes() const {
  std::vector<std::uint64_t> hashes;
  hashes.reserve(id_nodes_.size());
  for (const IdNode& node : id_nodes_) {
    const NodeString& segment = node.segment;
    std::uint64_t h = (0xcbf29ce484222325ULL ^ (static_cast<std::uint64_t>(segment.kind) << 1 | segment.has_text)) *
                      0x100000001b3ULL;
    if (segment.has_text) {
      const std::string_view text = read_bytes(segment.text_start, segment.text_end);
      if (segment.squeezed) {
        for (const char c : text) {
          if (!is_blank(c)) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
        }
      } else {
        // Eight bytes at a time, the last word zero-padded with the length
        // in its top byte. Two segments of one kind are both squeezed or
        // neither (a kind has one rule), so the two ways never meet.
        std::size_t at = 0;
        for (; at + 8 <= text.size(); at += 8) {
          std::uint64_t word = 0;
          std::memcpy(&word, text.data() + at, 8);
          h = (h ^ word) * 0x9e3779b97f4a7c15ULL;
          h ^= h >> 32;
        }
        // The last word is read whole where the file has eight bytes left
        // there, and masked: a copy of a variable length costs a call.
        std::uint64_t word = 0;
        const std::size_t rest = text.size() - at;
        if (segment.text_start + at + 8 <= content_.size()) {
          std::memcpy(&word, text.data() + at, 8);
          word &= rest == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * rest);
        } else {
          std::memcpy(&word, text.data() + at, rest);
        }
        h = (h ^ word ^ static_cast<std::uint64_t>(text.size()) << 56) * 0x9e3779b97f4a7c15ULL;
      }
    }
    hashes.push_back(h ^ (h >> 29));
  }
  return hashes;
}

bool CodeFile::same_segment(const NodeString& a, const NodeString& b) const {
  if (a.kind != b.kind || a.has_text != b.has_text) return false;
  if (!a.has_text) return true;
  const std::string_view x = read_bytes(a.text_start, a.text_end), y = read_bytes(b.text_start, b.text_end);
  if (!a.squeezed && !b.squeezed) return x == y;
  std::size_t i = 0, j = 0;
  for (;; ++i, ++j) {
    while (a.squeezed && i < x.size() && is_blank(x[i])) ++i;
    while (b.squeezed && j < y.size() && is_blank(y[j])) ++j;
    if (i == x.size() || j == y.size()) return i == x.size() && j == y.size();
    if (x[i] != y[j]) return false;
  }
}

// Each symbol looks its chain up by hash in an open-addressing table of the
// chains seen so far (parents' hashes come first: id nodes are created after
// their parents); an entry is reused only when its first symbol spells the
// same chain, so a hash collision never merges two.
std::vector<std::uint32_t> CodeFile::chain_classes(const std::vector<std::uint64_t>& segments) const {
  std::vector<std::uint64_t> hashes;
  hashes.reserve(id_nodes_.size());
  for (std::size_t index = 0; index < id_nodes_.size(); ++index) {
    const IdNode& node = id_nodes_[index];
    const std::uint64_t h = node.parent == kRootNode ? 0xcbf29ce484222325ULL : hashes[node.parent];
    hashes.push_back((h ^ segments[index]) * 0x100000001b3ULL);
  }
  // An entry keeps the top half of its chain's hash to pass over most
  // other chains without reading them; same_id decides.
  struct Entry {
    std::uint32_t tag;
    std::uint32_t first;  // index of the first symbol; UINT32_MAX when empty
  };
  std::size_t capacity = 16;
  while (capacity < 2 * symbols_.size()) capacity *= 2;
  std::vector<Entry> table(capacity, Entry{0, UINT32_MAX});
  std::vector<std::uint32_t> classes;
  classes.reserve(symbols_.size());
  std::vector<std::uint32_t> known;  // id nodes proven to end the same identifier, once chains run deep
  for (std::size_t index = 0; index < symbols_.size(); ++index) {
    const std::uint32_t own = symbols_[index].id_node;
    const std::uint64_t h = hashes[own];
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    std::size_t slot = static_cast<std::size_t>((h ^ (h >> 32)) * 0x9e3779b97f4a7c15ULL >> 7) & (capacity - 1);
    for (;; slot = (slot + 1) & (capacity - 1)) {
      Entry& entry = table[slot];
      if (entry.first == UINT32_MAX) {
        entry = {tag, static_cast<std::uint32_t>(index)};
        break;
      }
      if (entry.tag == tag && same_id(symbols_[entry.first].id_node, own, known)) break;
    }
    classes.push_back(table[slot].first);
  }
  return classes;
}

void CodeFile::number_symbols() {
  const std::vector<std::uint32_t> classes = chain_classes(segment_hashes());
  std::vector<std::uint32_t> seen(symbols_.size(), 0);
  for (std::size_t index = 0; index < symbols_.size(); ++index) symbols_[index].ordinal = ++seen[classes[index]];
}

// "0.5": a statement stands in broken syntax when its syntax holds an error
// (or a missing token), when the statement after it in the same container
// does (a statement ended early leaves the rest of it there), or when the
// statement around it stands in broken syntax. A statement of the root
// passes on only what follows it: in many languages one holds the whole
// file. And when the file's last statement holds an error, its brackets do
// not pair up: any statement may have moved, so every one is broken.
// Statements come in file order, each after the one around it.
void CodeFile::mark_broken_syntax(bool ends_in_error) {
  if (ends_in_error) {
    for (Statement& statement : statements_) statement.broken = true;
    return;
  }
  std::vector<bool> followed_by_error(statements_.size(), false);
  std::vector<bool> passes_on(statements_.size(), false);
  // The last statement seen in each container: the root's at 0, statement
  // k's at k + 1.
  std::vector<std::uint32_t> last_in(statements_.size() + 1, kNoStatement);
  for (std::size_t index = 0; index < statements_.size(); ++index) {
    const std::uint32_t outer = statements_[index].outer;
    std::uint32_t& last = last_in[outer == kNoStatement ? 0 : outer + 1];
    if (last != kNoStatement && statements_[index].has_error) followed_by_error[last] = true;
    last = static_cast<std::uint32_t>(index);
  }
  for (std::size_t index = 0; index < statements_.size(); ++index) {
    Statement& statement = statements_[index];
    const bool around = statement.outer != kNoStatement && passes_on[statement.outer];
    statement.broken = statement.has_error || followed_by_error[index] || around;
    passes_on[index] = statement.outer == kNoStatement ? followed_by_error[index] : statement.broken;
  }
}

bool CodeFile::cut_broken_syntax_mark(std::string_view& id) const {
  return guards_broken_syntax_ && parser::parser_v5::cut_broken_syntax_mark(id);
}

const std::vector<CodeFile::Ending>& CodeFile::endings() const {
  std::call_once(endings_->chosen, [this] { endings_->endings = choose_endings(); });
  return endings_->endings;
}

// Rivals are the symbols an edit could put in a symbol's place: those of its
// chain, and those in its statement whose last three node strings (its own,
// its parent's, its grandparent's) are the same as its own: nested chains
// such as else-if branches or or-patterns shift one such symbol into
// another's chain when a branch is added before. Rivalry is taken transitively, which
// can only make endings longer. A symbol without rivals ends with its chain;
// the others take the lowest level whose fingerprint none of their rivals
// has at that level; the rest take their statement's whole text and offset,
// then, where statements are identical, the fingerprint of the statement
// that holds their block, and an ordinal and count among the copies that
// all of these leave equal.
std::vector<CodeFile::Ending> CodeFile::choose_endings() const {
  std::vector<Ending> endings(symbols_.size());
  const std::vector<std::uint64_t> segments = segment_hashes();
  const std::vector<std::uint32_t> classes = chain_classes(segments);
  std::vector<std::uint32_t> root = union_singletons(symbols_.size());
  auto join = [&](std::uint32_t a, std::uint32_t b) { union_join(root, a, b); };
  for (std::size_t index = 0; index < symbols_.size(); ++index) join(static_cast<std::uint32_t>(index), classes[index]);

  // Joins the symbols that agree on a scope and on the last node strings of
  // their chains (`tail` of them): an open-addressing table keyed by both,
  // compared in full on a hash match.
  std::size_t capacity = 16;
  while (capacity < 2 * symbols_.size()) capacity *= 2;
  std::vector<std::uint32_t> table;
  auto join_alike = [&](auto scope, auto tail) {
    auto same = [&](const Symbol& a, const Symbol& b) {
      if (scope(a) != scope(b) || tail(a) != tail(b)) return false;
      std::uint32_t x = a.id_node, y = b.id_node;
      for (int step = 0; step < tail(a); ++step, x = id_nodes_[x].parent, y = id_nodes_[y].parent) {
        if (x == kRootNode || y == kRootNode) return x == y;
        if (x != y && (segments[x] != segments[y] || !same_segment(id_nodes_[x].segment, id_nodes_[y].segment))) {
          return false;
        }
      }
      return true;
    };
    table.assign(capacity, UINT32_MAX);
    for (std::size_t index = 0; index < symbols_.size(); ++index) {
      const Symbol& symbol = symbols_[index];
      std::uint64_t h = (0xcbf29ce484222325ULL ^ scope(symbol)) * 0x100000001b3ULL;
      std::uint32_t at = symbol.id_node;
      for (int step = 0; step < tail(symbol) && at != kRootNode; ++step, at = id_nodes_[at].parent) {
        h = (h ^ segments[at]) * 0x100000001b3ULL;
      }
      for (std::size_t slot = static_cast<std::size_t>(h ^ (h >> 29)) & (capacity - 1);;
           slot = (slot + 1) & (capacity - 1)) {
        if (table[slot] == UINT32_MAX) {
          table[slot] = static_cast<std::uint32_t>(index);
          break;
        }
        if (same(symbols_[table[slot]], symbol)) {
          join(static_cast<std::uint32_t>(index), table[slot]);
          break;
        }
      }
    }
  };
  // The same last three node strings in one statement.
  constexpr int kTail = 3;
  auto last_three = [](const Symbol&) { return kTail; };
  join_alike([](const Symbol& symbol) { return symbol.statement; }, last_three);
  // "0.4", where the language asks for it: in one statement of the root,
  // the same chain from the statement down (its own node string and those of
  // its levels), and the same last three node strings. An edit that breaks
  // the syntax (a block's header deleted, half a declaration pasted) can move
  // a symbol from one block of a declaration into another, where it takes
  // such a symbol's chain.
  if (local_rivals_) {
    std::vector<std::uint32_t> top(statements_.size());
    for (std::size_t at = 0; at < statements_.size(); ++at) {
      const std::uint32_t outer = statements_[at].outer;
      top[at] = outer == kNoStatement ? static_cast<std::uint32_t>(at) : top[outer];
    }
    auto top_statement = [&](const Symbol& symbol) { return top[symbol.statement]; };
    join_alike(top_statement, [](const Symbol& symbol) { return static_cast<int>(symbol.print_count); });
    join_alike(top_statement, last_three);
  }

  // The groups of rivals, each in file order, laid out one after another
  // (a counting sort by group).
  std::vector<std::uint32_t> starts(symbols_.size() + 1, 0);
  for (std::size_t index = 0; index < symbols_.size(); ++index) {
    root[index] = union_root(root, static_cast<std::uint32_t>(index));
    ++starts[root[index] + 1];
  }
  for (std::size_t index = 0; index < symbols_.size(); ++index) starts[index + 1] += starts[index];
  std::vector<std::uint32_t> order(symbols_.size());
  {
    std::vector<std::uint32_t> fill(starts.begin(), starts.end() - 1);
    for (std::size_t index = 0; index < symbols_.size(); ++index) {
      order[fill[root[index]]++] = static_cast<std::uint32_t>(index);
    }
  }
  // Counting within a group sorts its keys and looks each up: hash maps
  // here cost a clear of every bucket a big group once made, per level of
  // every later group.
  auto count_in = [](const auto& sorted, const auto& key) {
    const auto [low, high] = std::equal_range(sorted.begin(), sorted.end(), key);
    return high - low;
  };
  using CopyKey = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;
  std::vector<std::uint32_t> prints, counts;
  std::vector<std::uint64_t> places;
  std::vector<std::pair<CopyKey, std::uint32_t>> copies;
  std::vector<std::uint32_t> undecided, next;
  std::vector<std::uint32_t> above(symbols_.size());
  std::vector<std::uint32_t> path_classes;  // made for the first deep group
  for (std::size_t first = 0; first < symbols_.size(); ++first) {
    if (starts[first + 1] - starts[first] < 2) {
      // No rivals: the chain alone; in broken syntax, where the chain cannot
      // be trusted, with its statement's fingerprint (nested containers left
      // out), or its whole text when the symbol is its own statement.
      if (starts[first + 1] == starts[first]) continue;
      const Symbol& alone = symbols_[order[starts[first]]];
      if (in_broken_syntax(alone)) {
        Ending& ending = endings[order[starts[first]]];
        ending.marked = true;
        ending.level = alone.print_count >= 2 ? static_cast<std::uint16_t>(alone.print_count - 1) : kFullText;
      }
      continue;
    }
    const std::span<const std::uint32_t> group(order.data() + starts[first], starts[first + 1] - starts[first]);
    // "0.5": the rivals of a symbol in broken syntax are marked with it, so
    // that each still resolves where the guard would refuse the group.
    if (std::any_of(group.begin(), group.end(),
                    [&](std::uint32_t member) { return in_broken_syntax(symbols_[member]); })) {
      for (const std::uint32_t member : group) endings[member].marked = true;
    }
    // The deepest level an undecided member has: no member is decided
    // beyond its own levels, so the search ends there.
    auto deepest = [&](const std::vector<std::uint32_t>& members) {
      std::uint16_t levels = 0;
      for (const std::uint32_t member : members) {
        levels = std::max<std::uint16_t>(levels, symbols_[member].print_count - 1);
      }
      return levels;
    };
    undecided.assign(group.begin(), group.end());
    // A member whose levels spell the same prints as another member's, all
    // the way up to its statement (copies of one statement), is decided at
    // none: on deep levels it is left out of the search, which would
    // otherwise look at every level of every copy.
    std::uint16_t levels = deepest(undecided);
    const bool twins_left_out = levels > kDeepLevels;
    if (twins_left_out) {
      if (path_classes.empty()) path_classes = print_path_classes();
      const std::vector<std::uint32_t> twins = twins_among(undecided, path_classes);
      std::erase_if(undecided,
                    [&](std::uint32_t member) { return std::binary_search(twins.begin(), twins.end(), member); });
      levels = deepest(undecided);
    }
    // Each member's ancestor at the level looked at, one step up per level.
    for (const std::uint32_t member : group) above[member] = symbols_[member].print_node;
    auto print_here = [&](std::uint32_t member) { return print_nodes_[above[member]].elided; };
    for (std::uint16_t level = 1; level <= levels && !undecided.empty(); ++level, levels = deepest(undecided)) {
      for (const std::uint32_t member : group) {
        if (level < symbols_[member].print_count) above[member] = print_nodes_[above[member]].parent;
      }
      // How often each undecided member's print stands at this level among
      // all the members: the prints looked for, sorted, and one pass over
      // the group.
      prints.clear();
      for (const std::uint32_t member : undecided) {
        if (level < symbols_[member].print_count) prints.push_back(print_here(member));
      }
      std::sort(prints.begin(), prints.end());
      prints.erase(std::unique(prints.begin(), prints.end()), prints.end());
      counts.assign(prints.size(), 0);
      for (const std::uint32_t member : group) {
        if (level >= symbols_[member].print_count) continue;
        const auto found = std::lower_bound(prints.begin(), prints.end(), print_here(member));
        if (found != prints.end() && *found == print_here(member)) ++counts[found - prints.begin()];
      }
      next.clear();
      for (const std::uint32_t member : undecided) {
        const Symbol& symbol = symbols_[member];
        const bool alone =
            level < symbol.print_count &&
            counts[std::lower_bound(prints.begin(), prints.end(), print_here(member)) - prints.begin()] == 1;
        if (alone) {
          endings[member].level = level;
        } else {
          next.push_back(member);
        }
      }
      std::swap(undecided, next);
    }
    if (twins_left_out) {
      undecided.clear();
      for (const std::uint32_t member : group) {
        if (endings[member].level == 0) undecided.push_back(member);
      }
    }
    if (undecided.empty()) continue;
    // Within one statement's text the offset tells symbols apart; identical
    // statements, by the statement that holds their block; the ordinal and
    // the count of copies of one chain, what is left.
    auto place = [&](const Symbol& symbol) { return std::uint64_t{full_print(symbol)} << 32 | symbol.print_offset; };
    places.clear();
    for (const std::uint32_t member : group) places.push_back(place(symbols_[member]));
    std::sort(places.begin(), places.end());
    copies.clear();
    for (const std::uint32_t member : undecided) {
      const Symbol& symbol = symbols_[member];
      endings[member].level = kFullText;
      if (count_in(places, place(symbol)) == 1) continue;
      endings[member].with_context = true;
      copies.push_back({{classes[member], full_print(symbol), symbol.print_offset, context_print(symbol)}, member});
    }
    // Copies of one key are numbered in file order; a key without copies
    // keeps ordinal 1.
    std::stable_sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t run = 0; run < copies.size();) {
      std::size_t end = run + 1;
      while (end < copies.size() && copies[end].first == copies[run].first) ++end;
      for (std::size_t at = run; at < end; ++at) {
        Ending& ending = endings[copies[at].second];
        ending.ordinal = static_cast<std::uint32_t>(at - run + 1);
        if (end - run > 1) ending.copies = static_cast<std::uint32_t>(end - run);
      }
      run = end;
    }
  }
  return endings;
}

std::vector<std::uint32_t> CodeFile::print_path_classes() const {
  std::vector<std::uint32_t> classes;
  classes.reserve(print_nodes_.size());
  // Keyed by the class above (UINT32_MAX for a statement's record) and the print.
  std::unordered_map<std::uint64_t, std::uint32_t> interned;
  for (const PrintNode& node : print_nodes_) {
    const std::uint64_t above = node.parent == kNoPrintNode ? UINT32_MAX : classes[node.parent];
    const auto made = interned.try_emplace(above << 32 | node.elided, static_cast<std::uint32_t>(interned.size()));
    classes.push_back(made.first->second);
  }
  return classes;
}

std::vector<std::uint32_t> CodeFile::twins_among(const std::vector<std::uint32_t>& members,
                                                 const std::vector<std::uint32_t>& path_classes) const {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> paths;  // the class of its parent's record, the member
  for (const std::uint32_t member : members) {
    const Symbol& symbol = symbols_[member];
    if (symbol.print_count >= 2) paths.emplace_back(path_classes[print_nodes_[symbol.print_node].parent], member);
  }
  std::sort(paths.begin(), paths.end());
  std::vector<std::uint32_t> twins;
  for (std::size_t at = 0; at < paths.size(); ++at) {
    const bool twin = (at > 0 && paths[at - 1].first == paths[at].first) ||
                      (at + 1 < paths.size() && paths[at + 1].first == paths[at].first);
    if (twin) twins.push_back(paths[at].second);
  }
  std::sort(twins.begin(), twins.end());
  return twins;
}

std::uint32_t CodeFile::context_print(const Symbol& symbol) const {
  const std::uint32_t outer = statements_[symbol.statement].outer;
  return outer == kNoStatement ? TextHash{}.fingerprint() : statements_[outer].outline;
}

std::uint32_t CodeFile::print_at(const Symbol& symbol, std::uint16_t level) const {
  if (level == kFullText) return full_print(symbol);
  std::uint32_t node = symbol.print_node;
  for (std::uint16_t up = 0; up < level; ++up) node = print_nodes_[node].parent;
  return print_nodes_[node].elided;
}

std::string CodeFile::fingerprint_suffix(std::size_t index) const {
  const Symbol& symbol = symbols_[index];
  const Ending& ending = endings()[index];
  if (ending.level == 0) return {};
  std::string out = ":@" + (ending.level == kFullText ? "s" + std::to_string(symbol.print_offset)
                                                      : std::to_string(ending.level));
  out += '-';
  auto hex = [&out](std::uint32_t print) {
    for (int shift = 28; shift >= 0; shift -= 4) out += kHexDigits[(print >> shift) & 0xF];
  };
  hex(print_at(symbol, ending.level));
  if (ending.with_context) {
    out += '-';
    hex(context_print(symbol));
  }
  if (ending.copies > 1) out += ":#" + std::to_string(ending.ordinal) + "/" + std::to_string(ending.copies);
  if (ending.marked) out += parser::parser_v5::kBrokenSyntaxMark;
  return out;
}

bool CodeFile::same_id(std::uint32_t a, std::uint32_t b, std::vector<std::uint32_t>& known) const {
  std::uint32_t x = a, y = b;
  for (std::uint16_t steps = 0; x != y; x = id_nodes_[x].parent, y = id_nodes_[y].parent) {
    if (x == kRootNode || y == kRootNode) return false;
    if (!known.empty() && union_root(known, x) == union_root(known, y)) break;
    const IdNode& p = id_nodes_[x];
    const IdNode& q = id_nodes_[y];
    if (p.total_length != q.total_length || !same_segment(p.segment, q.segment)) return false;
    // Deep chains that are the same (copies of a deeply nested statement)
    // are remembered, so that the next comparison stops where they meet.
    if (known.empty() && ++steps == kDeepLevels) known = union_singletons(id_nodes_.size());
  }
  if (known.empty()) return true;
  for (x = a, y = b; x != y; x = id_nodes_[x].parent, y = id_nodes_[y].parent) {
    if (!union_join(known, x, y)) break;
  }
  return true;
}

std::uint64_t CodeFile::id_length(std::uint32_t id_node) const {
  return id_node == kRootNode ? 4 : id_nodes_[id_node].total_length;
}

std::uint64_t CodeFile::segment_length(const NodeString& segment, std::uint64_t kind_length) const {
  if (!segment.has_text) return kind_length;
  if (!segment.squeezed) return kind_length + 1 + (segment.text_end - segment.text_start);
  const std::string_view text = read_bytes(segment.text_start, segment.text_end);
  return kind_length + 1 +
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

std::string CodeFile::chain_id(const Symbol& symbol) const {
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
  return id;
}

std::string CodeFile::symbol_id(std::size_t index) const {
  const Symbol& symbol = symbols_[index];
  return chain_id(symbol) + (fingerprints_ ? fingerprint_suffix(index) : ordinal_suffix(symbol.ordinal));
}

message::CodeSymbol CodeFile::symbol(std::size_t index) const {
  const Symbol& s = symbols_[index];
  const IdNode& own = id_nodes_[s.id_node];
  return {std::string(kind_name(own.segment.kind)),
          symbol_id(index),
          std::string(symbol_name(index)),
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
// prefix of `id`; a symbol is listed when its own node matches and `keep`
// lets it through. Each node is decided once per query (memo), so the search
// is linear in the identifier tree however deep and repetitive it is.
template <typename Keep>
std::vector<std::size_t> CodeFile::symbols_spelling(std::string_view id, Keep keep, bool first_only) const {
  std::vector<std::size_t> found;
  if (id.substr(0, 4) != "root") return found;
  enum : std::uint8_t { kUnknown, kMatch, kMismatch };
  std::vector<std::uint8_t> state;
  std::vector<std::uint32_t> path;
  for (std::size_t index = 0; index < symbols_.size(); ++index) {
    if (!keep(symbols_[index])) continue;
    if (state.empty()) state.assign(id_nodes_.size(), kUnknown);
    path.clear();
    std::uint32_t at = symbols_[index].id_node;
    while (at != kRootNode && state[at] == kUnknown) {
      path.push_back(at);
      at = id_nodes_[at].parent;
    }
    bool matches = at == kRootNode || state[at] == kMatch;
    for (auto node = path.rbegin(); node != path.rend(); ++node) {
      matches = matches && segment_matches(id_nodes_[*node], id);
      state[*node] = matches ? kMatch : kMismatch;
    }
    if (!matches) continue;
    found.push_back(index);
    if (first_only) break;
  }
  return found;
}

// Under "0.1" and "0.2" the rest of `id` after the chain is the symbol's
// ordinal suffix.
std::optional<std::size_t> CodeFile::find_symbol_by_id(std::string_view id) const {
  if (fingerprints_) return find_by_fingerprint(id);
  const auto found = symbols_spelling(
      id,
      [&](const Symbol& symbol) {
        const std::uint64_t base = id_length(symbol.id_node);
        return base <= id.size() && id.substr(base) == ordinal_suffix(symbol.ordinal);
      },
      true);
  if (found.empty()) return std::nullopt;
  return found[0];
}

std::vector<std::size_t> CodeFile::chain_candidates(std::string_view chain) const {
  return symbols_spelling(
      chain, [&](const Symbol& symbol) { return id_length(symbol.id_node) == chain.size(); }, false);
}

namespace {

// Splits a "0.3" identifier into its chain and ending: `:@LEVEL-HASH` with
// LEVEL a number from 1 or "s" and the offset in the statement, HASH eight
// lower-case hex digits, then optionally `:#ORDINAL/COPIES` (1 <= ORDINAL <= COPIES, COPIES from 2). Nothing when `id`
// has no such ending.
template <typename Print>
std::optional<std::string_view> split_fingerprint(std::string_view id, Print& print) {
  auto digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  auto number = [&](std::string_view text, std::uint32_t& value) {
    if (!digits(text) || text.size() > 9 || text[0] == '0') return false;
    value = static_cast<std::uint32_t>(std::stoul(std::string(text)));
    return true;
  };
  std::string_view rest = id;
  // A ":#" that is not the ending `:#ORDINAL/COPIES` belongs to the chain: a
  // CSS rule's selector segment starts with "#" for an id selector.
  if (const auto hash = rest.rfind(":#"); hash != std::string_view::npos) {
    const std::string_view count = rest.substr(hash + 2);
    const auto slash = count.find('/');
    if (slash != std::string_view::npos && digits(count.substr(0, slash)) && digits(count.substr(slash + 1))) {
      if (!number(count.substr(0, slash), print.ordinal) || !number(count.substr(slash + 1), print.copies) ||
          print.copies < 2 || print.ordinal > print.copies) {
        return std::nullopt;
      }
      rest = rest.substr(0, hash);
    }
  }
  const auto at = rest.rfind(":@");
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view ending = rest.substr(at + 2);
  const auto dash = ending.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view level = ending.substr(0, dash);
  std::string_view hex = ending.substr(dash + 1);
  auto is_hex = [](std::string_view text) {
    return text.size() == 8 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
  };
  if (hex.size() == 17 && hex[8] == '-' && !level.empty() && level[0] == 's') {
    if (!is_hex(hex.substr(9))) return std::nullopt;
    print.has_context = true;
    print.context = static_cast<std::uint32_t>(std::stoul(std::string(hex.substr(9)), nullptr, 16));
    hex = hex.substr(0, 8);
  }
  if (!is_hex(hex)) return std::nullopt;
  if (level.size() > 1 && level[0] == 's' && digits(level.substr(1)) && level.size() <= 11 &&
      (level.size() == 2 || level[1] != '0')) {
    const unsigned long long offset = std::stoull(std::string(level.substr(1)));
    if (offset > UINT32_MAX) return std::nullopt;
    print.level = UINT16_MAX;
    print.offset = static_cast<std::uint32_t>(offset);
  } else if (digits(level) && level.size() <= 4 && level[0] != '0') {
    const unsigned long value = std::stoul(std::string(level));
    if (value >= UINT16_MAX) return std::nullopt;
    print.level = static_cast<std::uint16_t>(value);
  } else {
    return std::nullopt;
  }
  print.hash = static_cast<std::uint32_t>(std::stoul(std::string(hex), nullptr, 16));
  return rest.substr(0, at);
}

}  // namespace

// The chain with the longest reading wins: an identifier that spells a chain
// as it stands names a symbol without fingerprint, even if its last segment
// happens to look like one.
std::optional<std::size_t> CodeFile::find_by_fingerprint(std::string_view id) const {
  if (auto plain = chain_candidates(id); !plain.empty()) return choose_candidate(plain, Fingerprint{});
  Fingerprint print;
  if (cut_broken_syntax_mark(id)) {
    print.broken_syntax = true;
    if (auto plain = chain_candidates(id); !plain.empty()) return choose_candidate(plain, print);
  }
  const auto chain = split_fingerprint(id, print);
  if (!chain) return std::nullopt;
  return choose_candidate(chain_candidates(*chain), print);
}

// Without a fingerprint the identifier was made when its chain was the only
// one: a single candidate is it; among several only the same place in exact
// copies of one statement is answered (the first), else nothing. With one, the candidates
// whose fingerprint at the level matches; one is it, several are answered
// only when they are copies of one statement (by ordinal, else the first).
std::optional<std::size_t> CodeFile::choose_candidate(const std::vector<std::size_t>& candidates,
                                                      const Fingerprint& print) const {
  std::vector<std::size_t> matches;
  for (const std::size_t index : candidates) {
    const Symbol& symbol = symbols_[index];
    if (print.level == 0 ||
        (print.level == kFullText ? full_print(symbol) == print.hash && symbol.print_offset == print.offset &&
                                        (!print.has_context || context_print(symbol) == print.context)
                                  : print.level < symbol.print_count && print_at(symbol, print.level) == print.hash)) {
      matches.push_back(index);
    }
  }
  if (matches.empty()) return std::nullopt;
  // "0.5": a link made in sound syntax never opens a symbol in broken syntax,
  // where the parser's recovery may have moved another into its chain.
  if (!print.broken_syntax && std::any_of(matches.begin(), matches.end(),
                                          [&](std::size_t index) { return in_broken_syntax(symbols_[index]); })) {
    return std::nullopt;
  }
  if (print.copies > 0) {
    // Counted from the first copy: a copy added anywhere keeps the count
    // right or opens an identical copy; one removed may have shifted it.
    if (!print.has_context || matches.size() < print.copies) return std::nullopt;
    return matches[print.ordinal - 1];
  }
  if (matches.size() == 1) return matches[0];
  const Symbol& first = symbols_[matches[0]];
  for (const std::size_t index : matches) {
    const Symbol& symbol = symbols_[index];
    if (full_print(symbol) != full_print(first) || symbol.print_offset != first.print_offset) return std::nullopt;
  }
  return matches[0];
}

std::vector<std::optional<std::size_t>> CodeFile::find_symbols_by_ids(const std::vector<std::string>& ids) const {
  std::unordered_map<std::string, std::vector<std::size_t>> by_key;
  for (std::size_t index = 0; index < symbols_.size(); ++index) {
    auto& list = by_key[fingerprints_ ? chain_id(symbols_[index]) : symbol_id(index)];
    if (fingerprints_ || list.empty()) list.push_back(index);
  }
  std::vector<std::optional<std::size_t>> found;
  found.reserve(ids.size());
  for (const std::string& id : ids) {
    const auto plain = by_key.find(id);
    if (!fingerprints_) {
      found.push_back(plain == by_key.end() ? std::nullopt : std::optional<std::size_t>(plain->second[0]));
      continue;
    }
    if (plain != by_key.end()) {
      found.push_back(choose_candidate(plain->second, Fingerprint{}));
      continue;
    }
    Fingerprint print;
    std::string_view rest = id;
    if (cut_broken_syntax_mark(rest)) {
      print.broken_syntax = true;
      if (const auto marked = by_key.find(std::string(rest)); marked != by_key.end()) {
        found.push_back(choose_candidate(marked->second, print));
        continue;
      }
    }
    const auto chain = split_fingerprint(rest, print);
    const auto listed = chain ? by_key.find(std::string(*chain)) : by_key.end();
    found.push_back(listed == by_key.end() ? std::nullopt : choose_candidate(listed->second, print));
  }
  return found;
}

}  // namespace quorvel::code_file
