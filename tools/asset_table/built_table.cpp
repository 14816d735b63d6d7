/*
 * Turns the files into a blob of separately compressed pieces plus a table that finds each piece
 * by path. build_table first compresses in file order, recording offsets, then asks layout_table
 * for the slots and reorders only the entries to match. Before returning, it looks up and
 * decompresses every file through a BuiltTableView, so the runtime's own code confirms the result.
 */
#include "asset_table/built_table.h"

#include <limits>
#include <string_view>

#include "asset_table/script_hash.h"
#include "asset_table/table_layout.h"
#include "assets/asset_lookup.h"
#include "assets/brotli_decode.h"

namespace lumeno::asset_tools {
namespace {

std::expected<void, std::string> check_table(const BuiltTable& built,
                                             std::span<const AssetInput> files) {
  const BuiltTableView view(built);
  const assets::AssetTable& table = view.table();
  for (const AssetInput& file : files) {
    const assets::AssetEntry* entry = assets::find_asset(table, file.path);
    if (entry == nullptr) return std::unexpected("The table lookup misses " + file.path);
    const auto bytes = assets::brotli_decompress(table.blob.subspan(entry->offset, entry->size));
    // The size is passed explicitly, so the comparison covers every byte, including zeros inside a
    // file.
    if (!bytes || std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()) != file.content) {
      return std::unexpected("The compressed " + file.path + " does not decompress to the file");
    }
  }
  return {};
}

}  // namespace

// Both vectors are filled before table_ is set, because the table refers to their storage and
// later growth could move it.
BuiltTableView::BuiltTableView(const BuiltTable& built) {
  entries_.reserve(built.entries.size());
  for (const auto& entry : built.entries) entries_.push_back({entry.path, entry.offset, entry.size});
  script_hashes_.reserve(built.script_hashes.size());
  for (const auto& hash : built.script_hashes) script_hashes_.push_back({hash.kind, hash.value});
  table_ = {built.key, built.displacements, entries_, built.blob, script_hashes_, {built.key, {}}};
}

std::expected<BuiltTable, std::string> build_table(std::span<const AssetInput> files, int quality) {
  BuiltTable built;
  std::vector<std::string> paths;
  std::vector<BuiltEntry> by_file;
  paths.reserve(files.size());
  by_file.reserve(files.size());
  for (const AssetInput& file : files) {
    auto compressed = brotli_compress(file.content, quality);
    if (!compressed) return std::unexpected(file.path + ": " + compressed.error());
    // Offsets and sizes are 32-bit in the table.
    if (built.blob.size() + compressed->size() > std::numeric_limits<std::uint32_t>::max()) {
      return std::unexpected(std::string("The compressed front end does not fit in 4 GiB"));
    }
    // The offset is the blob's length before this file is appended. With compressed sizes 100 and
    // 40, the offsets are 0 and 100, and a third file would start at 140.
    by_file.push_back({file.path, static_cast<std::uint32_t>(built.blob.size()),
                       static_cast<std::uint32_t>(compressed->size())});
    built.blob.insert(built.blob.end(), compressed->begin(), compressed->end());
    built.uncompressed_size += file.content.size();
    paths.push_back(file.path);
    if (is_script_path(file.path)) {
      built.script_hashes.push_back({"script", script_hash_source(file.content)});
    }
  }

  auto layout = layout_table(paths);
  if (!layout) return std::unexpected(layout.error());
  built.key = layout->key;
  built.displacements = std::move(layout->displacements);
  built.entries.reserve(files.size());
  // slot_keys maps a slot to a file index, so {2, 0, 1} puts file 2 in slot 0. The blob stays in
  // file order, as each entry carries its own offset.
  for (const std::size_t file_index : layout->slot_keys) built.entries.push_back(by_file[file_index]);

  if (auto checked = check_table(built, files); !checked) return std::unexpected(checked.error());
  return built;
}

}  // namespace lumeno::asset_tools
