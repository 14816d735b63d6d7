#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace lumeno::asset_tools {

// Brotli's best quality; the largest window a standard (RFC 7932) decoder
// accepts: larger windows need the decoder's non-standard large-window mode.
constexpr int kBrotliQuality = 11;
constexpr int kBrotliWindowBits = 24;

std::expected<std::vector<std::uint8_t>, std::string> brotli_compress(std::string_view bytes,
                                                                      int quality = kBrotliQuality);

}  // namespace lumeno::asset_tools
