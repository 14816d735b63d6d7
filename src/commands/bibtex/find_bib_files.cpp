#include "commands/bibtex/find_bib_files.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "commands/files/project_walk.h"

namespace lumeno {
namespace {

// Only "bib" in lower case; the "." must come after the name's first
// character, so a file named ".bib" has no extension.
bool has_bib_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot > 0 && name.substr(dot + 1) == "bib";
}

}  // namespace

std::vector<std::string> find_bib_files(const std::string& project_root) {
  std::vector<std::string> found;
  // Nothing inside a hidden folder is kept, so such folders (.git, .lumeno) are
  // not even entered; node_modules and target are.
  files::walk_project_files(
      project_root, [](std::string_view name) { return !name.starts_with('.'); },
      [&](std::string_view name, std::string path_text) {
        if (has_bib_extension(name)) found.push_back(std::move(path_text));
      });
  return found;
}

}  // namespace lumeno
