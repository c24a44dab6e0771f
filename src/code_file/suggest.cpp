// Candidate search and ranking for relink suggestions. Candidates are read
// with the newest identifier rules, so every suggestion carries a "0.5"
// identifier. Identifiers are compared by their chains of node strings, cut
// into their `:`-separated parts: what tells apart symbols of one chain (the
// "0.2" ordinal, the ending of "0.3" and later) says nothing of the place. The longest
// common subsequence of the parts measures how much of the old place a
// candidate keeps.

#include "code_file/suggest.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "code_file/code_file.h"
#include "code_file/file_cache.h"
#include "parser/versions.h"

namespace quorvel::code_file {
namespace {

bool all_of(std::string_view text, std::string_view characters) {
  return !text.empty() && text.find_first_not_of(characters) == std::string_view::npos;
}

// An identifier of `version` split into its chain and, for a fingerprinted one, the
// offset in its statement its ending spells (empty when it spells none).
struct Chain {
  std::string_view text;
  std::string_view offset;
};

// Cuts off the fingerprint `:@LEVEL-HASH`, `:@sOFFSET-HASH` or `:@sOFFSET-HASH-CONTEXT`
// and the `:#ORDINAL/COPIES` after it (and "0.5"'s mark of broken syntax
// `:!` after those), or any other version's ordinal `:#N`. An identifier
// without such an ending is all chain.
Chain chain_of(std::string_view id, std::string_view version) {
  constexpr std::string_view kDigits = "0123456789", kHex = "0123456789abcdef";
  auto cut_ordinal = [&](std::string_view text, std::string_view characters) {
    const auto hash = text.rfind(":#");
    return hash != std::string_view::npos && all_of(text.substr(hash + 2), characters) ? text.substr(0, hash) : text;
  };
  if (!parser::has_fingerprints(version)) return {cut_ordinal(id, kDigits), {}};
  std::string_view marked = id;
  if (version == parser::parser_v5::VERSION) parser::parser_v5::cut_broken_syntax_mark(marked);
  const std::string_view rest = cut_ordinal(marked, "0123456789/");
  const auto at = rest.rfind(":@");
  if (at == std::string_view::npos) return {id, {}};
  const std::string_view ending = rest.substr(at + 2);
  const auto dash = ending.find('-');
  const std::string_view level = ending.substr(0, dash);
  const std::string_view prints = dash == std::string_view::npos ? std::string_view() : ending.substr(dash + 1);
  const bool offset = level.starts_with('s');
  const bool level_ok = offset ? all_of(level.substr(1), kDigits) : all_of(level, kDigits);
  const bool prints_ok = prints.size() == 8 ? all_of(prints, kHex)
                                            : offset && prints.size() == 17 && prints[8] == '-' &&
                                                  all_of(prints.substr(0, 8), kHex) && all_of(prints.substr(9), kHex);
  if (!level_ok || !prints_ok) return {id, {}};
  return {rest.substr(0, at), offset ? level.substr(1) : std::string_view()};
}

std::vector<std::string_view> id_parts(std::string_view chain) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto colon = chain.find(':', start);
    parts.push_back(chain.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) return parts;
    start = colon + 1;
  }
}

// The share of parts an identifier has in common with the old one, in order
// (their longest common subsequence over the longer one's count): 1 for
// equal. Bit-parallel over the old parts, 64 to a word (Allison and Dix):
// bit i of `unmatched` clears when old part i joins the subsequence, and
// each part of the other adds to it where that part stands among the old.
class PlaceSimilarity {
 public:
  explicit PlaceSimilarity(const std::vector<std::string_view>& old_parts)
      : count_(old_parts.size()), words_((old_parts.size() + 63) / 64) {
    for (std::size_t at = 0; at < old_parts.size(); ++at) {
      std::vector<std::uint64_t>& where = positions_[old_parts[at]];
      if (where.empty()) where.assign(words_, 0);
      where[at / 64] |= std::uint64_t{1} << (at % 64);
    }
  }

