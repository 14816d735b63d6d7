#include "watcher/watch_root.h"

#include <filesystem>
#include <system_error>

namespace lumeno::watcher {

std::string watch_root(const std::string& path) {
  std::string root = path;
  if (!root.empty() && root.front() != '/') {
    std::error_code error;
    auto absolute = std::filesystem::absolute(root, error);
    // Without a current folder the path is kept; watching it will say why not.
    if (!error) root = std::move(absolute).native();
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

}  // namespace lumeno::watcher
