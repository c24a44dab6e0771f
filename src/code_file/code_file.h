// CodeFile: one source file read from disk, parsed with the grammar its
// extension selects, and reduced to its ordered symbols. The syntax tree is
// released before construction returns; code_file/file_cache.h keeps built
// files between queries while their bytes stay the same.
// Identifiers are kept as links into a tree of node strings (with each node's
// total length), so a file whose identifiers add up to gigabytes still costs
// memory linear in its size; only the symbol an answer carries is spelled out.
// How each "0.3" identifier ends is chosen when the file first makes one:
// listing symbols and resolving identifiers do not need it.
#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "errors/errors.h"
#include "parser/languages.h"
#include "parser/node_string.h"
#include "wire/message.h"
#include "parser/parser_v1.h"

namespace quorvel::code_file {

using parser::Language;

// The grammar for `path` by its extension (case-sensitive); JavaScript for any
// other extension and for none.
Language get_language(std::string_view path);

// Whether `path`'s extension (case-sensitive) is one with symbols.
bool has_symbols(std::string_view path);

// The compiled-in grammar of a language.
const TSLanguage* language_grammar(Language language);

class CodeFile {
 public:
  // Reads and parses `path` with version "0.1". An IOError when the file
  // cannot be read, is a folder, is not valid UTF-8 (EILSEQ) or is too large
  // to parse (EFBIG, ENOMEM).
  static errors::Result<CodeFile> from(const std::string& path);
  // As `from`, with the extraction rules of `version`; InvalidInput unless the
  // version is exactly "0.1", "0.2", "0.3", "0.4" or "0.5".
  static errors::Result<CodeFile> with_parser_version(const std::string& path, std::string_view version);

  // The bytes of `path` as a build reads them: only a regular file whose
  // size fits the parser's 32-bit offsets. The UTF-8 check is left to the build.
  static errors::Result<std::string> read_source(const std::string& path);
  // Builds from `bytes` already read from `path` (its extension picks the
  // grammar); fails when the bytes are not UTF-8 or as `with_parser_version`.
  static errors::Result<CodeFile> from_bytes(const std::string& path, std::string_view version, std::string bytes);

  const std::string& path() const { return path_; }
  // The bytes the file was parsed from.
  const std::string& content() const { return content_; }
  // An estimate of the memory the built file holds, in bytes.
  std::size_t memory_size() const;
  const std::string& parser_version() const { return parser_version_; }

  std::size_t symbol_count() const { return symbols_.size(); }
  // The symbol at `index` in walk order, identifier spelled out.
  message::CodeSymbol symbol(std::size_t index) const;
  // Its name alone, without spelling the identifier (which holds the whole
  // chain, as long as the nesting is deep).
  std::string_view symbol_name(std::size_t index) const {
    return read_bytes(symbols_[index].start_byte, symbols_[index].end_byte);
  }
  message::CodeRange symbol_range(std::size_t index) const;

  // The symbol at (row, column), both from 0, the column in bytes; ends are
  // inclusive, a nested symbol wins over its container, of equal ranges the
  // later wins.
  std::optional<message::CodeSymbol> find_symbol_in_position(std::uint64_t row, std::uint64_t column) const;

  // The symbol `id` names. Under "0.1" and "0.2": the first symbol whose
  // identifier equals `id` byte for byte. Under "0.3" and later: the symbol
  // with the identifier's chain whose fingerprint matches, nothing when none
  // matches or when several differ and the identifier cannot tell which;
  // under "0.5" also nothing for a symbol in broken syntax unless the
  // identifier was made there (see docs/identifiers.md). Compares against the identifier tree without
  // spelling identifiers out.
  std::optional<std::size_t> find_symbol_by_id(std::string_view id) const;
  // `find_symbol_by_id` for many identifiers at once, in linear time overall
  // (spells every identifier once); for evaluations over whole files.
  std::vector<std::optional<std::size_t>> find_symbols_by_ids(const std::vector<std::string>& ids) const;

  // The file's bytes [start, end), as read for parsing.
  std::string_view read_bytes(std::uint32_t start, std::uint32_t end) const {
    const std::string_view content(content_);
    if (start > end || end > content.size()) return {};
    return content.substr(start, end - start);
  }

 private:
  static constexpr std::uint32_t kRootNode = UINT32_MAX;

  // One node string in the identifier tree; `total_length` is the length of
  // the identifier that ends with it.
  struct IdNode {
    std::uint64_t total_length;
    std::uint32_t parent;
    parser::NodeString segment;
  };

