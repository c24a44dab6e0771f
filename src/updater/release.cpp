// Release description parsing with nlohmann-json, without exceptions reaching
// the caller, and the compile-time platform key.

#include "updater/release.h"

#include <nlohmann/json.hpp>

namespace quorvel::updater {
namespace {

// Copies the text at `key` into `out`; an absent key is fine unless `required`.
// A step of release_parse, which reports the failure.
bool text_read(const nlohmann::json& object, const char* key, bool required, std::string& out) {
  const auto found = object.find(key);
  if (found == object.end()) return !required;
  if (!found->is_string()) return false;
  out = found->get<std::string>();
  return true;
}

}  // namespace

errors::Result<Release> release_parse(std::string_view json) {
  using errors::AppError;
  const auto document = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
  if (!document.is_object()) return AppError::serialisation("the release description is not a JSON object");
  Release release;
  if (!text_read(document, "version", true, release.version) || !text_read(document, "notes", false, release.notes) ||
      !text_read(document, "pub_date", false, release.pub_date)) {
    return AppError::serialisation("version, notes or pub_date is missing or not a text");
  }
  const auto platforms = document.find("platforms");
  if (platforms == document.end() || !platforms->is_object()) {
    return AppError::serialisation("platforms is missing or not an object");
  }
  for (const auto& [name, entry] : platforms->items()) {
    ReleasePlatform platform;
    if (!entry.is_object() || !text_read(entry, "url", true, platform.url) ||
        !text_read(entry, "signature", true, platform.signature)) {
      return AppError::serialisation("the platform " + name + " has no text url and signature");
    }
    release.platforms.emplace(name, std::move(platform));
  }
  return release;
}

std::string platform_key_current() {
#if defined(__linux__)
  std::string key = "linux";
#elif defined(__APPLE__)
  std::string key = "darwin";
#elif defined(_WIN32)
  std::string key = "windows";
#else
  std::string key = "unknown";
#endif
#if defined(__x86_64__) || defined(_M_X64)
  key += "-x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  key += "-aarch64";
#elif defined(__i386__) || defined(_M_IX86)
  key += "-i686";
#elif defined(__arm__)
  key += "-armv7";
#else
  key += "-unknown";
#endif
  return key;
}

}  // namespace quorvel::updater
