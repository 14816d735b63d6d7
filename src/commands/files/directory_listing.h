#pragma once

#include <string_view>

namespace lumeno::files {

// Names the workspace listings never show or enter: hidden entries and the
// usual build and package folders (compared case-sensitively).
bool is_left_out_of_listings(std::string_view name);

}  // namespace lumeno::files
