// The stored-asset table: lookup of request paths with the ".html" and
// "index.html" fallbacks, decompression back to the original bytes, and the
// MIME types the scheme answers with.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "assets/assets.h"
#include "fixture_assets.h"

namespace quorvel::assets {
namespace {

// Reads the uncompressed original from disk, in binary mode so that the comparison is byte for
// byte. A file that cannot be opened gives an empty string rather than an error.
std::string fixture_bytes(const std::string& path) {
  std::ifstream in(std::string(QUORVEL_FIXTURE_ASSETS) + "/" + path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AssetTable, AnswersEachRequestPathWithTheStoredFileOrItsFallback) {
  const AssetTable table(testing::fixture_assets());
  // The escape %69 is the letter i, so "/assets/ma%69n.js" must be decoded before the lookup. A
  // path that matches nothing, or holds a broken escape such as "%zz", still gets the index page
  // and not an empty answer.
  const struct {
    const char* request;
    const char* served;
  } cases[] = {
      {"/", "index.html"},
      {"", "index.html"},
      {"/index.html", "index.html"},
      {"/assets/main.js", "assets/main.js"},
      {"assets/style.css", "assets/style.css"},
      {"/about", "about.html"},
      {"/about.html", "about.html"},
      {"/assets/ma%69n.js", "assets/main.js"},
      {"/docs", "index.html"},
      {"/Docs/", "index.html"},
      {"/write/YQ/Yg", "index.html"},
      {"/assets/missing.js", "index.html"},
      {"/assets", "index.html"},
      {"/%zz", "index.html"},
      {"/../index.html", "index.html"},
  };
  for (const auto& c : cases) {
    const auto served = table.find(c.request);
    ASSERT_TRUE(served) << c.request;
    EXPECT_EQ(served->path, c.served) << c.request;
    // Compared with the file on disk, so the stored stream must decompress to exactly the
    // original.
    EXPECT_EQ(served->content, fixture_bytes(c.served)) << c.request;
    EXPECT_EQ(served->mime_type, mime_type_for(c.served)) << c.request;
  }
}

TEST(AssetTable, StoresEveryFileCompressed) {
  const AssetTable table(testing::fixture_assets());
  const auto assets = testing::fixture_assets();
  ASSERT_EQ(assets.size(), 5u);
  std::size_t raw = 0;
  // Summed from the files on disk, not from the recorded sizes, so a wrong raw_size in the table
  // shows up.
  for (const auto& asset : assets) raw += fixture_bytes(asset.path).size();
  EXPECT_EQ(table.raw_size(), raw);
  // Only the totals are compared, so a tiny file may grow when compressed as long as the whole
  // shrinks.
  EXPECT_LT(table.compressed_size(), table.raw_size());
  // The repetitive script shrinks well below its size.
  const auto script = std::find_if(assets.begin(), assets.end(),
                                   [](const EmbeddedAsset& a) { return std::string_view(a.path) == "assets/main.js"; });
  ASSERT_NE(script, assets.end());
  // Multiplying instead of dividing avoids rounding: a script of 1000 bytes must be stored in
  // fewer than 100.
  EXPECT_LT(script->size * 10, script->raw_size);
}

TEST(AssetTable, AnswersNothingWithoutAnIndexPageOrForADamagedStream) {
  // With an empty table even the index fallback has nothing to serve.
  EXPECT_FALSE(AssetTable({}).find("/"));

  static const unsigned char garbage[] = {0xff, 0x00, 0x13, 0x37};
  // The last two values are the stored size, 4 bytes here, and the size claimed after
  // decompression.
  const EmbeddedAsset damaged[] = {{"index.html", garbage, sizeof garbage, 100}};
  EXPECT_FALSE(AssetTable(damaged).find("/"));

  // A stream that decodes to fewer bytes than recorded is damaged as well.
  const auto assets = testing::fixture_assets();
  // The stream itself is intact and only the recorded size is one too high, so nothing but the
  // length check can refuse it.
  const EmbeddedAsset short_stream[] = {{"index.html", assets[2].data, assets[2].size, assets[2].raw_size + 1}};
  EXPECT_FALSE(AssetTable(short_stream).find("/"));
}

TEST(MimeType, FollowsTheExtensionIgnoringCase) {
  // Only the last extension counts, so "index.js.map" is JSON and "archive.tar.gz" is unknown. A
  // dot in a folder's name gives the file no extension.
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"assets/index-4f2a.js", "text/javascript"},
      {"assets/worker.mjs", "text/javascript"},
      {"assets/index.css", "text/css"},
      {"logo.SVG", "image/svg+xml"},
      {"icons/32x32.png", "image/png"},
      {"photo.JPEG", "image/jpeg"},
      {"fonts/inter.woff2", "font/woff2"},
      {"fonts/inter.woff", "font/woff"},
      {"favicon.ico", "image/x-icon"},
      {"parser.wasm", "application/wasm"},
      {"manifest.json", "application/json"},
      {"assets/index.js.map", "application/json"},
      {"README", "application/octet-stream"},
      {".htaccess", "application/octet-stream"},
      {"archive.tar.gz", "application/octet-stream"},
      {"folder.js/file", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(mime_type_for(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace quorvel::assets
