// Evaluation of the identifier rules of every parser version on real files:
// precision (the share of symbols whose identifier resolves to themselves),
// what a link does under edits applied programmatically (opens its own
// symbol, is broken, or opens another: wrong), identifier length and
// extraction time. Run by bench/identifier_eval.sh, which
// installs the corpus; never part of the test command.
// Usage: quorvel_identifier_eval [samples-per-file] [file...]

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "code_file/code_file.h"
#include "util/files.h"

namespace {

using quorvel::code_file::CodeFile;

const char* const kVersions[] = {"0.1", "0.2", "0.3"};
constexpr int kVersionCount = 3;

// One change to the text: replace [at, at + removed) with `text`.
struct Edit {
  std::uint32_t at;
  std::uint32_t removed;
  std::string text;
};

std::string apply_edits(const std::string& source, std::vector<Edit> edits) {
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
  std::string out;
  std::uint32_t done = 0;
  for (const Edit& edit : edits) {
    out.append(source, done, edit.at - done);
    out += edit.text;
    done = edit.at + edit.removed;
  }
  out.append(source, done);
  return out;
}

// Where a token that started at `offset` starts after the edits; nothing when
// an edit replaced it.
std::optional<std::uint32_t> moved(std::uint32_t offset, const std::vector<Edit>& edits) {
  std::int64_t shift = 0;
  for (const Edit& edit : edits) {
    if (edit.removed > 0 && offset >= edit.at && offset < edit.at + edit.removed) return std::nullopt;
    if (edit.at <= offset) shift += static_cast<std::int64_t>(edit.text.size()) - edit.removed;
  }
  return static_cast<std::uint32_t>(offset + shift);
}

// Byte offsets of line starts, to turn symbol rows and columns into offsets.
std::vector<std::uint32_t> line_starts(const std::string& text) {
  std::vector<std::uint32_t> starts{0};
  for (std::uint32_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') starts.push_back(i + 1);
  }
  return starts;
}

// A built file reduced to what the evaluation compares: symbol start offsets
// and identifiers, and the built file itself, which resolves identifiers as
// the application does.
struct Extracted {
  std::vector<std::uint32_t> starts, ends;
  std::vector<std::string> ids;
  std::optional<CodeFile> file;
  std::size_t numbered = 0;       // identifiers that end with an ordinal
  std::size_t fingerprinted = 0;  // identifiers that end with a fingerprint
};

Extracted extract(const std::string& path, const std::string& text, const char* version) {
  Extracted out;
  auto file = CodeFile::with_parser_version(path, version);
  if (!file) return out;
  const auto lines = line_starts(text);
  for (std::size_t i = 0; i < file->symbol_count(); ++i) {
    const auto s = file->symbol(i);
    out.starts.push_back(lines[s.start_line] + static_cast<std::uint32_t>(s.start_col));
    out.ends.push_back(lines[s.end_line] + static_cast<std::uint32_t>(s.end_col));
    if (s.id.find(":#") != std::string::npos && s.id.rfind(":#") + 2 < s.id.size() &&
        std::all_of(s.id.begin() + static_cast<long>(s.id.rfind(":#") + 2), s.id.end(), ::isdigit)) {
      ++out.numbered;
    }
    if (std::string(version) == "0.3" && s.id.find(":@") != std::string::npos) ++out.fingerprinted;
    out.ids.push_back(s.id);
  }
  out.file = std::move(*file);
  return out;
}

// The syntax tree of the original text, kept as plain records.
struct Node {
  std::string kind;
  std::uint32_t start, end;
  std::uint32_t start_row;
  int parent;
  bool leaf;
};

std::vector<Node> flatten(const std::string& path, const std::string& text) {
  std::vector<Node> nodes;
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, quorvel::code_file::language_grammar(quorvel::code_file::get_language(path)));
  TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(), static_cast<std::uint32_t>(text.size()));
  std::vector<std::pair<TSNode, int>> stack{{ts_tree_root_node(tree), -1}};
  while (!stack.empty()) {
    auto [node, parent] = stack.back();
    stack.pop_back();
    const int index = static_cast<int>(nodes.size());
    nodes.push_back({ts_node_type(node), ts_node_start_byte(node), ts_node_end_byte(node),
                     ts_node_start_point(node).row, parent, ts_node_child_count(node) == 0});
    for (std::uint32_t i = ts_node_child_count(node); i-- > 0;) stack.emplace_back(ts_node_child(node, i), index);
  }
  ts_tree_delete(tree);
  ts_parser_delete(parser);
  return nodes;  // pre-order: leaves are in source order
}

