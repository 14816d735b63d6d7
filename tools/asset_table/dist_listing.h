#pragma once

#include <expected>
#include <string>
#include <vector>

namespace lumeno::asset_tools {

struct DistFile {
  std::string asset_path;  // "/" + the path below the build folder, "/" separated
  std::string disk_path;
};

// Every regular file below `dist_folder`, at any depth, ascending by asset
// path with letter case ignored (ties in byte order, so the order is total).
// Links below the folder are neither followed nor listed. Fails when a folder
// cannot be read, or a name could never be requested (not UTF-8, or holding a
// "\", which requests treat as a separator).
std::expected<std::vector<DistFile>, std::string> list_dist_files(const std::string& dist_folder);

}  // namespace lumeno::asset_tools
