#include "commands/compile/paths.h"

namespace lumeno::compile {

std::string join_path(std::string_view parent, std::string_view name) {
  std::string path(parent);
  if (!path.empty() && !path.ends_with('/')) path += '/';
  path += name;
  return path;
}

std::string file_argument(std::string_view file) {
  if (file.starts_with('-') || file.starts_with('&')) return "./" + std::string(file);
  return std::string(file);
}

}  // namespace lumeno::compile