bool one_of(const std::string& kind, std::initializer_list<const char*> kinds) {
  for (const char* k : kinds) {
    if (kind == k) return true;
  }
  return false;
}

// The innermost ancestor of `node` whose parent is one of `containers`.
int enclosing(const std::vector<Node>& nodes, int node, std::initializer_list<const char*> containers) {
  for (int at = node; at >= 0 && nodes[at].parent >= 0; at = nodes[at].parent) {
    if (one_of(nodes[nodes[at].parent].kind, containers)) return at;
  }
  return -1;
}

struct Language {
  std::string name;
  std::string comment, function, method, separator_hint;
};

Language language_of(const std::string& path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  if (ext == ".rs") return {"rust", "// edited\n\n\n", "fn quorvel_inserted() {}\n", "fn quorvel_inserted() {}\n", ""};
  if (ext == ".css") return {"css", "/* edited */\n\n\n", ".quorvel-inserted { color: red; }\n", "", ""};
  const std::string name = ext == ".tsx" ? "tsx" : ext == ".ts" ? "typescript" : "javascript";
  return {name, "// edited\n\n\n", "function quorvelInserted() { return 0; }\n", "quorvelInserted() { return 0; }\n",
          ""};
}

// One trial: an edit and the symbols (indexes into the original's symbols)
// whose survival it measures.
struct Trial {
  std::vector<Edit> edits;
  std::vector<std::size_t> measured;
};

constexpr const char* kEditNames[] = {"lines at top",    "function before", "sibling after",   "rename other",
                                      "reformat line",   "same-shaped bef", "earlier deleted", "own stmt edited",
                                      "duplicate above", "same-shaped=own"};
constexpr int kEditCount = 10;

// Of the measured links that resolved to their own symbol before the edit:
// how many open it after (own), open nothing (broken) or another (wrong).
struct Tally {
  std::size_t total = 0, own = 0, broken = 0, wrong = 0;
};

struct LanguageStats {
  std::size_t files = 0, symbols = 0, precise[kVersionCount] = {}, numbered[kVersionCount] = {}, fingerprinted = 0;
  double id_bytes[kVersionCount] = {};
  Tally edits[kEditCount][kVersionCount];
};

// Evenly spread picks of at most `count` items.
template <typename T>
std::vector<T> spread(const std::vector<T>& items, std::size_t count) {
  if (items.size() <= count) return items;
  std::vector<T> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(items[i * items.size() / count]);
  return out;
}

