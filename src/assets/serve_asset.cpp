/*
 * Turns a URL path into four candidate names, looks each one up by its normalised key and returns
 * the first whose stored bytes decompress. A missing entry and a failed decompression are treated
 * alike: the loop moves on to the next candidate.
 */
#include "assets/serve_asset.h"

#include <array>
#include <utility>

#include "assets/asset_lookup.h"
#include "assets/brotli_decode.h"
#include "assets/content_type.h"
#include "assets/request_path.h"

namespace lumeno::assets {
namespace {

std::optional<std::vector<std::uint8_t>> decompressed(const AssetTable& table,
                                                      const AssetEntry& entry) {
  // A table whose entry points past its blob is broken; treat the file as absent
  // rather than read outside it.
  if (entry.offset > table.blob.size() || entry.size > table.blob.size() - entry.offset) {
    // The offset is tested first, so the subtraction cannot wrap: offset 90 and size 20 in a
    // 100-byte blob fail, as only 10 bytes remain.
    return std::nullopt;
  }
  return brotli_decompress(table.blob.subspan(entry.offset, entry.size));
}

}  // namespace

std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view url_path) {
  const std::string path = requested_path(url_path);
  // For the path "docs" the keys tried are "/docs", "/docs.html", "/docs/index.html" and
  // "/index.html".
  const std::array<std::pair<std::string, AssetMatch>, 4> candidates = {{
      {path, AssetMatch::Exact},
      {path + ".html", AssetMatch::HtmlSuffix},
      {path + "/index.html", AssetMatch::FolderIndex},
      {"index.html", AssetMatch::RootIndex},
  }};
  for (const auto& [candidate, match] : candidates) {
    std::string key = asset_key(candidate);
    const AssetEntry* entry = find_asset(table, key);
    if (entry == nullptr) continue;
    auto bytes = decompressed(table, *entry);
    if (!bytes) continue;
    // Braces initialise from left to right, so the content type is computed before the key is
    // moved.
    return ServedAsset{std::move(*bytes), content_type_for(key), std::move(key), match};
  }
  return std::nullopt;
}

}  // namespace lumeno::assets
