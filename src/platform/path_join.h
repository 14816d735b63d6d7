#pragma once

#include <string>
#include <string_view>

namespace lumeno::platform {

// `parent`, then "/" unless it already ends with one, then `name`: a folder's
// path text as the caller sent it stays the prefix of every path below it.
std::string join_path(std::string_view parent, std::string_view name);

}  // namespace lumeno::platform
