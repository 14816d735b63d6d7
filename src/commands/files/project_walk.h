#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lumeno::files {

// Visits the regular files below `root`, depth first: each folder's entries in
// the order the system lists them, a folder's own entries right after it.
// Links are neither visited nor entered (a link at `root` itself is followed:
// it is the folder the user opened). Hidden files are not visited, and a folder
// below the root is entered only when `enter_folder(name)` says so. Folders
// that cannot be read are skipped silently.
//
// `on_file` gets the file's name (the system's bytes) and its path text: the
// root as given, then each name below it with "/" between and U+FFFD for bytes
// that are not UTF-8.
void walk_project_files(
    const std::string& root, const std::function<bool(std::string_view name)>& enter_folder,
    const std::function<void(std::string_view name, std::string path_text)>& on_file);

}  // namespace lumeno::files
