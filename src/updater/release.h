// The release description `latest.json` that the update endpoint serves, and
// the platform key that picks this system's entry from it.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "errors/errors.h"

namespace quorvel::updater {

struct ReleasePlatform {
  std::string url;        // the update archive
  std::string signature;  // its detached minisign signature (file text or its base64 form)
};

struct Release {
  std::string version;
  std::string notes;     // empty when absent
  std::string pub_date;  // RFC 3339 text as given; empty when absent
  std::map<std::string, ReleasePlatform, std::less<>> platforms;
};

// Parses a release description:
//   {"version": "0.3.0", "notes": "...", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "..."}}}
// `version` and `platforms` are required, `notes` and `pub_date` optional; a
// key of the wrong type or a platform without a text `url` and `signature`
// makes the whole description invalid (a SerialisationError). Unknown keys are
// ignored.
errors::Result<Release> release_parse(std::string_view json);

// This build's platform key: operating system ("linux", "darwin", "windows"),
// "-", processor ("x86_64", "aarch64", "i686", "armv7"), e.g. "linux-x86_64".
std::string platform_key_current();

}  // namespace quorvel::updater
