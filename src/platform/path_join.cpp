/*
 * Joins a folder and a name with exactly one added slash where the folder lacks it; the two
 * functions differ only for an empty folder.
 */
#include "platform/path_join.h"

namespace lumeno::platform {

std::string path_in_folder(std::string_view folder, std::string_view name) {
  std::string joined;
  joined.reserve(folder.size() + 1 + name.size());
  joined.append(folder);
  // "/a" and "/a/" with "b" both give "/a/b"; "" gives "/b".
  if (!folder.ends_with('/')) joined.push_back('/');
  joined.append(name);
  return joined;
}

std::string path_in_folder_or_bare(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return path_in_folder(folder, name);
}

}  // namespace lumeno::platform
