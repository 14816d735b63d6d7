#pragma once

#include <string>
#include <string_view>

namespace lumeno::files {

// `parent`, then "/" unless it already ends with one, then `name`: a folder's
// path text as the caller sent it stays the prefix of every path below it.
std::string join_path_text(std::string_view parent, std::string_view name);

// The system cuts a path at its first NUL byte, so a text holding one would
// name some other file: such a path must be refused, never passed on.
bool holds_nul(std::string_view path);

}  // namespace lumeno::files
