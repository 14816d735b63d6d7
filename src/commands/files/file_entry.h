#pragma once

#include <optional>
#include <string>
#include <vector>


namespace lumeno {

// One file or folder of a listed tree.
struct FileEntry {
  std::string name;  // the entry's own name, as UTF-8
  std::string path;  // the listed folder's path text joined with `name`
  // A folder that is not a link; links of every kind are not folders here.
  bool is_dir = false;
  // A folder's own listing (empty when it is empty or unreadable); nothing for
  // everything else.
  std::optional<std::vector<FileEntry>> children;

  bool operator==(const FileEntry&) const = default;
};

// The tree as the compact JSON array the front end reads (keys "name",
// "path", "is_dir", "children" in that order). Written straight to text with
// an explicit stack: a tree has tens of thousands of entries, and a deep one
// must not exhaust the thread's stack.
std::string file_tree_json(const std::vector<FileEntry>& tree);

}  // namespace lumeno