  // `ordinal` counts the symbols before it, plus one, whose identifier
  // without ordinal is the same; from 2 on it is spelled ":#" and the number
  // at the end of the identifier (rules that number symbols only).
  struct Symbol {
    std::uint32_t id_node;
    std::uint32_t start_byte;
    std::uint32_t end_byte;
    TSPoint start;
    TSPoint end;
    std::uint32_t ordinal;
    // "0.3": the symbol's fingerprints: at levels 1 .. print_count - 1 those
    // of the ancestors of its own node (print_nodes_[print_node]) with
    // nested containers left out, then its statement's whole text
    // (full_prints_[statement_print]).
    std::uint32_t print_node = 0;
    std::uint32_t statement_print = 0;
    std::uint16_t print_count = 0;
    // "0.3": where the symbol starts in its statement's text, blanks left out.
    std::uint32_t print_offset = 0;
    // "0.3": its statement, an index into statements_.
    std::uint32_t statement = 0;
  };

  // "0.3": how a symbol's identifier ends after its chain. `level` is the
  // fingerprint it spells: 0 none, kFullText the statement, else the
  // ancestor's level; with the statement's context (kFullText only); the
  // ordinal and count of copies with the same ending when several share it.
  struct Ending {
    std::uint16_t level = 0;
    bool with_context = false;
    // "0.5": the identifier ends with `:!`: the symbol, or one of its
    // rivals, stands in broken syntax.
    bool marked = false;
    std::uint32_t ordinal = 1;
    std::uint32_t copies = 0;
  };
  // The endings by symbol, chosen once however many threads ask at once.
  struct LazyEndings {
    std::once_flag chosen;
    std::vector<Ending> endings;
  };
  static constexpr std::uint32_t kNoStatement = UINT32_MAX;

  // "0.3": a statement of the file: the statement whose text holds its
  // container (kNoStatement for one of the root) and its fingerprint with
  // nested containers left out.
  struct Statement {
    std::uint32_t outer = kNoStatement;
    std::uint32_t outline = 0;
    // Whether its syntax holds an error or a missing token.
    bool has_error = false;
    // "0.5": whether it stands in broken syntax (see mark_broken_syntax).
    bool broken = false;
  };
  static constexpr std::uint16_t kFullText = UINT16_MAX;
  // Groups whose members have more levels than this leave copies out of the
  // search for a level (see choose_endings).
  static constexpr std::uint16_t kDeepLevels = 64;

  // "0.3": a node the walk kept (one that is a symbol, a container or holds
  // a symbol), with the fingerprint of its text with nested containers left
  // out. One per node, so that a symbol's fingerprints at every level cost
  // nothing per level however deep the nesting. Whole texts' fingerprints
  // are kept apart (full_prints_), for symbols' statements alone.
  struct PrintNode {
    std::uint32_t parent = kNoPrintNode;  // none for a statement's: no symbol's levels go higher
    std::uint32_t elided = 0;
  };
  static constexpr std::uint32_t kNoPrintNode = UINT32_MAX;

  // A parsed "0.3" identifier ending: `:@LEVEL-HASH`, `:@sOFFSET-HASH` or
  // `:@sOFFSET-HASH-CONTEXT`, then `:#ORDINAL/COPIES` (0 copies: none).
  struct Fingerprint {
    std::uint16_t level = 0;
    std::uint32_t hash = 0;
    std::uint32_t offset = 0;  // with level kFullText
    bool has_context = false;
    std::uint32_t context = 0;
    std::uint32_t ordinal = 1;
    std::uint32_t copies = 0;
    // "0.5": the identifier ends with `:!`, made where the syntax was broken.
    bool broken_syntax = false;
  };

  CodeFile(std::string path, std::string_view version) : path_(std::move(path)), parser_version_(version) {}

