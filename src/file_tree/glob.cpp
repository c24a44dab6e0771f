// Glob compilation: the pattern is parsed into a small tree (literals, any
// character, classes, runs, alternatives), then turned into a Thompson
// automaton that is simulated over the text's code points.

#include "file_tree/glob.h"

#include <algorithm>
#include <utility>

namespace quorvel::file_tree {
namespace {

// Reads the next code point of `text` at `i`, advancing `i`; the inverse of decode.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  // The lead byte alone fixes the length: 0xC3 announces two bytes, 0xE2 three, 0xF0 four. A byte
  // from 0x80 to 0xBF cannot lead, so it is taken as a single unit.
  const auto c = static_cast<unsigned char>(text[i]);
  std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  // A sequence cut off by the end of the text falls back to one byte. Without this the loop below
  // would read past the view.
  if (i + length > text.size()) length = 1;
  // The shift strips the length marker from the lead byte. For 0xC3 0xA9 the length is 2, the mask
  // is 0xFF >> 3 = 0x1F, and cp starts at 3; adding 0x29 from the second byte gives 3 * 64 + 41 =
  // 0xE9.
  char32_t cp = length == 1 ? c : c & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  i += length;
  return cp;
}

// Decodes UTF-8 into code points; a stray byte stands for itself.
std::vector<char32_t> decode(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) out.push_back(next_code_point(text, i));
  return out;
}

// Puts a pattern literal back into bytes, because the prefilter searches the undecoded text.
// 0x20AC, for example, takes the three-byte branch and becomes E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

// Parses a pattern and builds the automaton of a Glob.
class GlobCompiler {
 public:
  struct Node;
  using Seq = std::vector<Node>;
  struct Node {
    enum class Kind { Lit, Any, Class, Star, Alt } kind;
    char32_t ch = 0;
    std::uint32_t class_index = 0;
    std::vector<Seq> alternatives;
  };

  GlobCompiler(std::string_view pattern, Glob& glob) : p_(decode(pattern)), glob_(glob) {}

  // The order matters: parse first, then the states, and the bit automaton last, since it reads
  // the finished states, forks and classes as well as start_. A parse error returns before any
  // state exists.
  errors::Result<errors::Done> run() {
    Seq top;
    if (auto parsed = parse(top); !parsed) return parsed;
    // Match must be the first state pushed, as the 0 passed to compile below is its index and
    // every path through the pattern ends there.
    glob_.states_.push_back({Glob::Op::Match});
    glob_.start_ = compile(top, 0);
    find_required_literal(top);
    glob_.literal_starts_component_ = is_component_prefix(top);
    glob_.build_bit_automaton();
    return errors::Done{};
  }

 private:
  static Node lit(char32_t c) { return {Node::Kind::Lit, c, 0, {}}; }
  static Node star() { return {Node::Kind::Star, 0, 0, {}}; }
  // "" or any run ending in "/": the leading "**/" and the middle of "/**/".
  static Node any_components() { return {Node::Kind::Alt, 0, 0, {Seq{}, Seq{star(), lit('/')}}}; }

  static errors::AppError syntax_error(std::string what) {
    return errors::AppError::refused(errors::AppError::Kind::InvalidInput, std::move(what));
  }

  // A Star directly after another Star matches nothing more, so it is dropped and costs no extra
  // states.
  static void push(Seq& seq, Node node) {
    if (node.kind == Node::Kind::Star && !seq.empty() && seq.back().kind == Node::Kind::Star) return;
    seq.push_back(std::move(node));
  }

