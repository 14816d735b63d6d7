#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace lumeno::lsp {

// The release asset downloaded: the Linux build, a gzip-compressed tar.
inline constexpr std::string_view kTexlabAssetName = "texlab-x86_64-linux.tar.gz";

// Where the latest release is described, below the release API's base address.
inline constexpr std::string_view kTexlabReleasePath = "/repos/latex-lsp/texlab/releases/latest";

struct TexlabAsset {
  std::string download_url;
  // 64 lower-case hex digits, when the release states the asset's digest.
  std::optional<std::string> sha256;
};

// Finds the asset in the release information (a parsed JSON text). Fails
// with "Failed to parse release JSON: {e}", "No assets in release" or
// "Asset {name} not found in release".
std::expected<TexlabAsset, std::string> find_texlab_asset(std::string_view release_json);

}  // namespace lumeno::lsp
