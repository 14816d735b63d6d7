#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "assets/asset_table.h"

namespace lumeno::assets {

// The three parts of a key's SipHash-1-3 (k0 = 0, k1 = the table's key):
// `bucket` picks the displacement pair, `f1` and `f2` are displaced by it.
struct KeyHash {
  std::uint32_t bucket;
  std::uint32_t f1;
  std::uint32_t f2;
};

KeyHash hash_key(std::uint64_t table_key, std::string_view key);

// The slot a key with hash `hash` lands on under the displacement pair
// (d1, d2) in a table of `entry_count` slots: (d2 + f1 * d1 + f2) mod 2^32,
// then mod the count. The generator places the files with the same function.
std::size_t displaced_slot(const KeyHash& hash, const std::array<std::uint32_t, 2>& displacement,
                           std::size_t entry_count);

// The slot `key` would occupy in `table`, whether or not it is there.
// Requires a table with at least one entry and one displacement pair.
std::size_t slot_of(const AssetTable& table, std::string_view key);

// The entry whose path is exactly `key`, or nullptr: one hash and one
// comparison, no search.
const AssetEntry* find_asset(const AssetTable& table, std::string_view key);

}  // namespace lumeno::assets
