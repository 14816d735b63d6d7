// Answering page requests from a table built of a small front end: the key a
// request path names, the fallbacks in their order, the content types, and
// files that do not decompress.

#include "assets/serve_asset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "asset_table/brotli_encode.h"
#include "asset_table/built_table.h"
#include "assets/brotli_decode.h"
#include "assets/content_type.h"

namespace lumeno::assets {
namespace {

using asset_tools::AssetInput;
using asset_tools::BuiltTable;
using asset_tools::BuiltTableView;

// Serves requests from a table built in memory, so the generator's compression and placement are
// tested together with the runtime lookup. The path is site_files() to build() to a
// BuiltTableView, whose table() goes to serve_asset; the returned key and match tell which file
// answered and at which fallback step. Tests that need a broken file change the BuiltTable with
// replace_stored_bytes before they make the view. The constant is U+FFFD in UTF-8, the character
// that stands in for invalid bytes in a request path.
const std::string kReplacement = "\xEF\xBF\xBD";

// Several files exist to compete with each other: "/guide.html" and "/guide/index.html" both fit
// the request "/guide". There is no "/docs.html", so "/docs" has to go on to its folder index.
// Adding such a file would change which fallback the cases below reach.
std::vector<AssetInput> site_files() {
  return {
      {"/index.html", "<p>home</p>"},
      {"/about.html", "<p>about</p>"},
      {"/docs/index.html", "<p>docs</p>"},
      {"/docs/guide.html", "<p>guide</p>"},
      {"/guide.html", "<p>guide, old</p>"},
      {"/guide/index.html", "<p>guide folder</p>"},
      {"/a b.txt", "space"},
      {"/\xC3\xA9t\xC3\xA9.txt", "summer"},
      {"/" + kReplacement + ".txt", "replaced"},
      {"/100%.txt", "percent"},
      {"/assets/app.css", "body{}"},
      {"/assets/main.mjs", "export {};"},
  };
}

// A failed build is reported with EXPECT, because a fatal assertion can only be used in a function
// that returns void. The caller then gets an empty table and its own checks fail as well.
BuiltTable build(const std::vector<AssetInput>& files) {
  auto built = asset_tools::build_table(files);
  EXPECT_TRUE(built) << built.error();
  return built ? std::move(*built) : BuiltTable{};
}

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Points the entry of `path` at other bytes, appended to the blob.
void replace_stored_bytes(BuiltTable& built, const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const auto entry = std::find_if(built.entries.begin(), built.entries.end(),
                                  [&](const auto& e) { return e.path == path; });
  // On failure this leaves only the helper and the calling test goes on, but the end iterator is
  // never dereferenced.
  ASSERT_NE(entry, built.entries.end());
  // The offset is the blob's size before the insertion, which is where the new bytes will start,
  // so it must be taken first. The old bytes stay in the blob without an entry, and the offsets of
  // the other entries remain valid.
  entry->offset = static_cast<std::uint32_t>(built.blob.size());
  entry->size = static_cast<std::uint32_t>(bytes.size());
  built.blob.insert(built.blob.end(), bytes.begin(), bytes.end());
}

class ServeAsset : public testing::Test {
 protected:
  // Members are initialised in the order they are declared, and view_ is made from built_, so the
  // two must not be swapped.
  BuiltTable built_ = build(site_files());
  BuiltTableView view_{built_};
};

// One request with the key expected to answer it and the step that finds it. Checking the step as
// well tells a direct hit on "/index.html" from the last fallback to the same file.
struct RequestCase {
  const char* url_path;
  std::string key;
  AssetMatch match;
};

TEST_F(ServeAsset, RequestPathsNameTheirFiles) {
  const std::vector<RequestCase> cases = {
      {"", "/index.html", AssetMatch::Exact},
      {"/", "/index.html", AssetMatch::Exact},
      {"/index.html", "/index.html", AssetMatch::Exact},
      {"/index.html/", "/index.html", AssetMatch::Exact},
      {"/about", "/about.html", AssetMatch::HtmlSuffix},
      {"/about/", "/about.html", AssetMatch::HtmlSuffix},
      {"/docs", "/docs/index.html", AssetMatch::FolderIndex},
      {"/docs/", "/docs/index.html", AssetMatch::FolderIndex},
      // Both "guide.html" and "guide/index.html" exist: the page wins.
      {"/guide", "/guide.html", AssetMatch::HtmlSuffix},
      {"/nowhere/deeper", "/index.html", AssetMatch::RootIndex},
      {"/a%20b.txt", "/a b.txt", AssetMatch::Exact},
      {"/%C3%A9t%c3%a9.txt", "/\xC3\xA9t\xC3\xA9.txt", AssetMatch::Exact},
      {"/%FF.txt", "/" + kReplacement + ".txt", AssetMatch::Exact},
      {"/100%.txt", "/100%.txt", AssetMatch::Exact},
      {"/docs\\guide.html", "/docs/guide.html", AssetMatch::Exact},
      {"\\docs\\guide.html", "/docs/guide.html", AssetMatch::Exact},
      {"/docs//./guide.html", "/docs/guide.html", AssetMatch::Exact},
      {"/docs%2Fguide.html", "/docs/guide.html", AssetMatch::Exact},
      // ".." is a component of its own, which no file has: nothing outside the
      // table is named, and the page falls back to the start page.
      {"/docs/../about.html", "/index.html", AssetMatch::RootIndex},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url_path);
    const auto served = serve_asset(view_.table(), c.url_path);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->key, c.key);
    EXPECT_EQ(served->match, c.match);
  }
}

