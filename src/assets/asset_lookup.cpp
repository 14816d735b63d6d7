/*
 * Finds a file in the built-in table by hashing its key once: the first part of the hash picks a
 * displacement pair, the pair and the other two parts give a slot, and the path stored there
 * settles whether the key is present.
 */
#include "assets/asset_lookup.h"

#include "assets/siphash.h"

namespace lumeno::assets {

KeyHash hash_key(std::uint64_t table_key, std::string_view key) {
  const Hash128 hash = siphash13_128(0, table_key, key);
  return {static_cast<std::uint32_t>(hash.h1 >> 32), static_cast<std::uint32_t>(hash.h1),
          static_cast<std::uint32_t>(hash.h2)};
}

std::size_t displaced_slot(const KeyHash& hash, const std::array<std::uint32_t, 2>& displacement,
                           std::size_t entry_count) {
  // Unsigned 32-bit arithmetic: the sum wraps, as the generator expects.
  const std::uint32_t mixed = displacement[1] + hash.f1 * displacement[0] + hash.f2;
  // With displacement {2, 5}, f1 = 10, f2 = 3 and 20 entries: 5 + 20 + 3 = 28, so slot 8.
  return mixed % entry_count;
}

std::size_t slot_of(const AssetTable& table, std::string_view key) {
  const KeyHash hash = hash_key(table.key, key);
  const auto& displacement = table.displacements[hash.bucket % table.displacements.size()];
  return displaced_slot(hash, displacement, table.entries.size());
}

const AssetEntry* find_asset(const AssetTable& table, std::string_view key) {
  // Either count being zero would make slot_of take a remainder by zero.
  if (table.entries.empty() || table.displacements.empty()) return nullptr;
  const AssetEntry& entry = table.entries[slot_of(table, key)];
  // Absent keys land on a slot too, so only this comparison tells them apart.
  return entry.path == key ? &entry : nullptr;
}

}  // namespace lumeno::assets
