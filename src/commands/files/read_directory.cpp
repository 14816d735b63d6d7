#include "commands/files/read_directory.h"

#include "commands/files/directory_listing.h"
#include "commands/files/file_tree.h"

namespace lumeno {

std::expected<std::vector<FileEntry>, std::string> read_directory(const std::string& path) {
  if (!files::names_folder(path)) return std::unexpected("Not a directory: " + path);
  return files::build_file_tree(path);
}

}  // namespace lumeno
