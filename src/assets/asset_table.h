#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace lumeno::assets {

// One file of the front end: its table key ("/" + its path below the build
// folder) and where its Brotli-compressed bytes lie in the table's blob.
struct AssetEntry {
  std::string_view path;
  std::uint32_t offset;
  std::uint32_t size;
};

// A Content-Security-Policy source for a script the page may load, e.g. kind
// "script", value "'sha256-...'".
struct ScriptHash {
  std::string_view kind;
  std::string_view value;
};

// Hashes one HTML page needs beyond the shared script hashes.
struct PageHashes {
  std::string_view path;
  std::span<const ScriptHash> hashes;
};

// The per-page hashes, looked up with the asset table's key. The front end has
// no inline scripts or styles, so the generator leaves it empty.
struct PageHashMap {
  std::uint64_t key;
  std::span<const PageHashes> pages;
};

// The front end as built into the executable: a hash-and-displace table (one
// hash and one comparison per lookup, see asset_lookup.h) over the files, whose
// compressed bytes lie back to back in `blob`. Constant data throughout, so the
// generated table needs no start-up work.
struct AssetTable {
  std::uint64_t key;
  std::span<const std::array<std::uint32_t, 2>> displacements;
  std::span<const AssetEntry> entries;
  std::span<const std::uint8_t> blob;
  std::span<const ScriptHash> script_hashes;
  PageHashMap page_hashes;
};

}  // namespace lumeno::assets
