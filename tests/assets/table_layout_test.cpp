// The generator's placement together with the runtime lookup: every key finds
// itself, a key that is not in the table finds nothing even on a taken slot,
// and the same keys always give the same table.

#include "asset_table/table_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/asset_lookup.h"

namespace lumeno::asset_tools {
namespace {

std::vector<std::string> asset_paths(std::size_t count) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < count; ++i) {
    paths.push_back("/assets/chunk-" + std::to_string(i) + (i % 3 == 0 ? ".js" : ".css"));
  }
  return paths;
}

// The runtime table over a layout, without files behind the entries.
struct LaidOutTable {
  std::vector<assets::AssetEntry> entries;
  assets::AssetTable table;

  LaidOutTable(const TableLayout& layout, const std::vector<std::string>& paths) {
    for (const std::size_t key_index : layout.slot_keys) entries.push_back({paths[key_index], 0, 0});
    table = {layout.key, layout.displacements, entries, {}, {}, {layout.key, {}}};
  }
};

// The parts of the hash and the slot arithmetic are the table's format,
// shared with whatever else reads or writes such tables: pinned here with
// values worked out independently of this code.
TEST(TableFormat, KeyHashAndSlotFollowTheFormat) {
  const assets::KeyHash hash = assets::hash_key(0x0123456789abcdefULL, "/index.html");
  // SipHash-1-3 (k0 = 0) gives h1 = 1f0beca2 39ce646f, h2 = 50d1a7d8 ddc964b6.
  EXPECT_EQ(hash.bucket, 0x1f0beca2u);
  EXPECT_EQ(hash.f1, 0x39ce646fu);
  EXPECT_EQ(hash.f2, 0xddc964b6u);
  // 3 + 0xffffffff * 2 + 5 is 6 in 32-bit arithmetic (0x200000006, which is 0
  // modulo 7, in 64-bit).
  EXPECT_EQ(assets::displaced_slot({0, 0xffffffffu, 5}, {2, 3}, 7), 6u);
}

TEST(TableLayout, EveryKeyFindsItsOwnEntry) {
  for (const std::size_t count : {1u, 2u, 5u, 6u, 11u, 64u, 500u, 3000u}) {
    SCOPED_TRACE(count);
    const auto paths = asset_paths(count);
    const auto layout = layout_table(paths);
    ASSERT_TRUE(layout) << layout.error();
    EXPECT_EQ(layout->displacements.size(), (count + 4) / 5);
    ASSERT_EQ(layout->slot_keys.size(), count);
    const LaidOutTable laid_out(*layout, paths);
    for (const auto& path : paths) {
      const assets::AssetEntry* entry = assets::find_asset(laid_out.table, path);
      ASSERT_NE(entry, nullptr) << path;
      EXPECT_EQ(entry->path, path);
    }
  }
}

TEST(TableLayout, AKeyOutsideTheTableMissesOnATakenSlot) {
  const auto paths = asset_paths(40);
  const auto layout = layout_table(paths);
  ASSERT_TRUE(layout) << layout.error();
  const LaidOutTable laid_out(*layout, paths);
  // A stranger whose hash leads to the very slot of a member: only the
  // comparison can tell them apart.
  const std::size_t member_slot = assets::slot_of(laid_out.table, paths[7]);
  std::string stranger;
  for (int i = 0; stranger.empty(); ++i) {
    const std::string candidate = "/missing-" + std::to_string(i) + ".js";
    if (assets::slot_of(laid_out.table, candidate) == member_slot) stranger = candidate;
  }
  EXPECT_EQ(assets::find_asset(laid_out.table, stranger), nullptr) << stranger;
  EXPECT_NE(assets::find_asset(laid_out.table, paths[7]), nullptr);
}

TEST(TableLayout, SameKeysGiveTheSameTable) {
  const auto paths = asset_paths(50);
  const auto first = layout_table(paths);
  const auto second = layout_table(paths);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->key, second->key);
  EXPECT_EQ(first->displacements, second->displacements);
  EXPECT_EQ(first->slot_keys, second->slot_keys);
}

TEST(TableLayout, RefusesAKeyGivenTwice) {
  const std::vector<std::string> paths = {"/a.js", "/b.js", "/a.js"};
  const auto layout = layout_table(paths);
  ASSERT_FALSE(layout);
  EXPECT_EQ(layout.error(), "The key /a.js is given twice");
}

TEST(TableLayout, AnEmptyTableFindsNothing) {
  const std::vector<std::string> paths;
  const auto layout = layout_table(paths);
  ASSERT_TRUE(layout) << layout.error();
  EXPECT_EQ(layout->displacements.size(), 1u);
  const LaidOutTable laid_out(*layout, paths);
  EXPECT_EQ(assets::find_asset(laid_out.table, "/index.html"), nullptr);
}

}  // namespace
}  // namespace lumeno::asset_tools
