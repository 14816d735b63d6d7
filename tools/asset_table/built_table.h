#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "asset_table/brotli_encode.h"
#include "assets/asset_table.h"

namespace lumeno::asset_tools {

struct AssetInput {
  std::string path;     // the table key, e.g. "/index.html"
  std::string content;  // uncompressed
};

struct BuiltEntry {
  std::string path;
  std::uint32_t offset;
  std::uint32_t size;
};

struct BuiltScriptHash {
  std::string kind;
  std::string value;
};

// The table as owned data, entries by slot: what the generated code spells out.
struct BuiltTable {
  std::uint64_t key = 0;
  std::vector<std::array<std::uint32_t, 2>> displacements;
  std::vector<BuiltEntry> entries;
  std::vector<std::uint8_t> blob;  // compressed files back to back, in the order given
  std::vector<BuiltScriptHash> script_hashes;
  std::size_t uncompressed_size = 0;
};

// Compresses the files (given in listing order) and places them. Checks the
// result the way it will be used: every path is found by the runtime lookup
// and decompresses to the file's bytes; fails otherwise.
std::expected<BuiltTable, std::string> build_table(std::span<const AssetInput> files,
                                                   int quality = kBrotliQuality);

// The runtime table over a built one, borrowing its storage: valid while
// `built` lives unchanged. Movable, not copyable (the table points into it).
class BuiltTableView {
 public:
  explicit BuiltTableView(const BuiltTable& built);
  BuiltTableView(BuiltTableView&&) = default;
  BuiltTableView& operator=(BuiltTableView&&) = default;
  BuiltTableView(const BuiltTableView&) = delete;
  BuiltTableView& operator=(const BuiltTableView&) = delete;

  const assets::AssetTable& table() const { return table_; }

 private:
  std::vector<assets::AssetEntry> entries_;
  std::vector<assets::ScriptHash> script_hashes_;
  assets::AssetTable table_;
};

}  // namespace lumeno::asset_tools
