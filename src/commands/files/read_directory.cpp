/*
 * Lists a folder as a tree, first refusing any other path, which build_file_tree could not report
 * as an error.
 */
#include "commands/files/read_directory.h"

#include "commands/files/file_tree.h"
#include "platform/file_status.h"

namespace lumeno {

std::expected<std::vector<FileEntry>, std::string> read_directory(const std::string& path) {
  if (!platform::is_folder(path)) return std::unexpected("Not a directory: " + path);
  return files::build_file_tree(path);
}

}  // namespace lumeno