TEST_F(ServeAsset, AnswersWithTheDecompressedFileAndItsType) {
  const std::vector<std::pair<const char*, std::pair<const char*, const char*>>> cases = {
      {"/", {"<p>home</p>", "text/html"}},
      {"/assets/app.css", {"body{}", "text/css"}},
      {"/assets/main.mjs", {"export {};", "text/javascript"}},
      {"/a%20b.txt", {"space", "text/plain"}},
  };
  for (const auto& [url_path, expected] : cases) {
    SCOPED_TRACE(url_path);
    const auto served = serve_asset(view_.table(), url_path);
    ASSERT_TRUE(served);
    EXPECT_EQ(text_of(served->bytes), expected.first);
    EXPECT_EQ(served->content_type, expected.second);
  }
}

TEST(ServeAssetFallbacks, AFileThatDoesNotDecompressIsSkipped) {
  // The text does double duty: as it stands it is the input that is not Brotli, and compressed and
  // halved it is the stream that ends too early.
  const std::string page = "<p>guide, old</p>";
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> corruptions = {
      {"not Brotli at all", {page.begin(), page.end()}},
      {"a stream cut short", [&] {
         auto whole = asset_tools::brotli_compress(page);
         std::vector<std::uint8_t> bytes = whole ? *whole : std::vector<std::uint8_t>{};
         bytes.resize(bytes.size() / 2);
         return bytes;
       }()},
  };
  for (const auto& [name, bytes] : corruptions) {
    SCOPED_TRACE(name);
    // Confirms that the bytes really fail to decompress. Otherwise the fallback below would be
    // tested with a healthy file and fail for a confusing reason.
    ASSERT_FALSE(brotli_decompress(bytes));
    BuiltTable built = build(site_files());
    replace_stored_bytes(built, "/guide.html", bytes);
    // Made only after the replacement, so that it is built from the changed entry and the longer
    // blob.
    const BuiltTableView view(built);
    // "guide" misses, "guide.html" is there but broken, "guide/index.html" serves.
    const auto served = serve_asset(view.table(), "/guide");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->key, "/guide/index.html");
    EXPECT_EQ(served->match, AssetMatch::FolderIndex);
  }
}

TEST(ServeAssetFallbacks, NothingIsServedWhenEveryLookupMisses) {
  // An empty table and a table without a start page are different cases: the second has an entry
  // to compare with, yet the final fallback to "/index.html" still finds nothing.
  for (const auto& files : {std::vector<AssetInput>{}, std::vector<AssetInput>{{"/app.js", "1"}}}) {
    SCOPED_TRACE(files.size());
    const BuiltTable built = build(files);
    const BuiltTableView view(built);
    EXPECT_FALSE(serve_asset(view.table(), "/"));
    EXPECT_FALSE(serve_asset(view.table(), "/missing.html"));
  }
}

TEST(ServeAssetFallbacks, ABrokenRootIndexServesNothing) {
  BuiltTable built = build({{"/index.html", "<p>home</p>"}});
  // A single byte replaces the only file. The start page is the last fallback, so once it fails to
  // decompress there is nothing left to try and the result is empty.
  replace_stored_bytes(built, "/index.html", {'x'});
  const BuiltTableView view(built);
  EXPECT_FALSE(serve_asset(view.table(), "/"));
}

// Only the last extension of the last path component decides: "app.js.map" is JSON, not a script,
// and the dot in "/folder.css/file" does not count. A name that merely starts with a dot has no
// extension. Unknown and missing extensions both give application/octet-stream.
TEST(ContentType, ByExtensionIgnoringCase) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"/index.html", "text/html"},
      {"/old.HTM", "text/html"},
      {"/assets/app.css", "text/css"},
      {"/assets/app.js", "text/javascript"},
      {"/assets/app.mjs", "text/javascript"},
      {"/manifest.json", "application/json"},
      {"/assets/app.js.map", "application/json"},
      {"/logo.PNG", "image/png"},
      {"/logo.svg", "image/svg+xml"},
      {"/photo.jpeg", "image/jpeg"},
      {"/favicon.ico", "image/vnd.microsoft.icon"},
      {"/fonts/dm-sans.woff2", "font/woff2"},
      {"/fonts/dm-sans.woff", "font/woff"},
      {"/app.wasm", "application/wasm"},
      {"/robots.txt", "text/plain"},
      {"/archive.tar.gz", "application/octet-stream"},
      {"/LICENSE", "application/octet-stream"},
      {"/.hidden", "application/octet-stream"},
      {"/folder.css/file", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(content_type_for(path), type);
  }
}

}  // namespace
}  // namespace lumeno::assets
