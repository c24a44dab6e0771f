// Semantic versions as the updater compares them: MAJOR.MINOR.PATCH with an
// optional pre-release after "-" and build metadata after "+" (ignored).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "errors/errors.h"

namespace quorvel::updater {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  // Dot-separated pre-release identifiers; empty for a release.
  std::vector<std::string> pre_release;
};

// Parses `text` ("0.2.10", "1.0.0-rc.1", "v1.2.3+build.7"); one leading "v" is
// allowed. InvalidInput for anything else: missing parts, leading zeros in a
// number, empty identifiers, characters outside [0-9A-Za-z-].
errors::Result<SemanticVersion> version_parse(std::string_view text);

// Negative, zero or positive as `a` is older than, as old as, or newer than
// `b`: numbers compare numerically, a pre-release is older than its release,
// and pre-release identifiers compare one by one (numeric ones as numbers and
// below alphanumeric ones; a shorter list that is a prefix is older).
int version_compare(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace quorvel::updater
