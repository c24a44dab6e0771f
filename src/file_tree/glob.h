// Glob patterns matched against whole path texts.
//
//   *        any run of characters, "/" included     ?      any one character
//   [abc]    one of the class ([a-z] ranges, [!a] negation, "]" first is literal)
//   {a,b}    any of the alternatives (not nested)     \x     a literal x
//   **       as a whole component: "**/" at the start matches any prefix ending
//            in "/" or none, "/**" at the end everything below, "/**/" one "/"
//            or any run of components between two "/"; elsewhere like *
//
// Matching runs a compiled automaton over the text in time linear in its
// length, with a literal prefilter that rejects most paths without running it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors/errors.h"

namespace quorvel::file_tree {

class Glob {
 public:
  // Compiles `pattern`; a syntax error is InvalidInput, its reason() saying what is wrong.
  static errors::Result<Glob> compile(std::string_view pattern);

  // True when the pattern matches all of `text`. Case-sensitive.
  bool matches(std::string_view text) const;

 private:
  enum class Op : std::uint8_t { Char, Any, Class, Fork, Match };
  struct State {
    Op op;
    char32_t ch = 0;          // Char
    std::uint32_t index = 0;  // Class: index into classes_; Fork: first index into forks_
    std::uint32_t count = 0;  // Fork: number of targets
    std::uint32_t out = 0;    // Char, Any, Class
  };
  struct Range {
    char32_t low, high;
  };
  struct CharClass {
    std::vector<Range> ranges;
    bool negated = false;
  };

  friend class GlobCompiler;

  std::vector<State> states_;
  std::vector<std::uint32_t> forks_;
  std::vector<CharClass> classes_;
  std::uint32_t start_ = 0;
  // Literal text that every match must contain, and whether it must end the text.
  std::string required_;
  bool required_is_suffix_ = false;
  // Set for patterns "**/" + literal + "*" (as "**/.*"): they match exactly
  // the texts where the literal starts the text or follows a "/", which a
  // search decides without the automaton.
  bool literal_starts_component_ = false;

  // Automata of at most 64 states also run as bit sets: a state's bit is set
  // while it is active, and one step is a few table lookups.
  struct BitAutomaton {
    std::uint64_t start = 0;                // closure of the start state
    std::uint64_t matching = 0;             // the Match state
    std::uint64_t accepts_ascii[128] = {};  // consuming states that take each ASCII character
    std::uint64_t follow[64] = {};          // closure of each consuming state's successor
  };
  std::optional<BitAutomaton> bits_;

  void build_bit_automaton();
  bool matches_with_bits(std::string_view text) const;
  bool matches_with_sets(std::string_view text) const;
  bool accepts(const State& state, char32_t c) const;
};

// The patterns of one walk, compiled once.
class GlobSet {
 public:
  // Compiles every pattern; the first that fails makes the set fail with a
  // reason() naming it.
  static errors::Result<GlobSet> compile(const std::vector<std::string>& patterns);

  bool matches_any(std::string_view text) const;

 private:
  std::vector<Glob> globs_;
};

}  // namespace quorvel::file_tree
