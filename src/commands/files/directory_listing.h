#pragma once

#include <string>
#include <string_view>

namespace lumeno::files {

// Whether `path` names a folder, following a link at the path itself. A path
// that cannot be examined is not a folder.
bool names_folder(const std::string& path);

// Names the workspace listings never show or enter: hidden entries and the
// usual build and package folders (compared case-sensitively).
bool is_left_out_of_listings(std::string_view name);

}  // namespace lumeno::files