  double operator()(const std::vector<std::string_view>& parts) const {
    std::vector<std::uint64_t> unmatched(words_, ~std::uint64_t{0});
    for (const std::string_view part : parts) {
      const auto found = positions_.find(part);
      if (found == positions_.end()) continue;
      std::uint64_t carry = 0;
      for (std::size_t word = 0; word < words_; ++word) {
        const std::uint64_t here = found->second[word], bits = unmatched[word];
        const std::uint64_t added = bits + (bits & here);
        const std::uint64_t sum = added + carry;
        carry = (added < bits || sum < added) ? 1 : 0;
        unmatched[word] = sum | (bits & ~here);
      }
    }
    std::size_t still = 0;
    for (std::size_t word = 0; word < words_; ++word) {
      const bool last = word + 1 == words_ && count_ % 64 != 0;
      still += std::popcount(last ? unmatched[word] & ((std::uint64_t{1} << (count_ % 64)) - 1) : unmatched[word]);
    }
    return static_cast<double>(count_ - still) / static_cast<double>(std::max(count_, parts.size()));
  }

 private:
  std::size_t count_, words_;
  std::unordered_map<std::string_view, std::vector<std::uint64_t>> positions_;
};

// Whether the symbol is the name of a declaration (`…:function_declaration:greet:identifier:greet`)
// rather than a use such as a call, whose node string also carries the name.
bool names_a_declaration(const std::vector<std::string_view>& parts, std::string_view name) {
  if (parts.size() < 4 || parts[parts.size() - 3] != name || parts.back() != name) return false;
  const std::string_view kind = parts[parts.size() - 4];
  for (std::string_view ending : {"_declaration", "_definition", "_signature", "_declarator", "_item"}) {
    if (kind.ends_with(ending)) return true;
  }
  for (std::string_view whole :
       {"class", "function", "function_expression", "generator_function", "module", "internal_module"}) {
    if (kind == whole) return true;
  }
  return false;
}

// Whether `parts` is the old place with the old name swapped for `name`
// wherever the old one stood, and nothing else changed.
bool same_place_renamed(const std::vector<std::string_view>& old_parts, std::string_view old_name,
                        const std::vector<std::string_view>& parts, std::string_view name) {
  if (parts.size() != old_parts.size() || parts.back() != name) return false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] != old_parts[i] && !(old_parts[i] == old_name && parts[i] == name)) return false;
  }
  return true;
}

class Ranking {
 public:
  Ranking(const SuggestionQuery& query, std::size_t limit)
      : query_(query),
        limit_(limit),
        old_(chain_of(query.id, query.version)),
        old_parts_(id_parts(old_.text)),
        similarity_(old_parts_) {
    old_is_declaration_ = names_a_declaration(old_parts_, query.name);
  }

  // Same-named symbols of `file`, scored by how much of the old place they
  // keep. In the link's own file (`own`), a fingerprinted link's chain found again
  // means its statement was edited in place: those come first, the one at
  // the link's offset in the statement before the others.
  void add_same_name(const CodeFile& file, const std::string& answer_path, const char* reason, double weight,
                     bool own) {
    for (std::size_t i = 0; i < file.symbol_count(); ++i) {
      if (file.symbol_name(i) != query_.name) continue;
      message::CodeSymbol symbol = file.symbol(i);
      const Chain chain = chain_of(symbol.id, symbol.parser_version);
      if (own && parser::has_fingerprints(query_.version) && chain.text == old_.text) {
        const bool same_offset = !old_.offset.empty() && chain.offset == old_.offset;
        add({std::move(symbol), answer_path, "edited in place", same_offset ? 3.5 : 3.0});
        continue;
      }
      // The same chain elsewhere keeps all of the old place.
      const auto parts = id_parts(chain.text);
      double score = chain.text == old_.text ? 2.0 : similarity_(parts);
      if (old_is_declaration_ && names_a_declaration(parts, symbol.name)) score += 0.5;
      add({std::move(symbol), answer_path, reason, score * weight});
    }
  }

