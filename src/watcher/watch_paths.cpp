/*
 * Compares and rewrites slash-separated paths purely as text, without asking the file system.
 */
#include "watcher/watch_paths.h"

#include "platform/path_join.h"

namespace lumeno::watcher {

bool is_same_or_below(std::string_view path, std::string_view folder) {
  if (!path.starts_with(folder)) return false;
  if (path.size() == folder.size()) return true;
  // The sizes differ here, so the index is in range. A folder such as "/" already ends its own
  // component and needs no further slash.
  return (!folder.empty() && folder.back() == '/') || path[folder.size()] == '/';
}

std::string rebase_path(std::string_view path, std::string_view from, std::string_view to) {
  // Moving "/a/b/c" from "/a" to "/x" leaves "/b/c" here; its leading slash is dropped before the
  // join.
  std::string_view rest = path.substr(from.size());
  while (rest.starts_with('/')) rest.remove_prefix(1);
  if (rest.empty()) return std::string(to);
  return platform::path_in_folder(to, rest);
}

}  // namespace lumeno::watcher
