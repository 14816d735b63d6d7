// The table the build made of the real front end (frontend/dist).

#include "assets/embedded_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "assets/asset_lookup.h"
#include "assets/brotli_decode.h"
#include "assets/serve_asset.h"

namespace lumeno::assets {
namespace {

// Checks the asset table the build compiled in. The first test looks up each entry by its own
// path, decompresses its bytes and then compares the table's hash fields. The second asks
// serve_asset for the start page, as a page request would.
TEST(EmbeddedTable, EveryFileIsFoundAndDecompresses) {
  const AssetTable& table = embedded_asset_table();
  ASSERT_FALSE(table.entries.empty());
  for (const AssetEntry& entry : table.entries) {
    SCOPED_TRACE(std::string(entry.path));
    EXPECT_EQ(find_asset(table, entry.path), &entry);
    // Fatal, because subspan below is undefined for a range past the end of the blob. Widening the
    // offset first keeps the sum from wrapping in 32 bits.
    ASSERT_LE(std::size_t{entry.offset} + entry.size, table.blob.size());
    EXPECT_TRUE(brotli_decompress(table.blob.subspan(entry.offset, entry.size)));
  }
  const auto scripts = std::count_if(table.entries.begin(), table.entries.end(), [](const AssetEntry& entry) {
    return entry.path.ends_with(".js") || entry.path.ends_with(".mjs");
  });
  // Script hashes cover .js and .mjs files alike, so both extensions are counted above.
  EXPECT_EQ(table.script_hashes.size(), static_cast<std::size_t>(scripts));
  EXPECT_EQ(table.page_hashes.key, table.key);
  EXPECT_TRUE(table.page_hashes.pages.empty());
}

TEST(EmbeddedTable, ServesTheStartPageAsHtml) {
  const auto served = serve_asset(embedded_asset_table(), "/index.html");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->key, "/index.html");
  EXPECT_EQ(served->content_type, "text/html");
  const std::string page(served->bytes.begin(), served->bytes.end());
  EXPECT_NE(page.find("<html"), std::string::npos);
}

}  // namespace
}  // namespace lumeno::assets