  template <typename Rules>
  static errors::Result<CodeFile> parse_with(CodeFile file, std::string_view extension);
  // Hot, with the tree walk's steps (parser/tree_walk.h).
  template <typename Rules>
  [[gnu::hot]] void parse_file(TSNode root, const Rules& rules);
  // Gives each symbol its ordinal among the symbols with the same identifier.
  void number_symbols();
  // A hash of each id node's own node string, by id node.
  std::vector<std::uint64_t> segment_hashes() const;
  // Whether two node strings spell the same text.
  bool same_segment(const parser::NodeString& a, const parser::NodeString& b) const;
  // For each symbol, the index of the first symbol whose chain of node
  // strings is the same (`segments`: the segment hashes).
  std::vector<std::uint32_t> chain_classes(const std::vector<std::uint64_t>& segments) const;
  // "0.3": picks, for each symbol whose chain others share, the lowest
  // fingerprint that tells it apart, with an ordinal among identical ones.
  std::vector<Ending> choose_endings() const;
  // Per print node, a class that two records share exactly when the prints
  // from their statement's record down to them are the same.
  std::vector<std::uint32_t> print_path_classes() const;
  // The members (symbols with levels) whose levels spell the same prints as
  // another member's up to their statement, sorted (`path_classes`: as
  // print_path_classes answers).
  std::vector<std::uint32_t> twins_among(const std::vector<std::uint32_t>& members,
                                         const std::vector<std::uint32_t>& path_classes) const;
  // The endings, chosen on the first call.
  const std::vector<Ending>& endings() const;
  std::uint32_t print_at(const Symbol& symbol, std::uint16_t level) const;
  std::uint32_t full_print(const Symbol& symbol) const { return full_prints_[symbol.statement_print]; }
  std::string fingerprint_suffix(std::size_t index) const;
  // "0.5": which statements stand in broken syntax, and whether a symbol does.
  void mark_broken_syntax(bool ends_in_error);
  bool in_broken_syntax(const Symbol& symbol) const {
    return guards_broken_syntax_ && symbol.statement != kNoStatement && statements_[symbol.statement].broken;
  }
  // "0.5": cuts the mark `:!` off `id` when the rules guard against broken
  // syntax and `id` ends with it.
  bool cut_broken_syntax_mark(std::string_view& id) const;
  // "0.3": the context of a symbol's statement: the fingerprint of the
  // statement that holds its container, nested containers left out (of the
  // empty text for a statement of the root).
  std::uint32_t context_print(const Symbol& symbol) const;
  // The symbols whose chain (identifier without ending) is exactly `chain`.
  std::vector<std::size_t> chain_candidates(std::string_view chain) const;
  // The symbols, in walk order, whose chain spells the start of `id` and
  // that `keep` lets through (the first only when `first_only`).
  template <typename Keep>
  std::vector<std::size_t> symbols_spelling(std::string_view id, Keep keep, bool first_only) const;
  // "0.3": the candidate `print` names among `candidates` (in walk order).
  std::optional<std::size_t> choose_candidate(const std::vector<std::size_t>& candidates,
                                              const Fingerprint& print) const;
  std::optional<std::size_t> find_by_fingerprint(std::string_view id) const;
  // Whether two id nodes end the same identifier. `known` (empty at first)
  // joins the id nodes found to be the same once a comparison runs deep.
  bool same_id(std::uint32_t a, std::uint32_t b, std::vector<std::uint32_t>& known) const;
  std::uint64_t id_length(std::uint32_t id_node) const;
  std::string_view kind_name(TSSymbol kind) const { return ts_language_symbol_name(grammar_, kind); }
  // How many characters `segment` spells in an identifier, its kind's name
  // being `kind_length` long.
  std::uint64_t segment_length(const parser::NodeString& segment, std::uint64_t kind_length) const;
  // The text a segment carries: the file's bytes, blanks left out when squeezed.
  std::string segment_text(const parser::NodeString& segment) const;
  std::string symbol_id(std::size_t index) const;
  std::string chain_id(const Symbol& symbol) const;
  static std::string ordinal_suffix(std::uint32_t ordinal);
  bool segment_matches(const IdNode& node, std::string_view id) const;

  std::string path_;
  std::string parser_version_;
  std::string content_;
  const TSLanguage* grammar_ = nullptr;
  std::vector<Symbol> symbols_;
  std::vector<IdNode> id_nodes_;
  std::vector<PrintNode> print_nodes_;      // "0.3", by Symbol::print_node
  std::vector<std::uint32_t> full_prints_;  // "0.3", by Symbol::statement_print
  std::vector<Statement> statements_;       // "0.3", by Symbol::statement
  // "0.3": shared by no other file; a pointer so that a built file can move.
  std::unique_ptr<LazyEndings> endings_ = std::make_unique<LazyEndings>();
  bool fingerprints_ = false;          // identifiers end with a fingerprint ("0.3" and later)
  bool local_rivals_ = false;          // "0.4": rivals of one local chain (see parser_v4.h)
  bool guards_broken_syntax_ = false;  // "0.5": the guard against broken syntax (see parser_v5.h)
};

}  // namespace quorvel::code_file
