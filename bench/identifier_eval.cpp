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
#include "parser/versions.h"
#include "platform/platform.h"
#include "util/files.h"

namespace {

using quorvel::code_file::CodeFile;

const char* const kVersions[] = {"0.1", "0.2", "0.3", "0.4", "0.5"};
constexpr int kVersionCount = 5;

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
    if (quorvel::parser::has_fingerprints(version) && s.id.find(":@") != std::string::npos) ++out.fingerprinted;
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

using Kinds = std::vector<std::string>;

bool one_of(const std::string& kind, const Kinds& kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The innermost ancestor of `node` whose parent is one of `containers`.
int enclosing(const std::vector<Node>& nodes, int node, const Kinds& containers) {
  for (int at = node; at >= 0 && nodes[at].parent >= 0; at = nodes[at].parent) {
    if (one_of(nodes[nodes[at].parent].kind, containers)) return at;
  }
  return -1;
}

// What the edits of a language insert and the node kinds of its grammar they
// look for.
struct Language {
  std::string name;
  std::string comment;   // lines put at the top of the file
  std::string function;  // a declaration valid beside the declarations of `function_scopes`
  std::string method;    // one valid beside those of `method_scopes`
  std::string rename_suffix = "Renamed";
  // Declarations: a node of one of these kinds whose parent is a scope.
  Kinds function_scopes, method_scopes, declarations;
  // Lists of statements or members, by what goes between two of them.
  Kinds line_lists, comma_lists, semicolon_lists;
  // Named leaves that "own statement edited" changes: numbers take a digit,
  // the others a letter.
  Kinds leaves, numbers;
  // An expression or export statement that holds a callback (a test block)
  // is a declaration.
  bool callback_statements = false;
  // A statement of a "block" is repeated only when it ends with ";" or "}"
  // (a Rust tail expression, a CSS last declaration does not).
  bool block_tails = false;
  // Inserted declarations and repeated statements go on lines of their own,
  // indented as the one beside them (Python and Ruby need it, the others read
  // the same); a statement is repeated only when it starts its line and no
  // ";" or ":" follows it (a C struct, an access specifier). Only plain
  // decimal numbers are edited, as "10L" or "0b1" would not stay valid.
  bool own_lines = false;
};

// JavaScript, TypeScript, Rust and CSS share one table; their edits have
// looked for these kinds from the start.
Language web_or_rust(std::string name, std::string comment, std::string function, std::string method) {
  Language lang;
  lang.name = std::move(name);
  lang.comment = std::move(comment);
  lang.function = std::move(function);
  lang.method = std::move(method);
  lang.function_scopes = {"program", "statement_block", "source_file", "declaration_list", "block", "stylesheet"};
  lang.method_scopes = {"class_body"};
  lang.declarations = {"function_declaration",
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
                       "keyframes_statement"};
  lang.line_lists = {"program",          "statement_block", "class_body", "source_file",
                     "declaration_list", "block",           "stylesheet", "switch_body"};
  lang.comma_lists = {"object", "field_declaration_list", "enum_variant_list"};
  lang.semicolon_lists = {"interface_body", "object_type"};
  lang.leaves = {"identifier",
                 "property_identifier",
                 "number",
                 "string_fragment",
                 "integer_literal",
                 "float_literal",
                 "field_identifier",
                 "type_identifier",
                 "plain_value",
                 "integer_value",
                 "shorthand_property_identifier",
                 "class_name",
                 "tag_name",
                 "property_name"};
  lang.numbers = {"number", "integer_literal", "float_literal", "integer_value"};
  lang.callback_statements = true;
  lang.block_tails = true;
  return lang;
}

Language language_of(const std::string& path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  if (ext == ".rs") {
    return web_or_rust("rust", "// edited\n\n\n", "fn quorvel_inserted() {}\n", "fn quorvel_inserted() {}\n");
  }
  if (ext == ".css") {
    Language css = web_or_rust("css", "/* edited */\n\n\n", ".quorvel-inserted { color: red; }\n", "");
    css.rename_suffix = "-renamed";
    return css;
  }
  if (ext == ".js" || ext == ".jsx" || ext == ".ts" || ext == ".tsx") {
    return web_or_rust(ext == ".tsx"  ? "tsx"
                       : ext == ".ts" ? "typescript"
                                      : "javascript",
                       "// edited\n\n\n", "function quorvelInserted() { return 0; }\n",
                       "quorvelInserted() { return 0; }\n");
  }
  Language lang;
  lang.own_lines = true;
  if (ext == ".py" || ext == ".pyi") {
    lang.name = "python";
    lang.comment = "# edited\n\n\n";
    lang.function = "def quorvel_inserted(): return 0\n";
    lang.function_scopes = {"module", "block"};
    lang.declarations = {"function_definition", "class_definition", "decorated_definition", "expression_statement"};
    lang.line_lists = {"module", "block"};
    lang.leaves = {"identifier", "integer", "float", "string_content"};
    lang.numbers = {"integer", "float"};
  } else if (ext == ".go") {
    lang.name = "go";
    lang.comment = "// edited\n\n\n";
    lang.function = "func quorvelInserted() int { return 0 }\n";
    lang.function_scopes = {"source_file"};
    lang.declarations = {"function_declaration", "method_declaration", "type_declaration", "const_declaration",
                         "var_declaration"};
    lang.line_lists = {"source_file",
                       "block",
                       "field_declaration_list",
                       "interface_type",
                       "const_declaration",
                       "var_declaration",
                       "type_declaration",
                       "import_spec_list",
                       "expression_case",
                       "default_case",
                       "type_case",
                       "communication_case"};
    lang.comma_lists = {"literal_value"};
    lang.leaves = {"identifier",
                   "field_identifier",
                   "type_identifier",
                   "package_identifier",
                   "int_literal",
                   "float_literal",
                   "interpreted_string_literal_content"};
    lang.numbers = {"int_literal", "float_literal"};
  } else if (ext == ".java") {
    lang.name = "java";
    lang.comment = "// edited\n\n\n";
    lang.function = "class QuorvelInserted {}\n";
    lang.method = "int quorvelInserted() { return 0; }\n";
    lang.function_scopes = {"program"};
    lang.method_scopes = {"class_body", "enum_body_declarations"};
    lang.declarations = {"class_declaration",       "interface_declaration",       "enum_declaration",
                         "record_declaration",      "annotation_type_declaration", "method_declaration",
                         "constructor_declaration", "field_declaration",           "static_initializer"};
    lang.line_lists = {"program",
                       "block",
                       "class_body",
                       "constructor_body",
                       "interface_body",
                       "enum_body_declarations",
                       "switch_block_statement_group",
                       "annotation_type_body"};
    lang.comma_lists = {"array_initializer"};
    lang.leaves = {"identifier", "type_identifier", "decimal_integer_literal", "decimal_floating_point_literal",
                   "string_fragment"};
    lang.numbers = {"decimal_integer_literal", "decimal_floating_point_literal"};
  } else if (ext == ".c" || ext == ".h" || ext == ".cc" || ext == ".cpp" || ext == ".cxx" || ext == ".hh" ||
             ext == ".hpp" || ext == ".hxx") {
    const bool c = ext == ".c" || ext == ".h";
    lang.name = c ? "c" : "cpp";
    lang.comment = "/* edited */\n\n\n";
    lang.function = "static int quorvel_inserted(void) { return 0; }\n";
    lang.function_scopes = {"translation_unit"};
    lang.declarations = {"function_definition", "declaration",     "type_definition", "struct_specifier",
                         "enum_specifier",      "union_specifier", "preproc_def",     "preproc_function_def"};
    lang.line_lists = {"translation_unit", "compound_statement", "field_declaration_list", "case_statement",
                       "preproc_if",       "preproc_ifdef",      "preproc_else",           "preproc_elif"};
    lang.comma_lists = {"enumerator_list", "initializer_list"};
    lang.leaves = {"identifier", "field_identifier", "type_identifier", "number_literal", "string_content"};
    lang.numbers = {"number_literal"};
    if (!c) {
      lang.method = "int quorvel_inserted() { return 0; }\n";
      lang.function_scopes.emplace_back("declaration_list");  // a namespace, extern "C"
      lang.method_scopes = {"field_declaration_list"};
      for (const char* kind : {"template_declaration", "namespace_definition", "class_specifier", "field_declaration",
                               "alias_declaration", "using_declaration"}) {
        lang.declarations.emplace_back(kind);
      }
      lang.line_lists.emplace_back("declaration_list");
      lang.leaves.emplace_back("namespace_identifier");
    }
  } else if (ext == ".rb" || ext == ".rake") {
    lang.name = "ruby";
    lang.comment = "# edited\n\n\n";
    lang.function = "def quorvel_inserted; 0; end\n";
    lang.function_scopes = {"program", "body_statement"};
    lang.declarations = {"method", "singleton_method", "class", "module", "singleton_class", "assignment", "call"};
    lang.line_lists = {"program", "body_statement", "then", "else", "block_body", "begin", "ensure"};
    lang.comma_lists = {"hash", "array"};
    lang.leaves = {"identifier", "constant", "instance_variable", "simple_symbol", "hash_key_symbol",
                   "integer",    "float",    "string_content"};
    lang.numbers = {"integer", "float"};
  } else if (ext == ".php") {
    lang.name = "php";
    lang.comment = "<!-- edited -->\n\n\n";  // before "<?php": the page's text
    lang.function = "function quorvel_inserted() { return 0; }\n";
    lang.method = "public function quorvelInserted() { return 0; }\n";
    lang.function_scopes = {"program", "compound_statement"};
    lang.method_scopes = {"declaration_list"};
    lang.declarations = {"function_definition",  "class_declaration", "interface_declaration",
                         "trait_declaration",    "enum_declaration",  "method_declaration",
                         "property_declaration", "const_declaration", "expression_statement"};
    lang.line_lists = {"program",        "compound_statement", "declaration_list",
                       "case_statement", "default_statement",  "enum_declaration_list"};
    lang.comma_lists = {"array_creation_expression"};
    lang.leaves = {"name", "integer", "float", "string_content"};
    lang.numbers = {"integer", "float"};
  } else {
    lang.name = ext;
  }
  return lang;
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
  std::size_t files = 0, symbols = 0, precise[kVersionCount] = {}, numbered[kVersionCount] = {};
  std::size_t fingerprinted[kVersionCount] = {};
  std::size_t counted[kVersionCount] = {};  // symbols under each version: none where its rules have no symbols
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
      const std::string& parent = nodes[nodes[at].parent].kind;
      if (!one_of(parent, lang.function_scopes) && !one_of(parent, lang.method_scopes)) continue;
      if (one_of(nodes[at].kind, lang.declarations)) return at;
      if (lang.callback_statements &&
          (nodes[at].kind == "expression_statement" || nodes[at].kind == "export_statement")) {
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
  Kinds lists = lang.line_lists;
  lists.insert(lists.end(), lang.comma_lists.begin(), lang.comma_lists.end());
  lists.insert(lists.end(), lang.semicolon_lists.begin(), lang.semicolon_lists.end());
  auto statement_of = [&](int node) { return enclosing(nodes, node, lists); };
  // The blanks before `node` on its line when nothing else is before it there.
  auto line_indent = [&](int node) -> std::optional<std::string> {
    const std::uint32_t start = nodes[node].start;
    std::uint32_t from = start;
    while (from > 0 && (text[from - 1] == ' ' || text[from - 1] == '\t')) --from;
    if (from > 0 && text[from - 1] != '\n') return std::nullopt;
    return text.substr(from, start - from);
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
      // A number that takes one more digit and stays valid: digits and a
      // point, no leading zero (other leaves take a letter).
      auto plain_number = [&](int leaf) {
        if (!one_of(nodes[leaf].kind, lang.numbers)) return true;
        const std::string number = text.substr(nodes[leaf].start, nodes[leaf].end - nodes[leaf].start);
        return number.find_first_not_of("0123456789._") == std::string::npos &&
               (number[0] != '0' || number.rfind("0.", 0) == 0);
      };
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
          if (!one_of(nodes[i].kind, lang.leaves) || (lang.own_lines && !plain_number(i))) continue;
          if (nodes[i].start < nodes[symbol_nodes[s]].start) before = i;
          else after = i;
        }
        const int leaf = after >= 0 ? after : before;
        if (leaf >= 0) picks.emplace_back(s, leaf);
      }
      for (const auto& [s, leaf] : spread(picks, samples)) {
        trials.push_back({{{nodes[leaf].end, 0, one_of(nodes[leaf].kind, lang.numbers) ? "9" : "Q"}}, {s}});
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
        const bool member = one_of(nodes[nodes[d].parent].kind, lang.method_scopes);
        std::string inserted = member ? lang.method : lang.function;
        if (lang.own_lines) {
          const auto blanks = line_indent(d);
          if (!blanks) continue;
          inserted += *blanks;
        }
        Trial trial{{{nodes[d].start, 0, inserted}}, {}};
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
        const int st = statement_of(symbol_nodes[s]);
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
        if (lang.block_tails && container == "block" && last != ';' && last != '}') continue;
        if (lang.block_tails && container == "block" && lang.name == "rust" &&
            nodes[st].kind.find("_item") == std::string::npos &&
            !one_of(nodes[st].kind, {"expression_statement", "let_declaration"})) {
          continue;
        }
        if (lang.own_lines) {
          const std::size_t next = text.find_first_not_of(" \t\r\n", nodes[st].end);
          if (next != std::string::npos && (text[next] == ';' || text[next] == ':')) continue;
          if (one_of(container, lang.line_lists) && !line_indent(st)) continue;
        }
        repeatable.push_back(st);
      }
      for (int st : spread(repeatable, samples)) {
        const std::string& container = nodes[nodes[st].parent].kind;
        const std::string separator = one_of(container, lang.comma_lists)       ? ", "
                                      : one_of(container, lang.semicolon_lists) ? "; "
                                      : lang.own_lines                          ? "\n" + *line_indent(st)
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
        Trial trial{{{token.end, 0, lang.rename_suffix}}, {}};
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
  // The allocator as the application sets it: extraction times are the app's.
  quorvel::platform::keep_freed_memory_for_reuse();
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

  // Extraction time: building a CodeFile and making an identifier, per version, on
  // the largest file given that has symbols under every version, in
  // interleaved rounds of CPU time; measured before the evaluation so that
  // every version meets the same fresh heap.
  std::vector<std::string> timed;
  for (const std::string& path : files) {
    const auto file = CodeFile::with_parser_version(path, kVersions[0]);
    if (file && file->symbol_count() > 0) timed.push_back(path);
  }
  std::string largest;
  for (const std::string& path : timed) {
    if (largest.empty() || std::filesystem::file_size(path) > std::filesystem::file_size(largest)) largest = path;
  }
  constexpr int kRounds = 15;
  std::vector<double> times[kVersionCount];
  for (int round = 0; round < kRounds && !largest.empty(); ++round) {
    for (int k = 0; k < kVersionCount; ++k) {
      const int v = round % 2 ? kVersionCount - 1 - k : k;
      const double start = cpu_ms();
      const auto file = CodeFile::with_parser_version(largest, kVersions[v]);
      // The first identifier a file makes chooses the endings of them all.
      const bool made = file && file->symbol_count() > 0 && !file->symbol(0).id.empty();
      times[v].push_back(cpu_ms() - start);
      if (!made) return 1;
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
    // The versions whose rules give the file symbols (the languages added
    // with "0.3" have none before it); all of them find the same symbols.
    std::vector<int> versions;
    for (int v = 0; v < kVersionCount; ++v) {
      if (!base[v].ids.empty()) versions.push_back(v);
    }
    const std::size_t n = versions.empty() ? 0 : base[versions.back()].ids.size();
    if (n == 0 || std::any_of(versions.begin(), versions.end(), [&](int v) { return base[v].ids.size() != n; })) {
      std::fprintf(stderr, "skipped %s: symbols differ between versions\n", path.c_str());
      continue;
    }
    ++st.files;
    st.symbols += n;
    // precise[v][s]: the symbol's identifier opens the symbol itself.
    std::vector<bool> precise[kVersionCount];
    for (int v : versions) {
      st.counted[v] += n;
      st.numbered[v] += base[v].numbered;
      st.fingerprinted[v] += base[v].fingerprinted;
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
    const Extracted& any = base[versions.back()];
    for (std::size_t s = 0; s < n; ++s) symbol_nodes.push_back(by_range.at({any.starts[s], any.ends[s]}));

    for (int type = 0; type < kEditCount; ++type) {
      for (const Trial& trial : make_trials(type, text, nodes, symbol_nodes, lang, samples)) {
        const std::string edited = apply_edits(text, trial.edits);
        std::ofstream(edited_path, std::ios::binary | std::ios::trunc) << edited;
        std::set<std::size_t> own_before;  // symbols whose link of the version before the newest stays own
        for (int v : versions) {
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
                const std::uint32_t at = *moved(base[v].starts[asked[k]], trial.edits);
                const std::uint32_t opened = after.starts[*found[k]];
                std::fprintf(stderr, "wrong: %s [%s] %s\n  -> %s\n  near: %s\n  opened near: %s\n", path.c_str(),
                             kEditNames[type], ids[k].c_str(), after.ids[*found[k]].c_str(),
                             edited.substr(at > 80 ? at - 80 : 0, 160).c_str(),
                             edited.substr(opened > 80 ? opened - 80 : 0, 160).c_str());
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
  std::printf("%-11s %5s %8s |", "language", "files", "symbols");
  for (const char* version : kVersions) std::printf(" prec %-3s", version);
  std::printf(" |");
  for (const char* version : kVersions) std::printf(" len %-3s", version);
  std::printf(" | ord 0.2  fp 0.3  fp 0.4  fp 0.5\n");
  LanguageStats all;
  // A version under which a language has no symbols shows "-".
  auto precision_row = [&](const std::string& name, const LanguageStats& st) {
    std::printf("%-11s %5zu %8zu |", name.c_str(), st.files, st.symbols);
    for (int v = 0; v < kVersionCount; ++v) {
      if (st.counted[v] == 0) std::printf(" %8s", "-");
      else std::printf(v >= 2 ? " %7.3f%%" : " %7.2f%%", pct(st.precise[v], st.counted[v]));
    }
    std::printf(" |");
    for (int v = 0; v < kVersionCount; ++v) {
      if (st.counted[v] == 0) std::printf(" %7s", "-");
      else std::printf(" %7.1f", st.id_bytes[v] / static_cast<double>(st.counted[v]));
    }
    std::printf(" | ");
    if (st.counted[1] == 0) std::printf("%7s", "-");
    else std::printf("%6.2f%%", pct(st.numbered[1], st.counted[1]));
    for (int v = 2; v < kVersionCount; ++v) {
      if (st.counted[v] == 0) std::printf(" %7s", "-");
      else std::printf(" %6.2f%%", pct(st.fingerprinted[v], st.counted[v]));
    }
    std::printf("\n");
  };
  for (const auto& [name, st] : stats) {
    precision_row(name, st);
    all.files += st.files;
    all.symbols += st.symbols;
    for (int v = 0; v < kVersionCount; ++v) {
      all.counted[v] += st.counted[v];
      all.precise[v] += st.precise[v];
      all.numbered[v] += st.numbered[v];
      all.fingerprinted[v] += st.fingerprinted[v];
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
  std::printf("%-11s %-16s %6s", "language", "edit", "links");
  for (const char* version : kVersions) std::printf(" | %s own/broken/wrong    ", version);
  std::printf("\n");
  auto edit_rows = [&](const std::string& name, const LanguageStats& st) {
    for (int type = 0; type < kEditCount; ++type) {
      const Tally* t = st.edits[type];
      std::printf("%-11s %-16s %6zu", name.c_str(), kEditNames[type], t[kVersionCount - 1].total);
      for (int v = 0; v < kVersionCount; ++v) {
        if (st.counted[v] == 0) std::printf(" | %23s", "-");
        else {
          std::printf(" | %6.2f %6.2f %7.2f%%", pct(t[v].own, t[v].total), pct(t[v].broken, t[v].total),
                      pct(t[v].wrong, t[v].total));
        }
      }
      std::printf("\n");
    }
  };
  for (const auto& [name, st] : stats) edit_rows(name, st);
  edit_rows("all", all);

  if (largest.empty()) {
    std::printf("\nExtraction time: no file has symbols under every version\n");
    return 0;
  }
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
  for (int v = 1; v < kVersionCount; ++v) {
    std::printf("  %s / %s: median %.3f, fastest %.3f\n", kVersions[v], kVersions[0], median[v] / median[0],
                fastest[v] / fastest[0]);
  }
  return 0;
}
