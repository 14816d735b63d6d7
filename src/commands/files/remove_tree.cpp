#include "commands/files/remove_tree.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/folder_listing.h"
#include "platform/unique_fd.h"

namespace lumeno::files {
namespace {

// How often a folder is emptied again when something appeared in it while it
// was being emptied.
constexpr int kMaxEmptyingRounds = 4;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Folder {
  std::string name;        // within its parent; empty for the top folder
  std::size_t parent = 0;  // index of the parent's frame, below this one on the stack
  platform::UniqueFd fd;   // opened when the folder's turn comes
  bool emptied = false;    // its files are gone and its subfolders are on the stack
  int rounds = 0;
};

// Removes every entry of the folder but its subfolders, whose names it returns.
std::expected<std::vector<std::string>, int> remove_all_but_folders(int folder_fd) {
  auto entries = platform::list_open_folder(folder_fd);
  if (!entries) return std::unexpected(entries.error());
  std::vector<std::string> subfolders;
  for (auto& entry : *entries) {
    if (entry.kind == platform::EntryKind::Folder) {
      subfolders.push_back(std::move(entry.name));
      continue;
    }
    if (::unlinkat(folder_fd, entry.name.c_str(), 0) == 0 || errno == ENOENT) continue;
    // Replaced by a folder since the listing: treat it as one.
    if (errno == EISDIR) {
      subfolders.push_back(std::move(entry.name));
      continue;
    }
    return std::unexpected(errno);
  }
  return subfolders;
}

}  // namespace

std::expected<void, int> remove_tree(const std::string& path) {
  platform::UniqueFd top_fd(::open(path.c_str(), kFolderFlags));
  if (!top_fd) return std::unexpected(errno);
  std::vector<Folder> stack;
  stack.push_back(Folder{{}, 0, std::move(top_fd), false, 0});

  while (!stack.empty()) {
    const std::size_t top = stack.size() - 1;
    if (!stack[top].fd) {
      const int parent_fd = stack[stack[top].parent].fd.get();
      const int fd = ::openat(parent_fd, stack[top].name.c_str(), kFolderFlags);
      const int error_number = errno;
      stack[top].fd.reset(fd);
      if (!stack[top].fd) {
        if (error_number == ENOENT) {
          stack.pop_back();
          continue;
        }
        // No longer a folder (a link or a file took its place): remove the entry itself.
        if (error_number == ENOTDIR || error_number == ELOOP) {
          if (::unlinkat(parent_fd, stack[top].name.c_str(), 0) != 0 && errno != ENOENT) {
            return std::unexpected(errno);
          }
          stack.pop_back();
          continue;
        }
        return std::unexpected(error_number);
      }
    }

    if (!stack[top].emptied) {
      auto subfolders = remove_all_but_folders(stack[top].fd.get());
      if (!subfolders) return std::unexpected(subfolders.error());
      stack[top].emptied = true;
      for (auto& name : *subfolders) stack.push_back(Folder{std::move(name), top, {}, false, 0});
      continue;
    }

    // Everything below it is gone: the folder itself goes.
    Folder folder = std::move(stack.back());
    stack.pop_back();
    const int removed = stack.empty() ? ::rmdir(path.c_str())
                                      : ::unlinkat(stack[folder.parent].fd.get(),
                                                   folder.name.c_str(), AT_REMOVEDIR);
    if (removed == 0 || errno == ENOENT) continue;
    if ((errno == ENOTEMPTY || errno == EEXIST) && folder.rounds + 1 < kMaxEmptyingRounds) {
      folder.emptied = false;
      ++folder.rounds;
      stack.push_back(std::move(folder));
      continue;
    }
    return std::unexpected(errno);
  }
  return {};
}

}  // namespace lumeno::files
