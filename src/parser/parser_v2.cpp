// The compilation of a language's "0.2" rule rows (parser/languages.cpp)
// into per-grammar lookups. A kind absent from a grammar is simply skipped.

#include "parser/parser_v2.h"

namespace quorvel::parser::parser_v2 {
namespace {

// Function values that make a call's arguments a named block (test blocks,
// event handlers, callbacks).
constexpr std::string_view kCallbackKinds[] = {"arrow_function", "function_expression", "function",
                                               "generator_function"};
// Between an attribute and the item it belongs to.
constexpr std::string_view kSkippedBeforeItem[] = {"attribute_item", "line_comment", "block_comment"};

// Calls `visit` on each child of `node` in order until it answers true;
// a walk makes this linear in the number of children.
template <typename Visit>
bool any_child(TSNode node, Visit visit) {
  // The walk starts on `node` itself and never climbs above it, so its siblings are out of reach.
  // A node without visible children answers false.
  TreeWalk children(node);
  if (!children.goto_first_child()) return false;
  do {
    if (visit(children.current_node())) return true;
  } while (children.goto_next_sibling());
  return false;
}

// Names the grammar lacks resolve to 0 and are dropped, and the ids found are packed to the front
// in row order. With the names {a, b} where only b exists, `out` becomes {id of b, 0}. Slots left
// at 0 mean "no field" to the lookups, and a third known name is ignored.
void resolve_fields(const TSLanguage* language, const std::vector<std::string_view>& names, TSFieldId (&out)[2]) {
  std::size_t used = 0;
  for (std::string_view name : names) {
    const TSFieldId id = ts_language_field_id_for_name(language, name.data(), static_cast<std::uint32_t>(name.size()));
    if (id != 0 && used < 2) out[used++] = id;
  }
}

// The final `true` asks for the named symbol, not a token with the same spelling; the answer is 0
// when the grammar has none.
TSSymbol symbol_named(const TSLanguage* language, std::string_view name) {
  return ts_language_symbol_for_name(language, name.data(), static_cast<std::uint32_t>(name.size()), true);
}

}  // namespace

ParserV2::ParserV2(const TSLanguage* language, std::string_view extension)
    : ParserV2(language, rules_for(extension, &LanguageInfo::rules_v2)) {}

ParserV2::ParserV2(const TSLanguage* language, const LanguageRules* rules) {
  has_symbol_kinds_ = rules != nullptr && !rules->symbols.empty();
  const std::uint32_t count = ts_language_symbol_count(language);
  // The tables are sized before the null check, so without rules every symbol still has an entry:
  // no symbol, `Rule::Kind`, no descent.
  rules_.assign(count, {});
  callback_.assign(count, false);
  skipped_before_item_.assign(count, false);
  if (rules == nullptr) return;
  for (std::uint32_t index = 0; index < count; ++index) {
    const auto symbol = static_cast<TSSymbol>(index);
    const std::string_view name = ts_language_symbol_name(language, symbol);
    Compiled& compiled = rules_[index];
    // Only named nodes take rules: an unnamed token such as "function" keeps
    // its kind alone.
    const bool named = ts_language_symbol_type(language, symbol) == TSSymbolTypeRegular;
    compiled.symbol = has_name(rules->symbols, name);
    callback_[index] = named && has_name(kCallbackKinds, name);
    skipped_before_item_[index] = named && has_name(kSkippedBeforeItem, name);
    if (!named) continue;
    // The first row that lists the kind wins, so the order of rows matters when a kind appears in
    // two.
    for (const NodeRuleRow& row : rules->node_strings) {
      if (!has_name(row.kinds, name)) continue;
      compiled.rule = row.rule;
      resolve_fields(language, row.fields, compiled.rule_fields);
      break;
    }
    // Looked up apart from the node strings: a kind may have a descent without a rule of its own,
    // which lets other nodes take their name through it.
    for (const DescentRow& row : rules->descents) {
      if (!has_name(row.kinds, name)) continue;
      compiled.descent = row.descent;
      resolve_fields(language, row.fields, compiled.descent_fields);
      break;
    }
  }
  string_fragment_ = symbol_named(language, rules->string_fragment);
  impl_item_ = symbol_named(language, "impl_item");
  block_ = symbol_named(language, "block");
  trait_field_ = ts_language_field_id_for_name(language, "trait", 5);
}

// `depth` runs from 0 to 8, which bounds the recursion at nine nodes. `start` and `end` may be
// written even when the answer is false, so callers must read them only after true.
bool ParserV2::name_token(TSNode node, int depth, std::uint32_t& start, std::uint32_t& end) const {
  if (ts_node_is_null(node) || depth > 8) return false;
  // A leaf names itself whatever its descent row says. An empty one, such as a token the parser
  // inserted as missing, gives no name.
  if (ts_node_child_count(node) == 0) {
    start = ts_node_start_byte(node);
    end = ts_node_end_byte(node);
    return start < end;
  }
  const Compiled& compiled = rules(ts_node_symbol(node));
  switch (compiled.descent) {
    case Descent::None: return false;
    case Descent::Field:
      // Fields are tried in row order until one yields a token; a field this node lacks gives a
      // null node, which the check at the top turns away.
      for (TSFieldId field : compiled.descent_fields) {
        if (field != 0 && name_token(ts_node_child_by_field_id(node, field), depth + 1, start, end)) return true;
      }
      return false;
    case Descent::FirstNamedChild:
      return ts_node_named_child_count(node) > 0 && name_token(ts_node_named_child(node, 0), depth + 1, start, end);
    case Descent::LastNamedChild: {
      const std::uint32_t named = ts_node_named_child_count(node);
      return named > 0 && name_token(ts_node_named_child(node, named - 1), depth + 1, start, end);
    }
    case Descent::WholeText:
      start = ts_node_start_byte(node);
      end = ts_node_end_byte(node);
      return start < end;
    case Descent::FirstFragment:
      return any_child(node, [&](TSNode child) {
        return ts_node_symbol(child) == string_fragment_ && name_token(child, depth + 1, start, end);
      });
  }
  return false;
}

bool ParserV2::name_in_fields(TSNode node, const TSFieldId (&fields)[2], std::uint32_t& start,
                              std::uint32_t& end) const {
  for (TSFieldId field : fields) {
    if (field != 0 && name_token(ts_node_child_by_field_id(node, field), 0, start, end)) return true;
  }
  return false;
}

// Unnamed children are visited too, but their entries in `callback_` are false. The bounds check
// covers ERROR nodes, whose symbol lies beyond the table.
bool ParserV2::takes_callback(TSNode arguments) const {
  return any_child(arguments, [&](TSNode child) {
    const TSSymbol kind = ts_node_symbol(child);
    return kind < callback_.size() && callback_[kind];
  });
}

NodeString ParserV2::get_node_string(const TreeWalk& at, TSNode node, TSSymbol symbol) const {
  // Until a name is found the segment is the kind alone, which is also what every failed lookup
  // below returns.
  NodeString segment{symbol, false, 0, 0, false};
  const Compiled& compiled = rules(symbol);
  std::uint32_t start = 0, end = 0;
  bool found = false;
  switch (compiled.rule) {
    case Rule::Kind: return segment;
    case Rule::OwnText:
      start = ts_node_start_byte(node);
      end = ts_node_end_byte(node);
      found = true;
      break;
    case Rule::Field: found = name_in_fields(node, compiled.rule_fields, start, end); break;
    case Rule::CallbackArgument: {
      // The first argument is looked at before the arguments are searched
      // for a function: most calls do not start with a string.
      if (ts_node_named_child_count(node) == 0) break;
      const TSNode first = ts_node_named_child(node, 0);
      // The descent row, not a kind name, tells that the first argument is a string. In
      // `it("adds", () => {})` starting at byte 0, a fragment `adds` gives the range 4 to 8.
      if (rules(ts_node_symbol(first)).descent != Descent::FirstFragment || !takes_callback(node)) break;
      found = name_token(first, 0, start, end);
      break;
    }
    case Rule::ImplTrait: {
      if (trait_field_ == 0) break;
      const TSNode parent = at.parent_node();
      // An impl block without a trait has a null node in that field, so the segment stays the kind
      // alone.
      found = !ts_node_is_null(parent) && ts_node_symbol(parent) == impl_item_ &&
              name_token(ts_node_child_by_field_id(parent, trait_field_), 0, start, end);
      break;
    }
    case Rule::NextItem: {
      // A copy moves ahead, so the caller's walk stays on `node`.
      TreeWalk next = at;
      // Skipped siblings count towards the limit as well. For two attributes before a function,
      // the first passes the second at step 0 and reaches the function at step 1.
      for (int step = 0; step < kItemLookahead && next.goto_next_sibling(); ++step) {
        const TSNode item = next.current_node();
        const TSSymbol kind = ts_node_symbol(item);
        if (!ts_node_is_named(item) || (kind < skipped_before_item_.size() && skipped_before_item_[kind])) continue;
        if (rules(kind).rule == Rule::Field) found = name_in_fields(item, rules(kind).rule_fields, start, end);
        // The first real item ends the search even when it yields no name; looking further would
        // borrow the name of an unrelated item.
        break;
      }
      break;
    }
    case Rule::FirstChild:
      found = ts_node_named_child_count(node) > 0 && name_token(ts_node_named_child(node, 0), 0, start, end);
      break;
    case Rule::SqueezedFirstChild: {
      if (ts_node_named_child_count(node) == 0) break;
      const TSNode first = ts_node_named_child(node, 0);
      // A leading block means there is no expression to show, so the segment keeps the kind alone
      // and is not marked squeezed.
      if (ts_node_symbol(first) == block_) break;
      start = ts_node_start_byte(first);
      end = ts_node_end_byte(first);
      found = start < end;
      segment.squeezed = true;
      break;
    }
  }
  // Leftover values of `start` and `end` from a failed lookup are dropped here.
  if (!found) return segment;
  segment.has_text = true;
  segment.text_start = start;
  segment.text_end = end;
  return segment;
}

}  // namespace quorvel::parser::parser_v2
