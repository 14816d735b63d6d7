#pragma once

#include <expected>
#include <string>
#include <vector>

namespace lumeno::platform {

// What an entry is by itself; a link is never followed.
enum class EntryKind { Folder, Link, RegularFile, Other };

struct FolderEntry {
  std::string name;  // the file system's bytes, not necessarily UTF-8
  EntryKind kind;
};

enum class LinkAtPath {
  Follow,  // the folder the user named may be a link
  Refuse,  // a folder met during a walk: one swapped for a link is not entered
};

// The entries of one folder in the order the system lists them, without "."
// and "..". An entry whose kind cannot be learnt is left out; a listing that
// fails midway gives what was read so far. Fails with the errno when the folder
// cannot be opened (EINVAL for a path holding a NUL byte, which the system
// would cut short and so name another folder).
std::expected<std::vector<FolderEntry>, int> list_folder(const std::string& path,
                                                         LinkAtPath link_at_path);

// The same for a folder already open as `folder_fd`, read through a descriptor
// of its own so `folder_fd`'s position is untouched.
std::expected<std::vector<FolderEntry>, int> list_open_folder(int folder_fd);

}  // namespace lumeno::platform
