/*
 * Picks the wanted asset out of the JSON text that describes a release. The text is parsed first,
 * then its shape is checked step by step, so an unexpected type ends in an error message or a
 * skipped element. The first asset with the right name yields its address and its digest; a digest
 * that is missing or malformed does not fail the search but leaves sha256 empty.
 */
#include "commands/lsp/texlab_release.h"

#include "lib/json_nesting.h"

namespace lumeno::lsp {
namespace {

// "sha256:" and 64 hex digits, lowered; other algorithms cannot be checked.
std::optional<std::string> sha256_of(const Json& asset) {
  const auto digest = asset.find("digest");
  if (digest == asset.end() || !digest->is_string()) return std::nullopt;
  const std::string text = digest->get<std::string>();
  constexpr std::string_view kPrefix = "sha256:";
  // Exactly 71 characters pass: 7 of the prefix and 64 digits.
  if (!text.starts_with(kPrefix) || text.size() != kPrefix.size() + 64) return std::nullopt;
  std::string hex = text.substr(kPrefix.size());
  for (char& c : hex) {
    // Lowered before the check, so "AB" and "ab" give the same digest text.
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return hex;
}

}  // namespace

std::expected<TexlabAsset, std::string> find_texlab_asset(std::string_view release_json) {
  auto parsed = parse_outside_json(release_json);
  if (!parsed) return std::unexpected("Failed to parse release JSON: " + parsed.error());
  const Json release = std::move(*parsed);
  const auto assets = release.is_object() ? release.find("assets") : release.end();
  if (!release.is_object() || assets == release.end() || !assets->is_array()) {
    return std::unexpected(std::string("No assets in release"));
  }
  const std::string not_found = "Asset " + std::string(kTexlabAssetName) + " not found in release";
  for (const auto& asset : *assets) {
    // An element of another shape is passed over and does not fail the release.
    if (!asset.is_object()) continue;
    const auto name = asset.find("name");
    if (name == asset.end() || !name->is_string() || *name != kTexlabAssetName) continue;
    // The first asset of that name decides, with or without an address.
    const auto url = asset.find("browser_download_url");
    if (url == asset.end() || !url->is_string()) return std::unexpected(not_found);
    return TexlabAsset{url->get<std::string>(), sha256_of(asset)};
  }
  return std::unexpected(not_found);
}

}  // namespace lumeno::lsp