std::vector<Trial> make_trials(int type, const std::string& text, const std::vector<Node>& nodes,
                               const std::vector<int>& symbol_nodes, const Language& lang, std::size_t samples) {
  std::vector<Trial> trials;
  const std::size_t n = symbol_nodes.size();
  auto inside = [&](int node, std::size_t s) {
    return nodes[symbol_nodes[s]].start >= nodes[node].start && nodes[symbol_nodes[s]].end <= nodes[node].end;
  };
  // The enclosing declaration: the innermost function, class, method, item,
  // rule or test block (a call statement that takes a callback) that sits
  // directly in a file, block, class or impl body.
  auto declaration = [&](int node) {
    for (int at = node; at >= 0 && nodes[at].parent >= 0; at = nodes[at].parent) {
      if (!one_of(nodes[nodes[at].parent].kind, {"program", "statement_block", "class_body", "source_file",
                                                 "declaration_list", "block", "stylesheet"})) {
        continue;
      }
      if (one_of(nodes[at].kind, {"function_declaration",
                                  "generator_function_declaration",
                                  "class_declaration",
                                  "abstract_class_declaration",
                                  "method_definition",
                                  "interface_declaration",
                                  "type_alias_declaration",
                                  "enum_declaration",
                                  "function_signature",
                                  "method_signature",
                                  "lexical_declaration",
                                  "variable_declaration",
                                  "function_item",
                                  "impl_item",
                                  "struct_item",
                                  "enum_item",
                                  "trait_item",
                                  "mod_item",
                                  "macro_definition",
                                  "const_item",
                                  "static_item",
                                  "type_item",
                                  "rule_set",
                                  "media_statement",
                                  "keyframes_statement"})) {
        return at;
      }
      if (nodes[at].kind == "expression_statement" || nodes[at].kind == "export_statement") {
        const std::string body = text.substr(nodes[at].start, nodes[at].end - nodes[at].start);
        if (body.find("=>") != std::string::npos || body.find("function") != std::string::npos ||
            nodes[at].kind == "export_statement") {
          return at;
        }
      }
    }
    return -1;
  };
  // The statement around a symbol: its ancestor that sits in a block, a body
  // or a list of members or fields.
  auto statement_of = [&](int node) {
    return enclosing(
        nodes, node,
        {"program", "statement_block", "class_body", "source_file", "declaration_list", "block", "stylesheet",
         "switch_body", "object", "field_declaration_list", "enum_variant_list", "interface_body", "object_type"});
  };
  const auto starts = line_starts(text);
  auto line_text = [&](std::uint32_t row) {
    const std::size_t end = row + 1 < starts.size() ? starts[row + 1] - 1 : text.size();
    return text.substr(starts[row], end - starts[row]);
  };
  auto indent = [](const std::string& line) {
    const auto at = line.find_first_not_of(" \t");
    return at == std::string::npos ? line.size() : at;
  };
  auto holds_word = [](const std::string& line, const std::string& word) {
    auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '-'; };
    for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
      if ((at == 0 || !part(line[at - 1])) && (at + word.size() == line.size() || !part(line[at + word.size()]))) {
        return true;
      }
    }
    return false;
  };
  switch (type) {
    case 5:
    case 6:
    case 9: {
      // The nearest earlier line of the same block (same indentation, no
      // shallower line between) that holds the symbol's name.
      std::vector<std::pair<std::size_t, std::uint32_t>> picks;
      for (std::size_t s = 0; s < n; ++s) {
        const Node& token = nodes[symbol_nodes[s]];
        const std::string name = text.substr(token.start, token.end - token.start);
        const std::string line = line_text(token.start_row);
        const std::size_t depth = indent(line);
        if (depth == line.size()) continue;
        for (std::uint32_t row = token.start_row, looked = 0; row-- > 0 && looked < 400; ++looked) {
          const std::string earlier = line_text(row);
          const std::size_t at = indent(earlier);
          if (at == earlier.size() || at > depth) continue;
          if (at < depth) break;
          if (holds_word(earlier, name)) {
            // Type 9: the nearest such line is the symbol's own line again,
            // so the insertion is an exact duplicate; type 5 the others.
            auto squeezed = [](std::string line_text_copy) {
              std::erase_if(line_text_copy, [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
              return line_text_copy;
            };
            if ((type == 9) == (squeezed(earlier) == squeezed(line)) || type == 6) picks.emplace_back(s, row);
            break;
          }
        }
      }
      for (const auto& [s, row] : spread(picks, samples)) {
        const std::uint32_t own_row = nodes[symbol_nodes[s]].start_row;
        const std::string earlier = line_text(row);
        if (type != 6) {
          trials.push_back({{{starts[own_row], 0, earlier + "\n"}}, {s}});
        } else {
          trials.push_back({{{starts[row], static_cast<std::uint32_t>(earlier.size() + 1), ""}}, {s}});
        }
      }
      break;
    }
    case 7: {
      // Another token of the symbol's own statement changed: the nearest
      // named leaf after it, else before it.
      std::vector<std::pair<std::size_t, int>> picks;
      for (std::size_t s = 0; s < n; ++s) {
        const int st = statement_of(symbol_nodes[s]);
        if (st < 0) continue;
        int before = -1, after = -1;
        for (int i = st + 1; i < static_cast<int>(nodes.size()) && nodes[i].end <= nodes[st].end &&
                             nodes[i].start >= nodes[st].start && after < 0;
             ++i) {
          if (!nodes[i].leaf || i == symbol_nodes[s] || nodes[i].end == nodes[i].start) continue;
          if (!one_of(nodes[i].kind,
                      {"identifier", "property_identifier", "number", "string_fragment", "integer_literal",
                       "float_literal", "field_identifier", "type_identifier", "plain_value", "integer_value",
                       "shorthand_property_identifier", "class_name", "tag_name", "property_name"})) {
            continue;
          }
          if (nodes[i].start < nodes[symbol_nodes[s]].start) before = i;
          else after = i;
        }
        const int leaf = after >= 0 ? after : before;
        if (leaf >= 0) picks.emplace_back(s, leaf);
      }
      for (const auto& [s, leaf] : spread(picks, samples)) {
        const std::string suffix = nodes[leaf].kind.find("number") != std::string::npos ||
                                           nodes[leaf].kind.find("literal") != std::string::npos ||
                                           nodes[leaf].kind == "integer_value"
                                       ? "9"
                                       : "Q";
        trials.push_back({{{nodes[leaf].end, 0, suffix}}, {s}});
      }
      break;
    }
    case 0: {
      Trial trial{{{0, 0, lang.comment}}, {}};
      for (std::size_t s = 0; s < n; ++s) trial.measured.push_back(s);
      trials.push_back(trial);
      break;
    }
    case 1: {
      std::vector<int> decls;
      for (std::size_t s = 0; s < n; ++s) {
        const int d = declaration(symbol_nodes[s]);
        if (d >= 0 && (decls.empty() || decls.back() != d)) decls.push_back(d);
      }
      std::sort(decls.begin(), decls.end());
      decls.erase(std::unique(decls.begin(), decls.end()), decls.end());
      for (int d : spread(decls, samples)) {
        const bool member = one_of(nodes[nodes[d].parent].kind, {"class_body"});
        Trial trial{{{nodes[d].start, 0, member ? lang.method : lang.function}}, {}};
        for (std::size_t s = 0; s < n; ++s) {
          if (inside(d, s)) trial.measured.push_back(s);
        }
        trials.push_back(trial);
      }
      break;
    }
    case 2:
    case 8: {
      std::vector<int> statements;
      for (std::size_t s = 0; s < n; ++s) {
        const int st = enclosing(
            nodes, symbol_nodes[s],
            {"program", "statement_block", "class_body", "source_file", "declaration_list", "block", "stylesheet",
             "switch_body", "object", "field_declaration_list", "enum_variant_list", "interface_body", "object_type"});
        if (st >= 0) statements.push_back(st);
      }
      std::sort(statements.begin(), statements.end());
      statements.erase(std::unique(statements.begin(), statements.end()), statements.end());
      // Only statements that stay valid when repeated: in a Rust or CSS block
      // a tail expression or a last declaration without ";" does not.
      std::vector<int> repeatable;
      for (int st : statements) {
        const std::string& container = nodes[nodes[st].parent].kind;
        const char last = text[nodes[st].end - 1];
        if (container == "block" && last != ';' && last != '}') continue;
        if (container == "block" && lang.name == "rust" && nodes[st].kind.find("_item") == std::string::npos &&
            !one_of(nodes[st].kind, {"expression_statement", "let_declaration"})) {
          continue;
        }
        repeatable.push_back(st);
      }
      for (int st : spread(repeatable, samples)) {
        const std::string& container = nodes[nodes[st].parent].kind;
        const std::string separator = one_of(container, {"object", "field_declaration_list", "enum_variant_list"})
                                          ? ", "
                                      : one_of(container, {"interface_body", "object_type"}) ? "; "
                                                                                             : "\n";
        const std::string copy = text.substr(nodes[st].start, nodes[st].end - nodes[st].start);
        // Type 2 appends the copy after the statement, type 8 puts it above.
        Trial trial{{type == 2 ? Edit{nodes[st].end, 0, separator + copy} : Edit{nodes[st].start, 0, copy + separator}},
                    {}};
        for (std::size_t s = 0; s < n; ++s) {
          if (inside(st, s)) trial.measured.push_back(s);
        }
        trials.push_back(trial);
      }
      break;
    }
    case 3: {
      std::vector<std::size_t> all(n);
      for (std::size_t s = 0; s < n; ++s) all[s] = s;
      for (std::size_t target : spread(all, samples)) {
        const Node& token = nodes[symbol_nodes[target]];
        const std::string suffix = lang.name == "css" ? "-renamed" : "Renamed";
        Trial trial{{{token.end, 0, suffix}}, {}};
        const int d = declaration(symbol_nodes[target]);
        for (std::size_t s = 0; s < n; ++s) {
          if (s != target && (d < 0 ? false : !inside(d, s))) trial.measured.push_back(s);
        }
        trials.push_back(trial);
      }
      break;
    }
    case 4: {
      std::map<std::uint32_t, std::vector<std::size_t>> by_row;
      for (std::size_t s = 0; s < n; ++s) by_row[nodes[symbol_nodes[s]].start_row].push_back(s);
      std::vector<std::uint32_t> rows;
      rows.reserve(by_row.size());
      for (const auto& [row, _] : by_row) rows.push_back(row);
      std::vector<int> leaves;
      for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
        if (nodes[i].leaf && nodes[i].end > nodes[i].start) leaves.push_back(i);
      }
      for (std::uint32_t row : spread(rows, samples)) {
        Trial trial;
        for (std::size_t i = 0; i + 1 < leaves.size(); ++i) {
          const Node& left = nodes[leaves[i]];
          const Node& right = nodes[leaves[i + 1]];
          if (left.start_row != row || right.start_row != row || right.start < left.end) continue;
          if (one_of(left.kind, {"\"", "'", "`"})) continue;
          const std::string gap = text.substr(left.end, right.start - left.end);
          const bool blank = !gap.empty() && gap.find_first_not_of(" \t") == std::string::npos;
          if (blank || (gap.empty() && left.kind == ",")) trial.edits.push_back({left.end, 0, " "});
        }
        if (trial.edits.empty()) continue;
        trial.measured = by_row[row];
        trials.push_back(trial);
      }
      break;
    }
  }
  return trials;
}

double cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): running out of memory may end a measuring tool
int main(int argc, char** argv) {
  std::size_t samples = 25;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i == 1 && !arg.empty() && std::all_of(arg.begin(), arg.end(), ::isdigit)) samples = std::stoul(arg);
    else files.push_back(arg);
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [samples-per-file] file...\n", argv[0]);
    return 2;
  }
  const auto scratch = std::filesystem::temp_directory_path() /
                       ("quorvel-identifier-eval-" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);

  // Extraction time: building a CodeFile with identifiers, per version, on
  // the largest file given, in interleaved rounds of CPU time; measured
  // before the evaluation so that both versions meet the same fresh heap.
  const std::string& largest = *std::max_element(files.begin(), files.end(), [](const auto& a, const auto& b) {
    return std::filesystem::file_size(a) < std::filesystem::file_size(b);
  });
  constexpr int kRounds = 15;
  std::vector<double> times[kVersionCount];
  for (int round = 0; round < kRounds; ++round) {
    for (int k = 0; k < kVersionCount; ++k) {
      const int v = round % 2 ? kVersionCount - 1 - k : k;
      const double start = cpu_ms();
      const auto file = CodeFile::with_parser_version(largest, kVersions[v]);
      times[v].push_back(cpu_ms() - start);
      if (!file) return 1;
    }
  }
  std::map<std::string, LanguageStats> stats;
  for (const std::string& path : files) {
    const auto read = quorvel::util::read_file(path);
    if (!read.ok()) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      return 1;
    }
    const std::string& text = read.value();
    const Language lang = language_of(path);
    LanguageStats& st = stats[lang.name];
    const std::string edited_path = (scratch / ("edited" + std::filesystem::path(path).extension().string())).string();

    Extracted base[kVersionCount];
    for (int v = 0; v < kVersionCount; ++v) base[v] = extract(path, text, kVersions[v]);
    const std::size_t n = base[0].ids.size();
    if (n == 0 || base[1].ids.size() != n || base[2].ids.size() != n) {
      std::fprintf(stderr, "skipped %s: %zu / %zu / %zu symbols\n", path.c_str(), n, base[1].ids.size(),
                   base[2].ids.size());
      continue;
    }
    ++st.files;
    st.symbols += n;
    st.fingerprinted += base[2].fingerprinted;
    // precise[v][s]: the symbol's identifier opens the symbol itself.
    std::vector<bool> precise[kVersionCount];
    for (int v = 0; v < kVersionCount; ++v) {
      st.numbered[v] += base[v].numbered;
      const auto resolved = base[v].file->find_symbols_by_ids(base[v].ids);
      for (std::size_t s = 0; s < n; ++s) {
        st.id_bytes[v] += static_cast<double>(base[v].ids[s].size());
        precise[v].push_back(resolved[s] == s);
        st.precise[v] += resolved[s] == s;
      }
    }

    // Symbol nodes of the original tree, matched by start and end offsets.
    const auto nodes = flatten(path, text);
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> by_range;
    for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i) by_range[{nodes[i].start, nodes[i].end}] = i;
    std::vector<int> symbol_nodes;
    for (std::size_t s = 0; s < n; ++s) symbol_nodes.push_back(by_range.at({base[0].starts[s], base[0].ends[s]}));

    for (int type = 0; type < kEditCount; ++type) {
      for (const Trial& trial : make_trials(type, text, nodes, symbol_nodes, lang, samples)) {
        const std::string edited = apply_edits(text, trial.edits);
        std::ofstream(edited_path, std::ios::binary | std::ios::trunc) << edited;
        std::set<std::size_t> own_before;  // symbols whose link of the version before the newest stays own
        for (int v = 0; v < kVersionCount; ++v) {
          const Extracted after = extract(edited_path, edited, kVersions[v]);
          Tally& tally = st.edits[type][v];
          std::vector<std::string> ids;
          std::vector<std::size_t> asked;
          for (std::size_t s : trial.measured) {
            if (!precise[v][s] || !moved(base[v].starts[s], trial.edits)) continue;
            ids.push_back(base[v].ids[s]);
            asked.push_back(s);
          }
          if (ids.empty()) continue;
          const auto found = after.file ? after.file->find_symbols_by_ids(ids)
                                        : std::vector<std::optional<std::size_t>>(ids.size());
          for (std::size_t k = 0; k < ids.size(); ++k) {
            ++tally.total;
            if (!found[k]) {
              ++tally.broken;
              // QUORVEL_EVAL_LOST=1 lists the links of the newest version that break where the version
              // before it stays own.
              if (v == kVersionCount - 1 && own_before.contains(asked[k]) && std::getenv("QUORVEL_EVAL_LOST")) {
                const std::uint32_t at = *moved(base[v].starts[asked[k]], trial.edits);
                std::fprintf(stderr, "lost: %s [%s] %s\n  near: %s\n", path.c_str(), kEditNames[type], ids[k].c_str(),
                             edited.substr(at > 80 ? at - 80 : 0, 160).c_str());
              }
            } else if (after.starts[*found[k]] == *moved(base[v].starts[asked[k]], trial.edits)) {
              ++tally.own;
              if (v == kVersionCount - 2) own_before.insert(asked[k]);
            } else {
              ++tally.wrong;
              // QUORVEL_EVAL_WRONG=1 lists the links of the newest version that open another symbol.
              if (v == kVersionCount - 1 && std::getenv("QUORVEL_EVAL_WRONG")) {
                std::fprintf(stderr, "wrong: %s [%s] %s\n  -> %s\n", path.c_str(), kEditNames[type], ids[k].c_str(),
                             after.ids[*found[k]].c_str());
              }
            }
          }
        }
      }
    }
    std::fprintf(stderr, "%s: %zu symbols\n", path.c_str(), n);
  }
  std::filesystem::remove_all(scratch);

  auto pct = [](std::size_t part, std::size_t whole) {
    return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
  };
  double load[3] = {};
  if (::getloadavg(load, 3) < 0) load[0] = -1;
  std::printf("\nLoad average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  std::printf("\nPrecision: share of symbols whose identifier resolves to themselves\n");
  std::printf("%-11s %5s %8s | %8s %8s %8s | %7s %7s %7s | %7s %7s\n", "language", "files", "symbols", "prec 0.1",
              "prec 0.2", "prec 0.3", "len 0.1", "len 0.2", "len 0.3", "ord 0.2", "fp 0.3");
  LanguageStats all;
  auto precision_row = [&](const std::string& name, const LanguageStats& st) {
    const auto count = static_cast<double>(st.symbols);
    std::printf("%-11s %5zu %8zu | %7.2f%% %7.2f%% %7.3f%% | %7.1f %7.1f %7.1f | %6.2f%% %6.2f%%\n", name.c_str(),
                st.files, st.symbols, pct(st.precise[0], st.symbols), pct(st.precise[1], st.symbols),
                pct(st.precise[2], st.symbols), st.id_bytes[0] / count, st.id_bytes[1] / count, st.id_bytes[2] / count,
                pct(st.numbered[1], st.symbols), pct(st.fingerprinted, st.symbols));
  };
  for (const auto& [name, st] : stats) {
    precision_row(name, st);
    all.files += st.files;
    all.symbols += st.symbols;
    all.fingerprinted += st.fingerprinted;
    for (int v = 0; v < kVersionCount; ++v) {
      all.precise[v] += st.precise[v];
      all.numbered[v] += st.numbered[v];
      all.id_bytes[v] += st.id_bytes[v];
      for (int type = 0; type < kEditCount; ++type) {
        all.edits[type][v].total += st.edits[type][v].total;
        all.edits[type][v].own += st.edits[type][v].own;
        all.edits[type][v].broken += st.edits[type][v].broken;
        all.edits[type][v].wrong += st.edits[type][v].wrong;
      }
    }
  }
  precision_row("all", all);

  std::printf(
      "\nLinks under edits: of the measured links that opened their own symbol before the edit, the share that "
      "opens it after (own), opens nothing (broken) or opens another symbol (wrong)\n");
  std::printf("%-11s %-16s %6s | %-23s | %-23s | %-23s\n", "language", "edit", "links", "0.1 own/broken/wrong",
              "0.2 own/broken/wrong", "0.3 own/broken/wrong");
  auto edit_rows = [&](const std::string& name, const LanguageStats& st) {
    for (int type = 0; type < kEditCount; ++type) {
      const Tally* t = st.edits[type];
      std::printf("%-11s %-16s %6zu", name.c_str(), kEditNames[type], t[2].total);
      for (int v = 0; v < kVersionCount; ++v) {
        std::printf(" | %6.2f %6.2f %7.2f%%", pct(t[v].own, t[v].total), pct(t[v].broken, t[v].total),
                    pct(t[v].wrong, t[v].total));
      }
      std::printf("\n");
    }
  };
  for (const auto& [name, st] : stats) edit_rows(name, st);
  edit_rows("all", all);

  std::printf("\nExtraction time (CodeFile with identifiers), %s, %ju bytes, %d interleaved rounds\n",
              std::filesystem::path(largest).filename().c_str(),
              static_cast<std::uintmax_t>(std::filesystem::file_size(largest)), kRounds);
  double median[kVersionCount], fastest[kVersionCount];
  for (int v = 0; v < kVersionCount; ++v) {
    std::sort(times[v].begin(), times[v].end());
    median[v] = times[v][kRounds / 2];
    fastest[v] = times[v][0];
    std::printf("  %s: median %8.1f ms, fastest %8.1f ms\n", kVersions[v], median[v], fastest[v]);
  }
  std::printf("  0.2 / 0.1: median %.3f, fastest %.3f\n", median[1] / median[0], fastest[1] / fastest[0]);
  std::printf("  0.3 / 0.1: median %.3f, fastest %.3f\n", median[2] / median[0], fastest[2] / fastest[0]);
  return 0;
}
