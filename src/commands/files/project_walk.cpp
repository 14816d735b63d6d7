#include "commands/files/project_walk.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/folder_listing.h"
#include "platform/path_join.h"
#include "platform/utf8.h"

namespace lumeno::files {
namespace {

// A folder being walked: its entries and how far the walk has come.
struct OpenFolder {
  std::string disk_path;  // the real bytes, so folders with non-UTF-8 names are walked too
  std::string path_text;  // what the caller sees
  std::vector<platform::FolderEntry> entries;
  std::size_t next = 0;
};

}  // namespace

void walk_project_files(
    const std::string& root, const std::function<bool(std::string_view name)>& enter_folder,
    const std::function<void(std::string_view name, std::string path_text)>& on_file) {
  // An explicit stack rather than recursion: no nesting depth can exhaust the
  // thread's stack. Each folder is read whole on entry, so only the folder
  // being read holds a descriptor, however deep the walk goes.
  std::vector<OpenFolder> stack;
  if (auto entries = platform::list_folder(root, platform::LinkAtPath::Follow)) {
    stack.push_back(OpenFolder{root, root, std::move(*entries)});
  }
  while (!stack.empty()) {
    OpenFolder& folder = stack.back();
    if (folder.next == folder.entries.size()) {
      stack.pop_back();
      continue;
    }
    const platform::FolderEntry& entry = folder.entries[folder.next++];
    if (entry.kind == platform::EntryKind::RegularFile) {
      if (!entry.name.starts_with('.')) {
        on_file(entry.name, platform::path_in_folder(folder.path_text, platform::to_valid_utf8(entry.name)));
      }
      continue;
    }
    if (entry.kind != platform::EntryKind::Folder || !enter_folder(entry.name)) continue;
    std::string disk_path = platform::path_in_folder(folder.disk_path, entry.name);
    std::string path_text = platform::path_in_folder(folder.path_text, platform::to_valid_utf8(entry.name));
    // `folder` and `entry` are not used past this point: the push may move them.
    if (auto entries = platform::list_folder(disk_path, platform::LinkAtPath::Refuse)) {
      stack.push_back(OpenFolder{std::move(disk_path), std::move(path_text), std::move(*entries)});
    }
  }
}

}  // namespace lumeno::files
