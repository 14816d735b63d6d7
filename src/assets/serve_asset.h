#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_table.h"

namespace lumeno::assets {

// Which of the lookups found the file, in the order they are tried: the path
// itself, the path + ".html", the path + "/index.html", and "/index.html".
enum class AssetMatch { Exact, HtmlSuffix, FolderIndex, RootIndex };

struct ServedAsset {
  std::vector<std::uint8_t> bytes;  // decompressed
  std::string_view content_type;
  std::string key;  // the table key that was served
  AssetMatch match;
};

// Answers a request for `url_path` (the URL's path, still percent-encoded)
// from the table, trying the fallbacks of AssetMatch in order; a file that
// does not decompress counts as absent. Nothing when every lookup misses.
// Nothing is cached: each call decompresses anew.
std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view url_path);

}  // namespace lumeno::assets
