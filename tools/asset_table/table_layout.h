#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace lumeno::asset_tools {

// Where a hash-and-displace table puts each key (see assets/asset_lookup.h).
struct TableLayout {
  std::uint64_t key = 0;
  std::vector<std::array<std::uint32_t, 2>> displacements;  // ceil(n / 5) pairs, at least 1
  std::vector<std::size_t> slot_keys;  // slot_keys[slot] = index into the keys given
};

// Places the keys, which must be distinct. Table keys are taken in turn from
// a fixed-seed sequence, so the same keys always give the same layout; a key
// under which some bucket finds no displacement within the bounded search is
// dropped for the next one.
std::expected<TableLayout, std::string> layout_table(std::span<const std::string> keys);

}  // namespace lumeno::asset_tools
