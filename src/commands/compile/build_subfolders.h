#pragma once

#include <string>
#include <vector>

namespace lumeno::compile {

// The folders below the project root that hold .tex files, as paths relative
// to it in the file system's own bytes. Hidden folders, node_modules, target
// (and so .lumeno) are not looked into, nor are links; hidden files do not
// count.
std::vector<std::string> source_subfolders(const std::string& project_root);

// Makes in the build folder each folder of source_subfolders, with its
// parents, under the same bytes. TeX writes the .aux of \include{chapters/intro}
// into the output folder's "chapters" folder and stops with "I can't write on
// file" when it is missing. Failures are left for the engine to report.
void make_build_subfolders(const std::string& project_root, const std::string& build_folder);

}  // namespace lumeno::compile
