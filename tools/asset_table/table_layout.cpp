#include "asset_table/table_layout.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string_view>

#include "assets/asset_lookup.h"

namespace lumeno::asset_tools {
namespace {

constexpr std::size_t kKeysPerPair = 5;
// Each key succeeds with high probability; this many failures in a row would
// mean a fault in the placement, not bad luck.
constexpr int kTableKeysToTry = 1000;

// SplitMix64: a fixed, portable sequence (unlike std::default_random_engine
// or std::random_device), so the generated table never changes by itself.
class KeySequence {
 public:
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_ = 0x6c756d656e6f2d31ULL;
};

std::optional<TableLayout> place_with(std::span<const std::string> keys, std::uint64_t table_key,
                                      std::size_t pair_count) {
  const std::size_t n = keys.size();
  std::vector<assets::KeyHash> hashes;
  hashes.reserve(n);
  for (const auto& key : keys) hashes.push_back(assets::hash_key(table_key, key));

  std::vector<std::vector<std::size_t>> buckets(pair_count);
  for (std::size_t i = 0; i < n; ++i) buckets[hashes[i].bucket % pair_count].push_back(i);
  for (const auto& bucket : buckets) {
    // Two keys with the same f1 and f2 in one bucket share a slot under every
    // displacement: no search can separate them.
    for (std::size_t a = 0; a < bucket.size(); ++a) {
      for (std::size_t b = a + 1; b < bucket.size(); ++b) {
        if (hashes[bucket[a]].f1 == hashes[bucket[b]].f1 &&
            hashes[bucket[a]].f2 == hashes[bucket[b]].f2) {
          return std::nullopt;
        }
      }
    }
  }
  // Largest buckets first, while most slots are still free; ties in bucket
  // order, so the layout depends on nothing but the keys.
  std::vector<std::size_t> order(pair_count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  TableLayout layout;
  layout.key = table_key;
  layout.displacements.assign(pair_count, {0, 0});
  constexpr std::size_t kFree = static_cast<std::size_t>(-1);
  layout.slot_keys.assign(n, kFree);
  // The slots the current try has given out, marked with the try's number so
  // no clearing is needed between tries.
  std::vector<std::uint64_t> taken_in_try(n, 0);
  std::uint64_t attempt = 0;
  const auto bound = static_cast<std::uint32_t>(n);
  for (const std::size_t bucket_index : order) {
    const auto& bucket = buckets[bucket_index];
    if (bucket.empty()) break;
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < bound && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < bound && !placed; ++d2) {
        ++attempt;
        const std::array<std::uint32_t, 2> displacement{d1, d2};
        placed = std::all_of(bucket.begin(), bucket.end(), [&](std::size_t member) {
          const std::size_t slot = assets::displaced_slot(hashes[member], displacement, n);
          if (layout.slot_keys[slot] != kFree || taken_in_try[slot] == attempt) return false;
          taken_in_try[slot] = attempt;
          return true;
        });
        if (placed) {
          layout.displacements[bucket_index] = displacement;
          for (const std::size_t member : bucket) {
            layout.slot_keys[assets::displaced_slot(hashes[member], displacement, n)] = member;
          }
        }
      }
    }
    if (!placed) return std::nullopt;
  }
  return layout;
}

}  // namespace

std::expected<TableLayout, std::string> layout_table(std::span<const std::string> keys) {
  std::vector<std::string_view> sorted(keys.begin(), keys.end());
  std::sort(sorted.begin(), sorted.end());
  if (const auto twice = std::adjacent_find(sorted.begin(), sorted.end()); twice != sorted.end()) {
    return std::unexpected("The key " + std::string(*twice) + " is given twice");
  }
  const std::size_t pair_count = std::max<std::size_t>(1, (keys.size() + kKeysPerPair - 1) / kKeysPerPair);
  KeySequence table_keys;
  for (int i = 0; i < kTableKeysToTry; ++i) {
    if (auto layout = place_with(keys, table_keys.next(), pair_count)) return std::move(*layout);
  }
  return std::unexpected("No table key placed all " + std::to_string(keys.size()) + " keys after " +
                         std::to_string(kTableKeysToTry) + " tries");
}

}  // namespace lumeno::asset_tools
