// The languages whose files have symbols: one row each, with its file
// extensions, its compiled-in grammar and, per identifier version from "0.2"
// on, the rules that make its symbols and their node strings. Every rule is
// scoped to its language, so a row added for one grammar never changes the
// identifiers of another (two grammars can share a kind name, as Java and
// Rust share `field_declaration`). The rules are a stored file format: a
// version's rows never change once landed; a new rule means a new version.
// The "0.1" rules of the first five languages stay in parser_v1.
#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quorvel::parser {

enum class Language { JavaScript, TypeScript, Tsx, Css, Rust, Python, Go, Java, C, Cpp, Ruby, Php };

// How a node kind's segment carries a name (see docs/identifiers.md).
enum class NodeRule : std::uint8_t {
  Kind,               // the kind alone
  OwnText,            // the kind and the node's own text
  Field,              // the kind and the name found in a child field
  CallbackArgument,   // call arguments holding a function: the first argument's string text
  ImplTrait,          // body of an impl block: the trait's name, if it has one
  NextItem,           // attribute: the name of the item it is attached to
  FirstChild,         // the name found in the first named child
  SqueezedFirstChild  // the first named child's text without blanks
};

// How the single name token is found inside a composite name; `WholeText`
// takes the composite's whole text as the name (a qualified name).
enum class Descent : std::uint8_t { None, Field, FirstNamedChild, LastNamedChild, FirstFragment, WholeText };

struct NodeRuleRow {
  std::vector<std::string_view> kinds;
  NodeRule rule;
  std::vector<std::string_view> fields;  // tried in order
};

struct DescentRow {
  std::vector<std::string_view> kinds;
  Descent descent;
  std::vector<std::string_view> fields;  // tried in order
};

// One language's rules under one identifier version.
struct LanguageRules {
  std::vector<std::string_view> symbols;  // the node kinds that are symbols
  std::vector<NodeRuleRow> node_strings;  // every kind not listed contributes its kind alone
  std::vector<DescentRow> descents;
  // "0.3": the kinds whose children are statements (blocks, bodies, member
  // lists); see parser_v3.h.
  std::vector<std::string_view> containers;
  // The kind of a string literal's text, which `Descent::FirstFragment` finds.
  std::string_view string_fragment;
  // "0.4": symbols whose chains agree from their statement down, or in their
  // last three node strings, anywhere in one statement of the root are
  // rivals too; see parser_v4.h.
  bool local_rivals = false;
  // "0.5": a symbol that stands where the syntax is broken is marked, and a
  // link made in sound syntax never opens such a symbol; see parser_v5.h.
  bool guards_broken_syntax = false;
};

struct LanguageInfo {
  Language language;
  std::string_view name;                     // as a reader knows it: "C++"
  std::vector<std::string_view> extensions;  // without the dot, case-sensitive
  const TSLanguage* (*grammar)();
  const LanguageRules* rules_v2;  // nullptr: no symbols under "0.2"
  const LanguageRules* rules_v3;  // nullptr: no symbols under "0.3"
  const LanguageRules* rules_v4;  // nullptr: no symbols under "0.4"
  const LanguageRules* rules_v5;  // nullptr: no symbols under "0.5"
};

// Every language, in a fixed order.
const std::vector<LanguageInfo>& languages();

// The language of files with `extension`; nullptr when none has it.
const LanguageInfo* language_for_extension(std::string_view extension);

const LanguageInfo& language_info(Language language);

// The rules of the language of files with `extension` under one identifier
// version (`version`: &LanguageInfo::rules_v2 … rules_v5);
// nullptr when no language has the extension or it has no symbols then.
const LanguageRules* rules_for(std::string_view extension, const LanguageRules* LanguageInfo::*version);

// Whether `names` holds `name`: the rule tables' lookup by kind name.
bool has_name(std::span<const std::string_view> names, std::string_view name);

}  // namespace quorvel::parser
