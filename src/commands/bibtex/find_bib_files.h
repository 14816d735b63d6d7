#pragma once

#include <string>
#include <vector>

namespace lumeno {

// The paths of the .bib files below the project folder, in walk order: the
// folder's text as received, "/" unless it already ends with one, then the
// names below it joined by "/" (bytes that are not UTF-8 shown as U+FFFD).
// Hidden files and everything inside hidden folders are left out; links are
// never followed. What cannot be read is left out, so a missing folder gives
// an empty list.
std::vector<std::string> find_bib_files(const std::string& project_root);

}  // namespace lumeno
