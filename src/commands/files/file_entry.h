#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/json.h"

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

// Written with an explicit stack, so a deep tree cannot exhaust the thread's.
void to_json(RecordJson& json, const FileEntry& entry);

}  // namespace lumeno