  errors::Result<errors::Done> parse(Seq& top) {
    // Points at the sequence that receives the next node: top itself, or the last alternative of
    // the open group.
    Seq* current = &top;
    Node group{Node::Kind::Alt, 0, 0, {}};
    bool in_group = false;
    const std::size_t n = p_.size();
    for (std::size_t i = 0; i < n; ++i) {
      const char32_t c = p_[i];
      switch (c) {
        case '*': {
          std::size_t stars = 1;
          while (i + stars < n && p_[i + stars] == '*') ++stars;
          const std::size_t after = i + stars;
          const bool at_start = i == 0;
          const bool after_slash = i > 0 && p_[i - 1] == '/';
          const bool before_slash = after < n && p_[after] == '/';
          i = after - 1;
          if (stars >= 2 && (at_start || after_slash) && before_slash) {
            push(*current, any_components());
            ++i;  // the "/" is part of the construct
          } else {
            push(*current, star());
          }
          break;
        }
        case '?': current->push_back({Node::Kind::Any, 0, 0, {}}); break;
        case '[': {
          // parse_class leaves i on the closing "]", and the loop's own increment then steps past
          // it.
          const auto index = parse_class(i);
          if (!index) return index.error();
          current->push_back({Node::Kind::Class, 0, *index, {}});
          break;
        }
        case '{':
          if (in_group) return syntax_error("nested alternate groups are not allowed");
          in_group = true;
          group.alternatives.assign(1, Seq{});
          current = &group.alternatives.back();
          break;
        case ',':
          if (in_group) {
            // Growing the vector may move its elements, so current has to be taken again right
            // after.
            group.alternatives.emplace_back();
            current = &group.alternatives.back();
          } else {
            current->push_back(lit(c));
          }
          break;
        case '}':
          if (in_group) {
            in_group = false;
            current = &top;
            top.push_back(std::move(group));
            // The group was moved from on the line above, so it gets a fresh value before another
            // "{" can use it.
            group = Node{Node::Kind::Alt, 0, 0, {}};
          } else {
            current->push_back(lit(c));
          }
          break;
        case '\\':
          if (i + 1 == n) return syntax_error("dangling '\\'");
          // The increment consumes the escaped character, which keeps it from reaching the switch:
          // "\*" yields a literal star.
          current->push_back(lit(p_[++i]));
          break;
        default: current->push_back(lit(c));
      }
    }
    if (in_group) return syntax_error("unclosed alternate group; missing '}' (maybe escape '{' with '[{]'?)");
    return errors::Done{};
  }

  // The class that starts at `i` ("["), added to the glob: its index. `i`
  // moves to its "]".
  errors::Result<std::uint32_t> parse_class(std::size_t& i) {
    const std::size_t n = p_.size();
    Glob::CharClass cls;
    std::size_t j = i + 1;
    if (j < n && p_[j] == '!') {
      cls.negated = true;
      ++j;
    }
    // Lets a "]" right after "[" or "[!" count as a member, so "[]a]" holds "]" and "a". A
    // backslash has no special meaning inside a class.
    bool first = true;
    for (;; first = false) {
      if (j >= n) return syntax_error("unclosed character class; missing ']'");
      const char32_t c = p_[j];
      if (c == ']' && !first) break;
      // A "-" makes a range only with a character on both sides. "[a-z]" gives one range, while
      // "[a-]" gives the two single members "a" and "-".
      if (j + 2 < n && p_[j + 1] == '-' && p_[j + 2] != ']') {
        if (p_[j + 2] < c) return syntax_error("invalid range in character class");
        cls.ranges.push_back({c, p_[j + 2]});
        j += 3;
      } else {
        cls.ranges.push_back({c, c});
        ++j;
      }
    }
    i = j;
    const auto index = static_cast<std::uint32_t>(glob_.classes_.size());
    glob_.classes_.push_back(std::move(cls));
    return index;
  }

  std::uint32_t add_state(Glob::State state) {
    glob_.states_.push_back(state);
    return static_cast<std::uint32_t>(glob_.states_.size() - 1);
  }

  // Compiles `seq` so that it continues into state `next`; returns its entry.
  std::uint32_t compile(const Seq& seq, std::uint32_t next) {
    // Works from back to front, so that the successor of each node already has an index. For "ab"
    // the Match state is 0, "b" becomes state 1 leading to 0, and "a" becomes state 2 leading to 1
    // and is the entry returned.
    for (auto it = seq.rbegin(); it != seq.rend(); ++it) {
      const Node& node = *it;
      switch (node.kind) {
        case Node::Kind::Lit: next = add_state({Glob::Op::Char, node.ch, 0, 0, next}); break;
        case Node::Kind::Any: next = add_state({Glob::Op::Any, 0, 0, 0, next}); break;
        case Node::Kind::Class: next = add_state({Glob::Op::Class, 0, node.class_index, 0, next}); break;
        case Node::Kind::Star: {
          // fork -> (any -> fork) | next
          const std::uint32_t fork = add_state({Glob::Op::Fork});
          const std::uint32_t any = add_state({Glob::Op::Any, 0, 0, 0, fork});
          set_fork(fork, {any, next});
          next = fork;
          break;
        }
        case Node::Kind::Alt: {
          std::vector<std::uint32_t> entries;
          for (const Seq& alternative : node.alternatives) entries.push_back(compile(alternative, next));
          const std::uint32_t fork = add_state({Glob::Op::Fork});
          set_fork(fork, entries);
          next = fork;
          break;
        }
      }
    }
    return next;
  }

