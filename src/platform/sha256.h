#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumeno::platform {

// SHA-256 (FIPS 180-4) of the bytes, for checking a download against the
// digest its publisher states.
std::array<std::uint8_t, 32> sha256(std::string_view bytes);

// The digest as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace lumeno::platform
