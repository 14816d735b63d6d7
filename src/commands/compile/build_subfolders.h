#pragma once

#include <string>

namespace lumeno::compile {

// Makes in the build folder each sub-folder of the project that holds .tex
// files, with its parents. TeX writes the .aux of \include{chapters/intro}
// into the output folder's "chapters" folder and stops with "I can't write on
// file" when it is missing. Hidden folders, node_modules, target and .lumeno
// are not looked into. Failures are left for the engine to report.
void make_build_subfolders(const std::string& project_root, const std::string& build_folder);

}  // namespace lumeno::compile
