/*
 * Builds script hash sources by encoding the raw SHA-256 digest bytes, not their hexadecimal text,
 * as base64.
 */
#include "asset_table/script_hash.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/sha256.h"

namespace lumeno::asset_tools {

std::string base64(std::string_view bytes) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Rounds up to whole groups of three: a 32-byte digest gives 11 groups, so 44 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      const std::uint32_t byte = i < count ? static_cast<unsigned char>(bytes[at + i]) : 0;
      group = group << 8 | byte;
    }
    for (std::size_t i = 0; i < 4; ++i) {
      // A group of count bytes yields count + 1 characters and "=" for the rest. The single byte
      // "M" (0x4d) makes the group 0x4d0000, whose first two six-bit values, 19 and 16, give
      // "TQ==".
      text += i <= count ? kAlphabet[(group >> (18 - 6 * i)) & 0x3f] : '=';
    }
  }
  return text;
}

std::string script_hash_source(std::string_view script) {
  const std::array<std::uint8_t, 32> digest = platform::sha256(script);
  const std::string_view digest_bytes(reinterpret_cast<const char*>(digest.data()), digest.size());
  return "'sha256-" + base64(digest_bytes) + "'";
}

bool is_script_path(std::string_view asset_path) {
  return asset_path.ends_with(".js") || asset_path.ends_with(".mjs");
}

}  // namespace lumeno::asset_tools
