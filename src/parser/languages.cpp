// The language table and each language's rule rows. The first five languages
// (JavaScript, TypeScript, TSX, CSS, Rust) share one set of "0.2" rows, as
// they did when those rows landed; every later language has rows of its own,
// born on "0.3". Under "0.4" the first five keep their "0.3" rows and the
// later ones add local rivals.

#include "parser/languages.h"

#include "parser/parser_v1.h"

extern "C" {
// C linkage keeps these names unmangled, so they bind to the entry points that the generated
// tree-sitter grammars export. None is called in the tables below: languages() stores the function
// pointers, and whoever needs a grammar calls through LanguageInfo::grammar.
const TSLanguage* tree_sitter_javascript();
const TSLanguage* tree_sitter_typescript();
const TSLanguage* tree_sitter_tsx();
const TSLanguage* tree_sitter_css();
const TSLanguage* tree_sitter_rust();
const TSLanguage* tree_sitter_python();
const TSLanguage* tree_sitter_go();
const TSLanguage* tree_sitter_java();
const TSLanguage* tree_sitter_c();
const TSLanguage* tree_sitter_cpp();
const TSLanguage* tree_sitter_ruby();
const TSLanguage* tree_sitter_php();
}

namespace quorvel::parser {
namespace {

using R = NodeRule;
using D = Descent;

// The "0.2" node strings of the first five languages: one table whose kinds
// are simply skipped where a grammar lacks them.
const std::vector<NodeRuleRow>& first_node_strings() {
  // The table is built on the first call, so another static that needs it while being initialised
  // always finds it complete. Both the "0.2" and "0.3" rules of the first five languages copy this
  // table, and the later versions build on those, so an edit here reaches every version of all
  // five at once. The views in the rows point at string literals and stay valid for the whole run.
  static const std::vector<NodeRuleRow> table = {
      // Symbols carry their text, Rust field names included.
      {{"identifier", "type_identifier", "string_fragment", "shorthand_property_identifier_pattern",
        "property_identifier", "field_identifier", "class_name", "id_name", "tag_name", "property_name",
        "keyframes_name"},
       R::OwnText,
       {}},
      // Declarations and members: JavaScript, TypeScript, TSX.
      {{"function_declaration",
        "generator_function_declaration",
        "function_expression",
        "function",
        "generator_function",
        "class_declaration",
        "class",
        "abstract_class_declaration",
        "method_definition",
        "method_signature",
        "abstract_method_signature",
        "function_signature",
        "public_field_definition",
        "interface_declaration",
        "type_alias_declaration",
        "enum_declaration",
        "internal_module",
        "module",
        "variable_declarator",
        "property_signature",
        "enum_assignment",
        "type_parameter",
        "index_signature"},
       R::Field,
       {"name"}},
      {{"required_parameter", "optional_parameter"}, R::Field, {"pattern", "name"}},
      {{"field_definition"}, R::Field, {"property"}},
      {{"pair", "pair_pattern"}, R::Field, {"key"}},
      {{"switch_case"}, R::Field, {"value"}},
      {{"labeled_statement"}, R::Field, {"label"}},
      {{"assignment_expression", "augmented_assignment_expression"}, R::Field, {"left"}},
      {{"new_expression"}, R::Field, {"constructor"}},
      {{"jsx_element"}, R::Field, {"open_tag"}},
      {{"arguments"}, R::CallbackArgument, {}},
      // Rust items, fields, patterns and invocations.
      {{"function_item", "function_signature_item", "struct_item", "enum_item", "union_item", "trait_item", "mod_item",
        "const_item", "static_item", "type_item", "macro_definition", "enum_variant", "field_declaration",
        "associated_type", "struct_expression"},
       R::Field,
       {"name"}},
      {{"impl_item"}, R::Field, {"type"}},
      {{"declaration_list"}, R::ImplTrait, {}},
      {{"attribute_item"}, R::NextItem, {}},
      {{"let_declaration", "parameter", "match_arm"}, R::Field, {"pattern"}},
      {{"field_initializer"}, R::Field, {"field"}},
      {{"macro_invocation"}, R::Field, {"macro"}},
      // Calls in every grammar that has them: the callee's name.
      {{"call_expression"}, R::Field, {"function"}},
      // CSS: rules by their selectors, media and supports blocks by their
      // query, keyframe blocks by their offset.
      {{"rule_set", "media_statement", "supports_statement"}, R::SqueezedFirstChild, {}},
      {{"keyframe_block"}, R::FirstChild, {}},
  };
  return table;
}

// The first five languages' descents: the property of a member access, the
// last segment of a path, the text of a string.
const std::vector<DescentRow>& first_descents() {
  // A rule row picks a child, and these rows then lead from that child to one name. For `a.b.c()`
  // the call's "function" is a member_expression, whose "property" gives `c`. The call_expression
  // row serves a callee that is itself a call: `f(x)(y)` goes from the outer call to the inner one
  // and ends at `f`. generic_type lists two fields because Rust's grammar calls the child "type"
  // and TypeScript's calls it "name".
  static const std::vector<DescentRow> table = {
      {{"member_expression", "nested_identifier"}, D::Field, {"property"}},
      {{"field_expression"}, D::Field, {"field"}},
      {{"scoped_identifier", "scoped_type_identifier", "nested_type_identifier", "jsx_opening_element"},
       D::Field,
       {"name"}},
      {{"generic_type"}, D::Field, {"type", "name"}},
      {{"generic_type_with_turbofish", "tuple_struct_pattern", "struct_pattern", "reference_type"}, D::Field, {"type"}},
      {{"generic_function", "call_expression", "instantiation_expression"}, D::Field, {"function"}},
      {{"match_pattern", "non_null_expression", "mut_pattern"}, D::FirstNamedChild, {}},
      {{"string", "template_string"}, D::FirstFragment, {}},
  };
  return table;
}

// A first language's rules: its "0.1" symbol kinds, the shared rows and,
// under "0.3", its statement containers.
LanguageRules first_rules(std::string_view extension, std::vector<std::string_view> containers) {
  // The values follow the member order of LanguageRules: symbols, node_strings, descents,
  // containers, string_fragment. The three tables are copied, so each language owns its rules
  // although the rows are shared. Both flags keep their default of false. The extension must be
  // one that parser_v1 has a row for, since symbol_kinds() gives an empty list for any other and
  // the language would then have no symbols.
  return {parser_v1::symbol_kinds(extension), first_node_strings(), first_descents(), std::move(containers),
          "string_fragment"};
}

// An empty container list is all that sets the "0.2" rules apart from the "0.3" ones; symbols,
// node strings and descents come from the same call.
const LanguageRules& javascript_v2() {
  // Callers keep the address of this object in the language table, so it has to be a static and
  // not a value built per call.
  static const LanguageRules rules = first_rules("js", {});
  return rules;
}
// switch_case plays two parts: its children count as statements, and the shared rows also name the
// node itself by its "value" field.
const LanguageRules& javascript_v3() {
  static const LanguageRules rules = first_rules(
      "js", {"program", "statement_block", "class_body", "switch_body", "switch_case", "switch_default", "object"});
  return rules;
}
// These rules serve both the TypeScript and the TSX row of languages(). Passing "ts" is enough for
// both, because parser_v1 lists "ts" and "tsx" in the same symbol-kind row.
const LanguageRules& typescript_v2() {
  static const LanguageRules rules = first_rules("ts", {});
  return rules;
}
// The first seven containers are JavaScript's; the last three add the member lists of enums,
// interfaces and object types, which only TypeScript has.
const LanguageRules& typescript_v3() {
  static const LanguageRules rules = first_rules(
      "ts", {"program", "statement_block", "class_body", "switch_body", "switch_case", "switch_default", "object",
             "enum_body", "interface_body", "object_type"});
  return rules;
}
const LanguageRules& css_v2() {
  static const LanguageRules rules = first_rules("css", {});
  return rules;
}
// A stylesheet has two levels of statements: the rules at its root, and the declarations or nested
// rules inside a block.
const LanguageRules& css_v3() {
  static const LanguageRules rules = first_rules("css", {"stylesheet", "block"});
  return rules;
}
const LanguageRules& rust_v2() {
  static const LanguageRules rules = first_rules("rs", {});
  return rules;
}
// declaration_list is both a container and the kind of the shared ImplTrait row, so an impl body
// can carry the trait's name while its items still count as statements.
const LanguageRules& rust_v3() {
  static const LanguageRules rules = first_rules(
      "rs", {"source_file", "block", "declaration_list", "field_declaration_list", "enum_variant_list", "match_block"});
  return rules;
}

// Python: definitions, assignments, calls, keyword arguments and parameters
// by their names; attributes by the attribute.
const LanguageRules& python_v3() {
  // "call" stands in both tables for different reasons. The rule row names a call by its callee;
  // the descent row passes through a call met on the way to a name. `@app.route("/")` needs the
  // second: the decorator's first child is a call, its "function" is an attribute, and that gives
  // `route`. In `a, b = f()` the left side is a pattern_list, which yields `a`. Strings can give a
  // pair its name, yet they are not symbols here, as only identifier is listed.
  static const LanguageRules rules = {
      {"identifier"},
      {
          {{"identifier"}, R::OwnText, {}},
          {{"function_definition", "class_definition", "keyword_argument", "default_parameter",
            "typed_default_parameter", "named_expression"},
           R::Field,
           {"name"}},
          {{"assignment", "augmented_assignment", "for_statement"}, R::Field, {"left"}},
          {{"call"}, R::Field, {"function"}},
          {{"pair"}, R::Field, {"key"}},
          {{"aliased_import"}, R::Field, {"alias"}},
          {{"typed_parameter", "decorator"}, R::FirstChild, {}},
      },
      {
          {{"attribute"}, D::Field, {"attribute"}},
          {{"call"}, D::Field, {"function"}},
          {{"subscript"}, D::Field, {"value"}},
          {{"pattern_list"}, D::FirstNamedChild, {}},
          {{"string"}, D::FirstFragment, {}},
      },
      {"module", "block", "dictionary"},
      "string_content",
  };
  return rules;
}

// Go: declarations and specs by their names, fields, keyed elements, calls
// and composite literals by what they name.
const LanguageRules& go_v3() {
  // import_spec tries the alias before the path: `import f "fmt"` is named `f`, while `import
  // "fmt"` has no "name" and falls back to the path's text, `fmt`. Left sides are expression lists
  // even for a single target, so `s.n = 1` goes through expression_list to selector_expression and
  // ends at `n`, and `a, b := f()` ends at `a`. The const, var, type and import groups are
  // containers so that each spec inside one counts as a statement.
  static const LanguageRules rules = {
      {"identifier", "type_identifier", "field_identifier", "package_identifier"},
      {
          {{"identifier", "type_identifier", "field_identifier", "package_identifier"}, R::OwnText, {}},
          {{"function_declaration", "method_declaration", "type_spec", "type_alias", "const_spec", "var_spec",
            "field_declaration", "method_elem", "parameter_declaration", "variadic_parameter_declaration",
            "type_parameter_declaration"},
           R::Field,
           {"name"}},
          {{"import_spec"}, R::Field, {"name", "path"}},
          {{"short_var_declaration", "assignment_statement", "range_clause", "receive_statement"}, R::Field, {"left"}},
          {{"call_expression"}, R::Field, {"function"}},
          {{"composite_literal"}, R::Field, {"type"}},
          {{"keyed_element"}, R::Field, {"key"}},
          {{"labeled_statement"}, R::Field, {"label"}},
          {{"expression_case"}, R::Field, {"value"}},
      },
      {
          {{"selector_expression"}, D::Field, {"field"}},
          {{"qualified_type"}, D::Field, {"name"}},
          {{"generic_type"}, D::Field, {"type"}},
          {{"index_expression"}, D::Field, {"operand"}},
          {{"pointer_type", "expression_list", "literal_element", "parenthesized_expression"}, D::FirstNamedChild, {}},
          {{"interpreted_string_literal"}, D::FirstFragment, {}},
      },
      {"source_file", "block", "field_declaration_list", "interface_type", "literal_value", "expression_case",
       "default_case", "type_case", "communication_case", "const_declaration", "var_declaration", "import_spec_list",
       "type_declaration"},
      "interpreted_string_literal_content",
  };
  return rules;
}

// Java: types, members, parameters, variables, invocations and annotations
// by their names.
const LanguageRules& java_v3() {
  // Variable declarations have no "name" of their own, so they take two steps: `int count = 0;`
  // goes by "declarator" to the variable_declarator, whose descent row gives `count`. generic_type
  // has no field for its base type, hence the first named child: `new ArrayList<String>()` is
  // named `ArrayList`.
  static const LanguageRules rules = {
      {"identifier", "type_identifier"},
      {
          {{"identifier", "type_identifier"}, R::OwnText, {}},
          {{"class_declaration", "interface_declaration", "enum_declaration", "record_declaration",
            "annotation_type_declaration", "method_declaration", "constructor_declaration",
            "compact_constructor_declaration", "enum_constant", "formal_parameter", "catch_formal_parameter",
            "variable_declarator", "annotation_type_element_declaration", "annotation", "marker_annotation",
            "method_invocation", "enhanced_for_statement", "resource"},
           R::Field,
           {"name"}},
          {{"field_declaration", "local_variable_declaration", "constant_declaration"}, R::Field, {"declarator"}},
          {{"object_creation_expression"}, R::Field, {"type"}},
          {{"assignment_expression"}, R::Field, {"left"}},
          {{"element_value_pair"}, R::Field, {"key"}},
      },
      {
          {{"variable_declarator", "scoped_identifier", "method_invocation"}, D::Field, {"name"}},
          {{"field_access"}, D::Field, {"field"}},
          {{"array_access"}, D::Field, {"array"}},
          {{"generic_type"}, D::FirstNamedChild, {}},
          {{"string_literal"}, D::FirstFragment, {}},
      },
      {"program", "class_body", "interface_body", "enum_body", "enum_body_declarations", "annotation_type_body",
       "block", "constructor_body", "switch_block", "switch_block_statement_group"},
      "string_fragment",
  };
  return rules;
}

// C and C++ name declarations through their declarators: `*name`,
// `name(...)`, `name[...]`, `name = ...` all lead to the name.
const std::vector<DescentRow>& c_descents() {
  // Declarators nest, and the descent repeats until it reaches a name: `int *names[4]` passes a
  // pointer_declarator and an array_declarator to reach `names`. In `int (*handler)(void)` the
  // function_declarator holds a parenthesized_declarator, which has no "declarator" field, so its
  // first named child is taken instead and leads through the pointer to `handler`. The expression
  // rows do the same for the left side of an assignment: `p->x` gives `x`, `a[i]` gives `a`.
  static const std::vector<DescentRow> table = {
      {{"function_declarator", "pointer_declarator", "init_declarator", "array_declarator", "attributed_declarator"},
       D::Field,
       {"declarator"}},
      {{"parenthesized_declarator", "field_designator"}, D::FirstNamedChild, {}},
      {{"field_expression"}, D::Field, {"field"}},
      {{"subscript_expression", "pointer_expression"}, D::Field, {"argument"}},
      {{"string_literal"}, D::FirstFragment, {}},
  };
  return table;
}

// Named by the declarator wherever C puts the name there, and by "name" for tags, enumerators and
// macros. The declarator cases rely on c_descents() to get from the declarator to the identifier.
const std::vector<NodeRuleRow>& c_node_strings() {
  // The own-text row must stay first, because cpp_v3() extends row 0 of its copy by index. Any
  // change to these rows reaches C++ as well.
  static const std::vector<NodeRuleRow> table = {
      {{"identifier", "type_identifier", "field_identifier"}, R::OwnText, {}},
      {{"function_definition", "declaration", "field_declaration", "type_definition", "parameter_declaration",
        "init_declarator"},
       R::Field,
       {"declarator"}},
      {{"struct_specifier", "union_specifier", "enum_specifier", "enumerator", "preproc_def", "preproc_function_def",
        "preproc_ifdef"},
       R::Field,
       {"name"}},
      {{"call_expression"}, R::Field, {"function"}},
      {{"assignment_expression"}, R::Field, {"left"}},
      {{"initializer_pair"}, R::Field, {"designator"}},
      {{"labeled_statement"}, R::Field, {"label"}},
      {{"case_statement"}, R::Field, {"value"}},
  };
  return table;
}

// The preprocessor conditionals are containers because they wrap ordinary declarations. In a
// header with an include guard nearly everything sits below one preproc_ifdef, and its children
// would otherwise not count as statements.
const LanguageRules& c_v3() {
  static const LanguageRules rules = {
      {"identifier", "type_identifier", "field_identifier"},
      c_node_strings(),
      c_descents(),
      {"translation_unit", "compound_statement", "field_declaration_list", "enumerator_list", "initializer_list",
       "preproc_if", "preproc_ifdef", "preproc_else", "preproc_elif", "case_statement", "declaration_list"},
      "string_content",
  };
  return rules;
}

// C++: C's rules, and classes, namespaces, templates and qualified names.
const LanguageRules& cpp_v3() {
  // The lambda runs once, on the first call, and lets the rules be built by editing before they
  // become const.
  static const LanguageRules rules = [] {
    // This must be a copy: c_v3() returns the rules that C itself uses. The containers and the
    // string_content fragment are taken over unchanged.
    LanguageRules cpp = c_v3();
    // A new symbol kind needs two entries, one here to make it a symbol and one in the own-text
    // row below so that its node string carries its text. With only the first, two different
    // namespaces would have the same node string.
    cpp.symbols.emplace_back("namespace_identifier");
    // Row 0 is the own-text row of c_node_strings().
    cpp.node_strings[0].kinds.emplace_back("namespace_identifier");
    cpp.node_strings.push_back({{"class_specifier", "namespace_definition", "alias_declaration", "concept_definition",
                                 "namespace_alias_definition", "template_function", "template_type", "template_method"},
                                R::Field,
                                {"name"}});
    // These kinds keep the name in a declarator, as C's parameters do. `for (auto& x : v)` reaches
    // `x` through the reference_declarator descent added below.
    cpp.node_strings.push_back({{"optional_parameter_declaration", "variadic_parameter_declaration", "for_range_loop"},
                                R::Field,
                                {"declarator"}});
    cpp.node_strings.push_back({{"new_expression"}, R::Field, {"type"}});
    // A member initializer has no field for the member, so its first child stands for it:
    // `count_(0)` is named `count_`.
    cpp.node_strings.push_back({{"field_initializer"}, R::FirstChild, {}});
    // `Widget::draw` whole: out-of-line members of two classes differ.
    cpp.descents.push_back({{"qualified_identifier"}, D::WholeText, {}});
    // Template arguments are dropped from the name: in `make<int>(x)` the callee is a
    // template_function, and its "name" gives `make`.
    cpp.descents.push_back({{"template_function", "template_type", "template_method"}, D::Field, {"name"}});
    // Neither kind has a field for what it wraps. `int& r` leads to `r`, and `~Widget()` leads to
    // `Widget` without the tilde.
    cpp.descents.push_back({{"reference_declarator", "destructor_name"}, D::FirstNamedChild, {}});
    return cpp;
  }();
  return rules;
}

// Ruby: methods, classes and modules by their names, calls by their method,
// assignments, hash pairs and parameters by what they name.
const LanguageRules& ruby_v3() {
  // The symbol kinds and the own-text row list the same seven kinds and have to be changed
  // together. `class Foo::Bar` has a scope_resolution as its name, which gives `Bar`; `obj.size =
  // 1` has a call on its left side, which gives `size`; `h[:k] = 1` gives the object, `h`, and not
  // the key.
  static const LanguageRules rules = {
      {"identifier", "constant", "instance_variable", "class_variable", "global_variable", "simple_symbol",
       "hash_key_symbol"},
      {
          {{"identifier", "constant", "instance_variable", "class_variable", "global_variable", "simple_symbol",
            "hash_key_symbol"},
           R::OwnText,
           {}},
          {{"method", "singleton_method", "class", "module", "keyword_parameter", "optional_parameter",
            "splat_parameter", "block_parameter", "hash_splat_parameter"},
           R::Field,
           {"name"}},
          {{"call"}, R::Field, {"method"}},
          {{"assignment", "operator_assignment"}, R::Field, {"left"}},
          {{"pair"}, R::Field, {"key"}},
      },
      {
          {{"scope_resolution"}, D::Field, {"name"}},
          {{"call"}, D::Field, {"method"}},
          {{"element_reference"}, D::Field, {"object"}},
          {{"string"}, D::FirstFragment, {}},
      },
      {"program", "body_statement", "block_body", "then", "else", "begin", "ensure", "do", "hash"},
      "string_content",
  };
  return rules;
}

// PHP: declarations, parameters, properties and calls by their names,
// variables without their `$`, qualified names by their last segment.
const LanguageRules& php_v3() {
  // A variable_name node wraps the `$` and a name node, so its first named child is the bare name:
  // `$total = 1` is named `total`. `$this->items = []` goes by the member access's "name" to
  // `items`. For `App\Models\User` the last named child is taken, which is `User`; the first would
  // give the namespace part. `name` is the only symbol kind, so string text can name an array
  // element without being a symbol itself.
  static const LanguageRules rules = {
      {"name"},
      {
          {{"name"}, R::OwnText, {}},
          {{"function_definition", "method_declaration", "class_declaration", "interface_declaration",
            "trait_declaration", "enum_declaration", "enum_case", "namespace_definition", "property_element",
            "simple_parameter", "variadic_parameter", "property_promotion_parameter", "static_variable_declaration",
            "member_call_expression", "nullsafe_member_call_expression", "scoped_call_expression"},
           R::Field,
           {"name"}},
          {{"function_call_expression"}, R::Field, {"function"}},
          {{"assignment_expression", "augmented_assignment_expression", "reference_assignment_expression"},
           R::Field,
           {"left"}},
          {{"const_element", "object_creation_expression", "array_element_initializer", "attribute"},
           R::FirstChild,
           {}},
      },
      {
          {{"variable_name", "subscript_expression"}, D::FirstNamedChild, {}},
          {{"qualified_name", "namespace_name"}, D::LastNamedChild, {}},
          {{"member_access_expression", "nullsafe_member_access_expression", "scoped_property_access_expression",
            "member_call_expression", "nullsafe_member_call_expression", "scoped_call_expression"},
           D::Field,
           {"name"}},
          {{"function_call_expression"}, D::Field, {"function"}},
          {{"string", "encapsed_string"}, D::FirstFragment, {}},
      },
      {"program", "compound_statement", "declaration_list", "enum_declaration_list", "switch_block", "case_statement",
       "default_statement", "array_creation_expression"},
      "string_content",
  };
  return rules;
}

// A language's "0.4" rules: its "0.3" rows, with local rivals across a
// statement of the root (see parser_v4.h).
template <const LanguageRules& (*Rows)()>
const LanguageRules& with_local_rivals() {
  // Rows is a template argument, so each language gets its own instantiation with its own static.
  // As an ordinary parameter it would leave one static shared by all languages, holding the rules
  // of whichever came first.
  static const LanguageRules rules = [] {
    // A copy, so that the "0.3" rules behind Rows() keep the flag off.
    LanguageRules rows = Rows();
    rows.local_rivals = true;
    return rows;
  }();
  return rules;
}

// A language's "0.5" rules: its "0.4" rows, guarding links against broken
// syntax (see parser_v5.h).
template <const LanguageRules& (*Rows)()>
const LanguageRules& with_syntax_guard() {
  // As above, one static per instantiation. The function has the same signature as its argument,
  // which is what lets the two wrappers nest: with_syntax_guard<with_local_rivals<python_v3>> has
  // both flags set, while with_syntax_guard<javascript_v3> has only this one, since the first five
  // languages take no local rivals.
  static const LanguageRules rules = [] {
    // Copying keeps whatever flags the inner rules already carry and leaves the inner object
    // unchanged.
    LanguageRules rows = Rows();
    rows.guards_broken_syntax = true;
    return rows;
  }();
  return rules;
}

}  // namespace

// The first call builds every rule set that the rows point to. Those are function statics, so the
// pointers stay valid and can be compared or kept.
const std::vector<LanguageInfo>& languages() {
  // The last four values of a row are the rules for "0.2", "0.3", "0.4" and "0.5", in that order;
  // they share one type, so the compiler does not notice a swap. The first five languages repeat
  // their "0.3" pointer for "0.4", and the later ones have nullptr for "0.2". TypeScript and TSX
  // share rules but need separate rows, as their grammars differ. An extension belongs in one row
  // only, because the lookup stops at the first match.
  static const std::vector<LanguageInfo> table = {
      {Language::JavaScript,
       "JavaScript",
       {"js", "jsx"},
       tree_sitter_javascript,
       &javascript_v2(),
       &javascript_v3(),
       &javascript_v3(),
       &with_syntax_guard<javascript_v3>()},
      {Language::TypeScript,
       "TypeScript",
       {"ts"},
       tree_sitter_typescript,
       &typescript_v2(),
       &typescript_v3(),
       &typescript_v3(),
       &with_syntax_guard<typescript_v3>()},
      {Language::Tsx,
       "TSX",
       {"tsx"},
       tree_sitter_tsx,
       &typescript_v2(),
       &typescript_v3(),
       &typescript_v3(),
       &with_syntax_guard<typescript_v3>()},
      {Language::Css, "CSS", {"css"}, tree_sitter_css, &css_v2(), &css_v3(), &css_v3(), &with_syntax_guard<css_v3>()},
      {Language::Rust,
       "Rust",
       {"rs"},
       tree_sitter_rust,
       &rust_v2(),
       &rust_v3(),
       &rust_v3(),
       &with_syntax_guard<rust_v3>()},
      {Language::Python,
       "Python",
       {"py", "pyi"},
       tree_sitter_python,
       nullptr,
       &python_v3(),
       &with_local_rivals<python_v3>(),
       &with_syntax_guard<with_local_rivals<python_v3>>()},
      {Language::Go,
       "Go",
       {"go"},
       tree_sitter_go,
       nullptr,
       &go_v3(),
       &with_local_rivals<go_v3>(),
       &with_syntax_guard<with_local_rivals<go_v3>>()},
      {Language::Java,
       "Java",
       {"java"},
       tree_sitter_java,
       nullptr,
       &java_v3(),
       &with_local_rivals<java_v3>(),
       &with_syntax_guard<with_local_rivals<java_v3>>()},
      // `.h` is C's: the C grammar takes a C++ header's C++-only constructs
      // as error nodes, while the C++ grammar cannot parse a C header that
      // uses a C++ keyword (`new`, `class`) as a name.
      {Language::C,
       "C",
       {"c", "h"},
       tree_sitter_c,
       nullptr,
       &c_v3(),
       &with_local_rivals<c_v3>(),
       &with_syntax_guard<with_local_rivals<c_v3>>()},
      {Language::Cpp,
       "C++",
       {"cc", "cpp", "cxx", "hh", "hpp", "hxx"},
       tree_sitter_cpp,
       nullptr,
       &cpp_v3(),
       &with_local_rivals<cpp_v3>(),
       &with_syntax_guard<with_local_rivals<cpp_v3>>()},
      {Language::Ruby,
       "Ruby",
       {"rb", "rake"},
       tree_sitter_ruby,
       nullptr,
       &ruby_v3(),
       &with_local_rivals<ruby_v3>(),
       &with_syntax_guard<with_local_rivals<ruby_v3>>()},
      {Language::Php,
       "PHP",
       {"php"},
       tree_sitter_php,
       nullptr,
       &php_v3(),
       &with_local_rivals<php_v3>(),
       &with_syntax_guard<with_local_rivals<php_v3>>()},
  };
  return table;
}

// Compares whole strings in table order: "h" gives the C row, "hpp" the C++ row, and "H", ".h" or
// an empty extension gives nullptr. The result points into the static table, so callers may keep
// it and must not free it.
const LanguageInfo* language_for_extension(std::string_view extension) {
  for (const LanguageInfo& info : languages()) {
    for (std::string_view candidate : info.extensions) {
      if (candidate == extension) return &info;
    }
  }
  return nullptr;
}

// A linear scan with exact comparison, which suits the short lists here; an empty list gives
// false. The "0.1" parser uses it both for extensions and for kind names.
bool has_name(std::span<const std::string_view> names, std::string_view name) {
  for (std::string_view candidate : names) {
    if (candidate == name) return true;
  }
  return false;
}

// The member pointer selects the version's column, so one function serves all versions. With "jsx"
// and &LanguageInfo::rules_v3 the result is the JavaScript "0.3" rules; with "py" and
// &LanguageInfo::rules_v2 the row is found but its column is nullptr.
const LanguageRules* rules_for(std::string_view extension, const LanguageRules* LanguageInfo::*version) {
  const LanguageInfo* info = language_for_extension(extension);
  // Both kinds of absence come out as nullptr. A caller that must tell an unknown extension from a
  // language without symbols in that version has to ask language_for_extension() as well.
  return info ? info->*version : nullptr;
}

// Searches by value and does not index by the enumerator, so the table's order need not follow the
// enum's.
const LanguageInfo& language_info(Language language) {
  for (const LanguageInfo& info : languages()) {
    if (info.language == language) return info;
  }
  // Every enumerator has a row, so this is reached only for a value outside the table, and it
  // gives the first row, JavaScript. A new enumerator therefore needs its row at the same time, or
  // it would be treated as JavaScript without any error.
  return languages().front();
}

}  // namespace quorvel::parser
