/*
 * Climbs from the PDF's folder towards the root until a folder's resolved path is a prefix of the
 * source file, then swaps that prefix for the folder's own spelling.
 */
#include "commands/synctex/source_path.h"

#include <filesystem>
#include <system_error>

namespace lumeno::synctex {

std::string source_as_given(const std::string& file, const std::string& pdf_path) {
  namespace fs = std::filesystem;
  for (fs::path folder = fs::path(pdf_path).parent_path();
       folder.is_absolute() && folder != folder.parent_path(); folder = folder.parent_path()) {
    std::error_code error;
    const fs::path resolved = fs::canonical(folder, error);
    if (error) continue;
    // A folder without links has none above it either.
    if (resolved == folder) break;
    // The slash keeps the match to whole folder names: /a/b does not claim /a/bc/x.tex.
    const std::string prefix = resolved.string() + "/";
    if (file.starts_with(prefix)) return (folder / file.substr(prefix.size())).string();
  }
  return file;
}

}  // namespace lumeno::synctex
