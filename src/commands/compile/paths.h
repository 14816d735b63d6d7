#pragma once

#include <string>
#include <string_view>

namespace lumeno::compile {

// `parent`, a "/" unless it is empty or ends with one, then `name`. An empty
// parent gives the bare name: an empty bin folder then names a program found
// through the program search path, and an empty project root a folder relative
// to the working folder, never one at the file system's root.
std::string join_path(std::string_view parent, std::string_view name);

// A file name as a tool's argument, so it cannot be read as anything else: TeX
// takes a leading "-" for an option and a leading "&" for a format to load, and
// BibTeX and Biber take a leading "-" for an option. Such a name is passed as
// "./" followed by the name, which names the same file.
std::string file_argument(std::string_view file);

}  // namespace lumeno::compile
