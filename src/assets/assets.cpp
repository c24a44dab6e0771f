// Lookup, fallback and decompression of the stored user interface, and the
// MIME type table the scheme handler answers with.

#include "assets/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "util/path.h"

namespace quorvel::assets {
namespace {

// Answers requests from a table of brotli streams: find decodes the request path, tries candidate
// names through lookup, and decompresses the match into a new string. Both lookup and
// mime_type_for search by halves, so the asset table and kMimeTypes must stay sorted by key in
// byte order. The table itself is only read; each answer owns its content.
constexpr std::string_view kFallbackPage = "index.html";
constexpr std::string_view kUnknownType = "application/octet-stream";

// Keep the keys lowercase and sorted, and the array size equal to the number of rows: a spare row
// would be an empty key at the end and break the order.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kMimeTypes = {{
    {"css", "text/css"},
    {"gif", "image/gif"},
    {"htm", "text/html; charset=utf-8"},
    {"html", "text/html; charset=utf-8"},
    {"ico", "image/x-icon"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"mjs", "text/javascript"},
    {"otf", "font/otf"},
    {"png", "image/png"},
    {"svg", "image/svg+xml"},
    {"ttf", "font/ttf"},
    {"txt", "text/plain; charset=utf-8"},
    {"wasm", "application/wasm"},
    {"webp", "image/webp"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
}};

// Returns 0 to 15, or -1 for a character that is not a hex digit, which percent_decode tests by
// sign.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

// "%41" becomes "A"; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so "a%4" is kept. Decoded output is not read again:
    // "%2541" becomes "%41", not "A".
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

std::string_view mime_type_for(std::string_view path) {
  const auto extension = util::file_extension(path);
  if (!extension) return kUnknownType;
  std::string lower(*extension);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto* entry = std::lower_bound(kMimeTypes.begin(), kMimeTypes.end(), lower,
                                       [](const auto& row, const std::string& key) { return row.first < key; });
  // lower_bound gives the first row not below the key, so "jpx" lands on "js"; the equality test
  // turns such a near miss into the unknown type.
  return entry != kMimeTypes.end() && entry->first == lower ? entry->second : kUnknownType;
}

// The returned pointer refers to the caller's array, not to a copy; null means no exact match.
const EmbeddedAsset* AssetTable::lookup(std::string_view path) const {
  const auto entry = std::lower_bound(
      assets_.begin(), assets_.end(), path,
      [](const EmbeddedAsset& asset, std::string_view key) { return std::string_view(asset.path) < key; });
  return entry != assets_.end() && std::string_view(entry->path) == path ? &*entry : nullptr;
}

std::optional<ServedAsset> AssetTable::find(std::string_view request_path) const {
  std::string path = percent_decode(request_path);
  // Stripped after decoding, so "%2Fdocs" and "/docs" find the same file. Only one slash is
  // removed.
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  const EmbeddedAsset* asset = path.empty() ? nullptr : lookup(path);
  if (!asset && !path.empty()) asset = lookup(path + ".html");
  if (!asset) asset = lookup(kFallbackPage);
  if (!asset) return std::nullopt;

  // Path and type come from the stored file, not the request: a path that falls back to
  // "index.html" is served as HTML.
  ServedAsset served{asset->path, mime_type_for(asset->path), std::string(asset->raw_size, '\0')};
  // Goes in as the buffer's capacity and comes out as the bytes written. A stream longer than
  // raw_size fails to decode; a shorter one succeeds and is caught by the length comparison.
  std::size_t decoded = served.content.size();
  const auto result = BrotliDecoderDecompress(asset->size, asset->data, &decoded,
                                              reinterpret_cast<std::uint8_t*>(served.content.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset->raw_size) return std::nullopt;
  return served;
}

std::size_t AssetTable::compressed_size() const {
  std::size_t total = 0;
  for (const auto& asset : assets_) total += asset.size;
  return total;
}

std::size_t AssetTable::raw_size() const {
  std::size_t total = 0;
  for (const auto& asset : assets_) total += asset.raw_size;
  return total;
}

}  // namespace quorvel::assets
