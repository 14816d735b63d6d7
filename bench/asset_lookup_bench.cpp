// The embedded front end's table as the window layer uses it: the time of one
// lookup (hash and comparison) averaged over every path many times, and the
// time to decompress the start page, the biggest script and the biggest
// stylesheet (median of the runs after one warm-up run).
//
//   asset_lookup_bench [lookup rounds] [decompression runs]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_lookup.h"
#include "assets/brotli_decode.h"
#include "assets/embedded_assets.h"

namespace {

using Clock = std::chrono::steady_clock;
using lumeno::assets::AssetEntry;
using lumeno::assets::AssetTable;

std::size_t decompressed_size(const AssetTable& table, const AssetEntry& entry) {
  const auto bytes = lumeno::assets::brotli_decompress(table.blob.subspan(entry.offset, entry.size));
  return bytes ? bytes->size() : 0;
}

// The entry with the most decompressed bytes among those whose path ends so.
const AssetEntry* biggest(const AssetTable& table, std::string_view ending) {
  const AssetEntry* found = nullptr;
  std::size_t found_size = 0;
  for (const AssetEntry& entry : table.entries) {
    if (!entry.path.ends_with(ending)) continue;
    const std::size_t size = decompressed_size(table, entry);
    if (found == nullptr || size > found_size) {
      found = &entry;
      found_size = size;
    }
  }
  return found;
}

void measure_lookups(const AssetTable& table, int rounds) {
  std::vector<std::string> paths;
  for (const AssetEntry& entry : table.entries) paths.emplace_back(entry.path);
  std::size_t found = 0;
  const auto start = Clock::now();
  for (int round = 0; round < rounds; ++round) {
    for (const std::string& path : paths) found += lumeno::assets::find_asset(table, path) != nullptr;
  }
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  const double calls = static_cast<double>(rounds) * static_cast<double>(paths.size());
  std::printf("lookup: %zu paths x %d rounds, %.1f ns per lookup (%zu found)\n", paths.size(), rounds,
              ns / calls, found);
}

void measure_decompression(const AssetTable& table, const char* what, const AssetEntry* entry, int runs) {
  if (entry == nullptr) {
    std::printf("%-12s none in the table\n", what);
    return;
  }
  const auto compressed = table.blob.subspan(entry->offset, entry->size);
  std::size_t size = 0;
  std::vector<double> times;
  for (int run = 0; run <= runs; ++run) {
    const auto start = Clock::now();
    const auto bytes = lumeno::assets::brotli_decompress(compressed);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    size = bytes ? bytes->size() : 0;
    if (run > 0) times.push_back(ms);  // the first run warms the caches
  }
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  std::printf("%-12s %-40.*s %8zu -> %8zu bytes  median %7.3f ms  max %7.3f ms  %7.1f MB/s\n", what,
              static_cast<int>(entry->path.size()), entry->path.data(), compressed.size(), size, median,
              times.back(), static_cast<double>(size) / 1e3 / median);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200'000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
  const AssetTable& table = lumeno::assets::embedded_asset_table();

  std::size_t uncompressed = 0;
  for (const AssetEntry& entry : table.entries) uncompressed += decompressed_size(table, entry);
  std::printf("table: %zu files, %zu bytes, %zu compressed, %zu displacement pairs\n", table.entries.size(),
              uncompressed, table.blob.size(), table.displacements.size());

  measure_lookups(table, rounds);
  measure_decompression(table, "start page", lumeno::assets::find_asset(table, "/index.html"), runs);
  measure_decompression(table, "script", biggest(table, ".js"), runs);
  measure_decompression(table, "stylesheet", biggest(table, ".css"), runs);
  return 0;
}
