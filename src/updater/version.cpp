// Parsing and precedence of semantic versions for the update check.

#include "updater/version.h"

#include <algorithm>
#include <charconv>

namespace quorvel::updater {
namespace {

bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A numeric part: digits only, no leading zero unless it is "0", fits in 64 bits.
bool number_parse(std::string_view text, std::uint64_t& out) {
  if (!is_digits(text) || (text.size() > 1 && text.front() == '0')) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// Splits `text` at "." into non-empty identifiers of [0-9A-Za-z-].
bool identifiers_split(std::string_view text, std::vector<std::string>& out) {
  out.clear();
  for (;;) {
    const auto dot = text.find('.');
    const auto part = text.substr(0, dot);
    if (part.empty() || !std::all_of(part.begin(), part.end(), is_identifier_char)) return false;
    out.emplace_back(part);
    if (dot == std::string_view::npos) return true;
    text.remove_prefix(dot + 1);
  }
}

template <typename T>
int order_of(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int identifier_compare(const std::string& a, const std::string& b) {
  const bool a_numeric = is_digits(a);
  const bool b_numeric = is_digits(b);
  if (a_numeric != b_numeric) return a_numeric ? -1 : 1;
  // Numeric identifiers have no leading zeros, so a longer one is larger.
  if (a_numeric && a.size() != b.size()) return order_of(a.size(), b.size());
  return order_of(a, b);
}

}  // namespace

bool version_parse(std::string_view text, SemanticVersion& out) {
  if (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    std::vector<std::string> build;
    if (!identifiers_split(text.substr(plus + 1), build)) return false;
    text = text.substr(0, plus);
  }
  SemanticVersion version;
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    if (!identifiers_split(text.substr(dash + 1), version.pre_release)) return false;
    for (const auto& identifier : version.pre_release) {
      if (is_digits(identifier) && identifier.size() > 1 && identifier.front() == '0') return false;
    }
    text = text.substr(0, dash);
  }
  std::uint64_t* const parts[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return false;
    if (!number_parse(text.substr(0, dot), *parts[i])) return false;
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  }
  out = std::move(version);
  return true;
}

int version_compare(const SemanticVersion& a, const SemanticVersion& b) {
  const std::uint64_t a_parts[] = {a.major, a.minor, a.patch};
  const std::uint64_t b_parts[] = {b.major, b.minor, b.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    if (a_parts[i] != b_parts[i]) return order_of(a_parts[i], b_parts[i]);
  }
  // A release (no identifiers) is newer than any of its pre-releases.
  if (a.pre_release.empty() || b.pre_release.empty()) return order_of(a.pre_release.empty(), b.pre_release.empty());
  const auto common = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (const int order = identifier_compare(a.pre_release[i], b.pre_release[i]); order != 0) return order;
  }
  return order_of(a.pre_release.size(), b.pre_release.size());
}

}  // namespace quorvel::updater
