// Parsing and precedence of semantic versions for the update check.

#include "updater/version.h"

#include <algorithm>
#include <charconv>

namespace quorvel::updater {
namespace {

// Parses semantic versions strictly and orders them by precedence. version_parse peels the text
// from the right, build part first, then pre-release, and reads the remaining three numbers; build
// data is validated but not kept. version_compare looks at the numbers first and at the
// pre-release identifiers only when those are equal. Its identifier comparison relies on the
// parser having refused leading zeros, so versions put together by other means must keep that
// rule.
bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A numeric part: digits only, no leading zero unless it is "0", fits in 64 bits.
errors::Result<std::uint64_t> number_parse(std::string_view text) {
  if (!is_digits(text) || (text.size() > 1 && text.front() == '0'))
    return errors::AppError::invalid_input("a version number is not a number");
  std::uint64_t number = 0;
  // With digits already ensured, only overflow can fail here: 18446744073709551615 passes and
  // 18446744073709551616 does not.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size())
    return errors::AppError::invalid_input("a version number is too large");
  return number;
}

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// Splits `text` at "." into non-empty identifiers of [0-9A-Za-z-].
errors::Result<std::vector<std::string>> identifiers_split(std::string_view text) {
  std::vector<std::string> identifiers;
  // Ends at the part with no dot after it. "rc.1" gives "rc" and "1", while "rc." leaves an empty
  // last part and is refused, as is an empty text.
  for (;;) {
    const auto dot = text.find('.');
    const auto part = text.substr(0, dot);
    if (part.empty() || !std::all_of(part.begin(), part.end(), is_identifier_char)) {
      return errors::AppError::invalid_input(
          "a pre-release or build identifier is empty or holds characters outside [0-9A-Za-z-]");
    }
    identifiers.emplace_back(part);
    if (dot == std::string_view::npos) return identifiers;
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
  // A numeric identifier ranks below one with letters or hyphens, so "1" comes before "alpha".
  if (a_numeric != b_numeric) return a_numeric ? -1 : 1;
  // Numeric identifiers have no leading zeros, so a longer one is larger.
  if (a_numeric && a.size() != b.size()) return order_of(a.size(), b.size());
  // Digit strings of equal length sort as text just as they do as numbers, so no conversion is
  // needed and long identifiers cannot overflow. Other identifiers sort by character code,
  // capitals before small letters.
  return order_of(a, b);
}

}  // namespace

errors::Result<SemanticVersion> version_parse(std::string_view text) {
  if (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  // The build part has to go first because it may contain hyphens: in "1.0.0+a-b" the search for
  // "-" below would otherwise take "b" for a pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    if (auto build = identifiers_split(text.substr(plus + 1)); !build.ok()) return build.error();
    text = text.substr(0, plus);
  }
  SemanticVersion version;
  // Only the first hyphen separates; later ones belong to the identifiers, so "1.0.0-rc-1" has the
  // single identifier "rc-1".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    auto pre_release = identifiers_split(text.substr(dash + 1));
    if (!pre_release.ok()) return pre_release.error();
    for (const auto& identifier : pre_release.value()) {
      if (is_digits(identifier) && identifier.size() > 1 && identifier.front() == '0') {
        return errors::AppError::invalid_input("a numeric pre-release identifier has a leading zero");
      }
    }
    version.pre_release = std::move(pre_release.value());
    text = text.substr(0, dash);
  }
  std::uint64_t* const parts[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos))
      return errors::AppError::invalid_input("a version is MAJOR.MINOR.PATCH");
    const auto number = number_parse(text.substr(0, dot));
    if (!number.ok()) return number.error();
    *parts[i] = number.value();
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  }
  return version;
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
  // When all shared identifiers are equal, the longer list is newer: "1.0.0-rc" comes before
  // "1.0.0-rc.1".
  return order_of(a.pre_release.size(), b.pre_release.size());
}

}  // namespace quorvel::updater