  // Symbols standing where the old one stood under another name, declarations
  // first.
  void add_renamed(const CodeFile& file, const std::string& answer_path) {
    for (std::size_t i = 0; i < file.symbol_count(); ++i) {
      if (file.symbol_name(i) == query_.name) continue;
      message::CodeSymbol symbol = file.symbol(i);
      const auto parts = id_parts(chain_of(symbol.id, symbol.parser_version).text);
      if (!same_place_renamed(old_parts_, query_.name, parts, symbol.name)) continue;
      const double score = 1.0 + (old_is_declaration_ && names_a_declaration(parts, symbol.name) ? 0.5 : 0.0);
      add({std::move(symbol), answer_path, "renamed", score});
    }
  }

  std::vector<Suggestion> best() {
    keep_best();
    return std::move(found_);
  }

 private:
  void add(Suggestion suggestion) {
    found_.push_back(std::move(suggestion));
    // Only the best few are kept as they come: a file may hold many thousands
    // of same-named symbols, each carrying its whole identifier.
    if (found_.size() > limit_ && found_.size() - limit_ >= std::max<std::size_t>(limit_, 64)) keep_best();
  }
  // Stable: among equal scores the link's file comes first, then file order,
  // then position; those kept came before any added after.
  void keep_best() {
    std::stable_sort(found_.begin(), found_.end(),
                     [](const Suggestion& a, const Suggestion& b) { return a.score > b.score; });
    if (found_.size() > limit_) found_.resize(limit_);
  }

  const SuggestionQuery& query_;
  std::size_t limit_;
  Chain old_;
  std::vector<std::string_view> old_parts_;
  PlaceSimilarity similarity_;
  bool old_is_declaration_ = false;
  std::vector<Suggestion> found_;
};

bool has_symbol_named(const CodeFile& file, std::string_view name) {
  for (std::size_t i = 0; i < file.symbol_count(); ++i) {
    if (file.symbol_name(i) == name) return true;
  }
  return false;
}

}  // namespace

std::vector<Suggestion> suggest_symbols(const SuggestionQuery& query, std::size_t limit, std::size_t max_read,
                                        std::size_t max_parsed) {
  constexpr std::string_view kNewest = parser::kNewestVersion;
  if (query.name.empty() || !parser::is_known_version(query.version)) return {};
  Ranking ranking(query, limit);

  // The link's file under the link's rules tells whether it still resolves;
  // the candidates are its symbols under the newest rules. A file that cannot
  // be read or parsed offers no suggestions.
  const auto linked = FileCache::shared().get(query.link_file, query.version);
  if (linked.ok() && linked.value()->find_symbol_by_id(query.id)) return {};
  if (const auto current = query.version == kNewest ? linked : FileCache::shared().get(query.link_file, kNewest);
      current.ok()) {
    const CodeFile& file = *current.value();
    if (has_symbol_named(file, query.name)) {
      ranking.add_same_name(file, query.link_path, "moved in the file", 1.0, true);
    } else {
      ranking.add_renamed(file, query.link_path);
    }
  }

  std::size_t read = 0, parsed = 0;
  for (const auto& [full, answer_path] : query.other_files) {
    if (read == max_read || parsed == max_parsed) break;
    if (full == query.link_file || !has_symbols(full)) continue;
    ++read;
    auto bytes = CodeFile::read_source(full);
    if (!bytes.ok() || bytes.value().find(query.name) == std::string::npos) continue;
    ++parsed;
    // Other files are parsed once and dropped, so they do not push the
    // files being worked on out of the cache.
    const auto file = CodeFile::from_bytes(full, kNewest, std::move(bytes.value()));
    if (file.ok()) ranking.add_same_name(file.value(), answer_path, "moved to another file", 0.9, false);
  }
  return ranking.best();
}

}  // namespace quorvel::code_file
