// The stored user interface: files compressed with brotli at build time and
// compiled into the program (see embed_assets.cpp), looked up by request path
// and decompressed on request. Nothing is read from disk.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::assets {

// One stored file, as the build-time embedder writes it. Paths are relative to
// the UI's build folder, "/"-separated, without a leading "/".
struct EmbeddedAsset {
  const char* path;
  const unsigned char* data;  // brotli stream
  std::size_t size;           // bytes of `data`
  std::size_t raw_size;       // bytes once decompressed
};

// A file ready to be served.
struct ServedAsset {
  std::string path;  // the stored path that answered the request
  std::string_view mime_type;
  std::string content;  // decompressed bytes
};

// The MIME type for a file name, by its extension (letter case ignored);
// "application/octet-stream" when the extension is unknown.
std::string_view mime_type_for(std::string_view path);

class AssetTable {
 public:
  // `assets` must be sorted by path (the embedder writes them so) and outlive
  // the table.
  explicit AssetTable(std::span<const EmbeddedAsset> assets) : assets_(assets) {}

  // The stored file for a request path ("/docs", "/assets/main.js"): the file
  // of that path, else that path plus ".html", else "index.html". The path is
  // percent-decoded first; a leading "/" is ignored. Nothing when even
  // "index.html" is missing or a stored stream does not decompress.
  std::optional<ServedAsset> find(std::string_view request_path) const;

  std::size_t compressed_size() const;
  std::size_t raw_size() const;

 private:
  const EmbeddedAsset* lookup(std::string_view path) const;
  std::span<const EmbeddedAsset> assets_;
};

}  // namespace quorvel::assets
