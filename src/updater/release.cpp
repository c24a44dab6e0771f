// Release description parsing with nlohmann-json, without exceptions reaching
// the caller, and the compile-time platform key.

#include "updater/release.h"

#include <tuple>

#include <nlohmann/json.hpp>

namespace quorvel::updater {
namespace {

// The text at `key`; an absent key reads as "" unless `required`.
errors::Result<std::string> text_read(const nlohmann::json& object, const std::string& key, bool required) {
  // A key that is present with another type fails even when it is optional: "notes": null gives
  // "notes is not a text", while leaving notes out gives an empty text.
  const auto found = object.find(key);
  if (found == object.end() && !required) return std::string();
  if (found == object.end() || !found->is_string()) {
    return errors::AppError::serialisation(key + " is " + (found == object.end() ? "missing" : "not a text"));
  }
  return found->get<std::string>();
}

}  // namespace

errors::Result<Release> release_parse(std::string_view json) {
  using errors::AppError;
  // The last argument turns exceptions off: malformed JSON yields a discarded value, which is not
  // an object, so it ends in the same error as a valid array or number.
  const auto document = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
  if (!document.is_object()) return AppError::serialisation("the release description is not a JSON object");
  Release release;
  // Each tuple names a key, whether it is required and the member that receives it. The first bad
  // key returns its error, so a partly filled `release` does not reach the caller.
  for (const auto& [key, required, out] :
       {std::tuple{"version", true, &release.version}, std::tuple{"notes", false, &release.notes},
        std::tuple{"pub_date", false, &release.pub_date}}) {
    auto text = text_read(document, key, required);
    if (!text) return text.error();
    *out = std::move(*text);
  }
  const auto platforms = document.find("platforms");
  if (platforms == document.end() || !platforms->is_object()) {
    return AppError::serialisation("platforms is missing or not an object");
  }
  for (const auto& [name, entry] : platforms->items()) {
    // Entries of other platforms are checked just as strictly, so one broken entry rejects the
    // description on every system.
    if (!entry.is_object()) return AppError::serialisation("the platform " + name + " is not an object");
    auto url = text_read(entry, "url", true);
    auto signature = text_read(entry, "signature", true);
    if (!url || !signature) {
      // Picks the result that failed: the url's error if there is one, otherwise the signature's.
      return AppError::serialisation("the platform " + name + ": " + (url ? signature : url).error().decoder());
    }
    release.platforms.emplace(name, ReleasePlatform{std::move(*url), std::move(*signature)});
  }
  return release;
}

std::string platform_key_current() {
#if defined(__linux__)
  // Chosen by the compiler's target, not by asking the running system, so a 32-bit x86 build
  // reports i686 on a 64-bit machine too.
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