  // A fork owns the slice of forks_ from index on, count entries long. The targets go in with one
  // insert, so slices of different forks never interleave; nested alternatives must therefore be
  // compiled before this call.
  void set_fork(std::uint32_t fork, const std::vector<std::uint32_t>& targets) {
    glob_.states_[fork].index = static_cast<std::uint32_t>(glob_.forks_.size());
    glob_.states_[fork].count = static_cast<std::uint32_t>(targets.size());
    glob_.forks_.insert(glob_.forks_.end(), targets.begin(), targets.end());
  }

  // The longest run of top-level literals must occur in every match; a run
  // that ends the pattern must end the text.
  void find_required_literal(const Seq& top) {
    std::size_t best_begin = 0, best_length = 0;
    for (std::size_t i = 0; i < top.size();) {
      if (top[i].kind != Node::Kind::Lit) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < top.size() && top[j].kind == Node::Kind::Lit) ++j;
      // Prefer the trailing run on ties: it is also checked as a suffix.
      if (j - i > best_length || (j == top.size() && j - i == best_length)) {
        best_begin = i;
        best_length = j - i;
      }
      i = j;
    }
    for (std::size_t k = best_begin; k < best_begin + best_length; ++k) append_utf8(glob_.required_, top[k].ch);
    glob_.required_is_suffix_ = best_length > 0 && best_begin + best_length == top.size();
  }

  // Whether `top` is "**/", then literals only, then "*": its required
  // literal (those literals) then decides every match on its own.
  static bool is_component_prefix(const Seq& top) {
    if (top.size() < 3 || top.back().kind != Node::Kind::Star) return false;
    const Node& lead = top.front();
    const bool any_components = lead.kind == Node::Kind::Alt && lead.alternatives.size() == 2 &&
                                lead.alternatives[0].empty() && lead.alternatives[1].size() == 2 &&
                                lead.alternatives[1][0].kind == Node::Kind::Star &&
                                lead.alternatives[1][1].kind == Node::Kind::Lit && lead.alternatives[1][1].ch == '/';
    return any_components &&
           std::all_of(top.begin() + 1, top.end() - 1, [](const Node& node) { return node.kind == Node::Kind::Lit; });
  }

  std::vector<char32_t> p_;
  Glob& glob_;
};

errors::Result<Glob> Glob::compile(std::string_view pattern) {
  Glob glob;
  GlobCompiler compiler(pattern, glob);
  if (auto compiled = compiler.run(); !compiled) return compiled.error();
  return glob;
}

bool Glob::matches(std::string_view text) const {
  if (literal_starts_component_) {
    // The search resumes one byte later, so overlapping occurrences are tried too. In "a.b/.c" the
    // "." at 1 follows "a" and is passed over, and the one at 4 follows "/" and decides the match.
    for (std::size_t at = text.find(required_); at != std::string_view::npos; at = text.find(required_, at + 1)) {
      if (at == 0 || text[at - 1] == '/') return true;
    }
    return false;
  }
  // An empty required_ means the pattern has no top-level literal, so nothing can be ruled out
  // beforehand. Passing this test proves no match; the automaton still has to run.
  if (!required_.empty()) {
    if (required_is_suffix_ ? !text.ends_with(required_) : text.find(required_) == std::string_view::npos) return false;
  }
  return bits_ ? matches_with_bits(text) : matches_with_sets(text);
}

bool Glob::accepts(const State& st, char32_t c) const {
  switch (st.op) {
    case Op::Char: return st.ch == c;
    case Op::Any: return true;
    case Op::Class: {
      const CharClass& cls = classes_[st.index];
      const bool inside = std::any_of(cls.ranges.begin(), cls.ranges.end(),
                                      [c](const Range& r) { return r.low <= c && c <= r.high; });
      return inside != cls.negated;
    }
    // Fork and Match consume nothing. A Match reached before the end of the text therefore dies at
    // the next character, which is what makes a pattern cover the whole text.
    default: return false;
  }
}

