#pragma once

#include <string>
#include <string_view>

namespace lumeno::platform {

// Two rules for putting a name below a folder, which differ on an empty
// folder text.

// `folder`, then "/" unless it already ends with one, then `name`: a folder's
// path text as the caller sent it stays the prefix of every path below it
// (an empty folder text is the file system's root).
std::string path_in_folder(std::string_view folder, std::string_view name);

// `folder`, a "/" unless it is empty or ends with one, then `name`. An empty
// folder gives the bare name: an empty bin folder then names a program found
// through the program search path, and an empty project root a folder relative
// to the working folder, never one at the file system's root.
std::string path_in_folder_or_bare(std::string_view folder, std::string_view name);

}  // namespace lumeno::platform
