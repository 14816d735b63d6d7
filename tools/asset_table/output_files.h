#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace lumeno::asset_tools {

// Gives the file these contents unless it already has them, so an unchanged
// output keeps its time stamp and the build rebuilds nothing after it.
// Returns whether the file was written.
std::expected<bool, std::string> write_if_changed(const std::string& path, std::string_view contents);

}  // namespace lumeno::asset_tools
