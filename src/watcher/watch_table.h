#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumeno::watcher {

// The folder each inotify watch descriptor stands for. A folder keeps its
// descriptor when it is renamed, so a rename has to move the path of every
// watched folder below it as well.
class WatchTable {
 public:
  void set(int descriptor, std::string folder);
  // Null for a descriptor the table does not know (already forgotten).
  const std::string* folder_of(int descriptor) const;
  void erase(int descriptor);
  // Every folder that is `from` or lies below it now lies below `to`.
  void move_subtree(std::string_view from, std::string_view to);
  // Forgets `folder` and every folder below it; returns their descriptors.
  std::vector<int> take_subtree(std::string_view folder);
  std::size_t size() const { return folders_.size(); }

 private:
  std::unordered_map<int, std::string> folders_;
};

}  // namespace lumeno::watcher