void Glob::build_bit_automaton() {
  // A mask has one bit per state, so larger automata leave bits_ empty and matches() falls back to
  // the set simulation.
  if (states_.size() > 64) return;
  // The consuming states (and Match) reachable from `state` through forks.
  auto closure = [this](std::uint32_t state) {
    std::uint64_t mask = 0, visited = 0;
    std::vector<std::uint32_t> stack{state};
    while (!stack.empty()) {
      const std::uint32_t s = stack.back();
      stack.pop_back();
      // Several fork paths can lead to the same state; the visited mask expands it once.
      if (visited & (1ULL << s)) continue;
      visited |= 1ULL << s;
      const State& st = states_[s];
      if (st.op == Op::Fork) {
        for (std::uint32_t k = 0; k < st.count; ++k) stack.push_back(forks_[st.index + k]);
      } else {
        mask |= 1ULL << s;
      }
    }
    return mask;
  };
  BitAutomaton bits;
  bits.start = closure(start_);
  for (std::uint32_t s = 0; s < states_.size(); ++s) {
    const State& st = states_[s];
    if (st.op == Op::Match) bits.matching |= 1ULL << s;
    // Forks are already resolved by closure, and Match has no successor, so their follow entries
    // stay zero.
    if (st.op != Op::Char && st.op != Op::Any && st.op != Op::Class) continue;
    bits.follow[s] = closure(st.out);
    for (char32_t c = 0; c < 128; ++c) {
      if (accepts(st, c)) bits.accepts_ascii[c] |= 1ULL << s;
    }
  }
  bits_ = bits;
}

// For "a*" the states are Match 0, fork 1, Any 2 and "a" 3, so current starts as 8. After "a" it
// is 5 (Any and Match), and it stays 5 for each further character; bit 0 is set at the end, so the
// text matches.
bool Glob::matches_with_bits(std::string_view text) const {
  const BitAutomaton& bits = *bits_;
  std::uint64_t current = bits.start;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = next_code_point(text, i);
    std::uint64_t stepping = 0;
    if (c < 128) {
      stepping = current & bits.accepts_ascii[c];
    } else {
      // Beyond ASCII there is no table, so each active state is asked in turn; rest &= rest - 1
      // clears the lowest set bit.
      for (std::uint64_t rest = current; rest; rest &= rest - 1) {
        const int s = __builtin_ctzll(rest);
        if (accepts(states_[s], c)) stepping |= 1ULL << s;
      }
    }
    std::uint64_t next = 0;
    for (; stepping; stepping &= stepping - 1) next |= bits.follow[__builtin_ctzll(stepping)];
    if (!next) return false;
    current = next;
  }
  return (current & bits.matching) != 0;
}

bool Glob::matches_with_sets(std::string_view text) const {
  // Sparse state sets; `seen` marks membership for the current step.
  thread_local std::vector<std::uint32_t> current, next, stack, seen;
  thread_local std::uint32_t generation = 0;
  // The scratch vectors are shared by all globs matched on this thread, and seen only grows. Marks
  // left by another glob do no harm, because they carry an older generation number.
  if (seen.size() < states_.size()) seen.assign(states_.size(), 0);
  auto add = [&](std::vector<std::uint32_t>& set, std::uint32_t state) {
    stack.assign(1, state);
    while (!stack.empty()) {
      const std::uint32_t s = stack.back();
      stack.pop_back();
      if (seen[s] == generation) continue;
      seen[s] = generation;
      const State& st = states_[s];
      if (st.op == Op::Fork) {
        for (std::uint32_t k = st.count; k-- > 0;) stack.push_back(forks_[st.index + k]);
      } else {
        set.push_back(s);
      }
    }
  };
  auto new_generation = [&] {
    // When the counter wraps to 0, old marks could equal numbers about to be used again, so all
    // are cleared and counting restarts at 1.
    if (++generation == 0) {
      std::fill(seen.begin(), seen.end(), 0);
      generation = 1;
    }
  };

  current.clear();
  new_generation();
  add(current, start_);
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = next_code_point(text, i);
    // The swap below leaves the previous step's states in next, so it has to be emptied before
    // each character.
    next.clear();
    new_generation();
    for (const std::uint32_t s : current) {
      if (accepts(states_[s], c)) add(next, states_[s].out);
    }
    std::swap(current, next);
    if (current.empty()) return false;
  }
  return std::any_of(current.begin(), current.end(), [&](std::uint32_t s) { return states_[s].op == Op::Match; });
}

errors::Result<GlobSet> GlobSet::compile(const std::vector<std::string>& patterns) {
  GlobSet set;
  set.globs_.reserve(patterns.size());
  for (const std::string& pattern : patterns) {
    auto glob = Glob::compile(pattern);
    if (!glob.ok()) {
      // The pattern is added to the message here, as the glob's own error does not say which
      // pattern of the list it came from.
      glob.error().message = "invalid exclude pattern \"" + pattern + "\": " + glob.error().reason();
      return glob.error();
    }
    set.globs_.push_back(std::move(glob.value()));
  }
  return set;
}

// An empty set matches nothing, and the search stops at the first glob that matches.
bool GlobSet::matches_any(std::string_view text) const {
  return std::any_of(globs_.begin(), globs_.end(), [text](const Glob& glob) { return glob.matches(text); });
}

}  // namespace quorvel::file_tree
