#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumeno::assets {

// Decompresses one Brotli stream (RFC 7932). Nothing when the bytes are not a
// complete, well-formed stream. Bytes after the stream's end are ignored.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed);

}  // namespace lumeno::assets
