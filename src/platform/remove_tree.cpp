#include "platform/remove_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <set>
#include <utility>
#include <vector>

#include "platform/folder_listing.h"
#include "platform/unique_fd.h"

namespace lumeno::platform {
namespace {

// How often a folder is emptied again when something appeared in it while it
// was being emptied.
constexpr int kMaxEmptyingRounds = 4;

// Folders held open at once. A tree nested deeper than the process may hold
// descriptors must still go, so beyond this the shallowest are closed and
// opened again (through their child's "..") when their turn comes back.
constexpr std::size_t kMaxOpenFolders = 16;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Folder {
  std::string name;        // within its parent; empty for the top folder
  std::size_t parent = 0;  // index of the parent's frame, below this one on the stack
  platform::UniqueFd fd;   // open while its turn is near; see kMaxOpenFolders
  dev_t device = 0;        // which folder it is, to know it again when reopened
  ino_t inode = 0;
  bool visited = false;    // opened once: its identity is known
  bool emptied = false;    // its files are gone and its subfolders are on the stack
  int rounds = 0;
};

// The stack of folders still to empty and remove, with a bound on how many of
// them hold a descriptor.
class FolderStack {
 public:
  std::vector<Folder> frames;

  void hold(std::size_t index, platform::UniqueFd fd, std::size_t keep_parent) {
    frames[index].fd = std::move(fd);
    open_.insert(index);
    while (open_.size() > kMaxOpenFolders) {
      auto shallowest = open_.begin();
      while (shallowest != open_.end() && (*shallowest == index || *shallowest == keep_parent)) {
        ++shallowest;
      }
      if (shallowest == open_.end()) break;
      frames[*shallowest].fd.reset();
      open_.erase(shallowest);
    }
  }

  Folder pop() {
    open_.erase(frames.size() - 1);
    Folder folder = std::move(frames.back());
    frames.pop_back();
    return folder;
  }

  // The descriptor of `folder`'s parent, opened again through `folder`'s ".."
  // when it was closed. The parent must still be the folder it was: a tree
  // moved away meanwhile is not followed to its new place.
  std::expected<int, int> parent_of(const Folder& folder) {
    Folder& parent = frames[folder.parent];
    if (parent.fd) return parent.fd.get();
    platform::UniqueFd fd(::openat(folder.fd.get(), "..", kFolderFlags));
    if (!fd) return std::unexpected(errno);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) return std::unexpected(errno);
    if (status.st_dev != parent.device || status.st_ino != parent.inode) {
      return std::unexpected(ENOENT);
    }
    hold(folder.parent, std::move(fd), folder.parent);
    return parent.fd.get();
  }

 private:
  std::set<std::size_t> open_;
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

std::expected<void, int> learn_identity(Folder& folder, int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::unexpected(errno);
  folder.device = status.st_dev;
  folder.inode = status.st_ino;
  folder.visited = true;
  return {};
}

}  // namespace

std::expected<void, int> remove_tree(const std::string& path) {
  platform::UniqueFd top_fd(::open(path.c_str(), kFolderFlags));
  if (!top_fd) return std::unexpected(errno);
  FolderStack stack;
  stack.frames.push_back(Folder{});
  if (auto known = learn_identity(stack.frames[0], top_fd.get()); !known) return known;
  stack.hold(0, std::move(top_fd), 0);

  while (!stack.frames.empty()) {
    const std::size_t top = stack.frames.size() - 1;
    if (!stack.frames[top].visited) {
      const std::size_t parent = stack.frames[top].parent;
      const int parent_fd = stack.frames[parent].fd.get();
      // The parent was open when this folder was listed, and reopened when a
      // sibling before it was removed.
      if (parent_fd < 0) return std::unexpected(EBADF);
      platform::UniqueFd fd(::openat(parent_fd, stack.frames[top].name.c_str(), kFolderFlags));
      if (!fd) {
        const int error_number = errno;
        if (error_number == ENOENT) {
          stack.pop();
          continue;
        }
        // No longer a folder (a link or a file took its place): remove the entry itself.
        if (error_number == ENOTDIR || error_number == ELOOP) {
          if (::unlinkat(parent_fd, stack.frames[top].name.c_str(), 0) != 0 && errno != ENOENT) {
            return std::unexpected(errno);
          }
          stack.pop();
          continue;
        }
        return std::unexpected(error_number);
      }
      if (auto known = learn_identity(stack.frames[top], fd.get()); !known) return known;
      stack.hold(top, std::move(fd), parent);
    }

    if (!stack.frames[top].emptied) {
      auto subfolders = remove_all_but_folders(stack.frames[top].fd.get());
      if (!subfolders) return std::unexpected(subfolders.error());
      stack.frames[top].emptied = true;
      for (auto& name : *subfolders) {
        Folder child;
        child.name = std::move(name);
        child.parent = top;
        stack.frames.push_back(std::move(child));
      }
      continue;
    }

    // Everything below it is gone: the folder itself goes.
    if (top == 0) {
      if (::rmdir(path.c_str()) == 0 || errno == ENOENT) return {};
      if ((errno == ENOTEMPTY || errno == EEXIST) &&
          stack.frames[0].rounds + 1 < kMaxEmptyingRounds) {
        stack.frames[0].emptied = false;
        ++stack.frames[0].rounds;
        continue;
      }
      return std::unexpected(errno);
    }
    auto parent_fd = stack.parent_of(stack.frames[top]);
    if (!parent_fd) return std::unexpected(parent_fd.error());
    const int removed = ::unlinkat(*parent_fd, stack.frames[top].name.c_str(), AT_REMOVEDIR);
    if (removed == 0 || errno == ENOENT) {
      stack.pop();
      continue;
    }
    if ((errno == ENOTEMPTY || errno == EEXIST) && stack.frames[top].rounds + 1 < kMaxEmptyingRounds) {
      stack.frames[top].emptied = false;
      ++stack.frames[top].rounds;
      continue;
    }
    return std::unexpected(errno);
  }
  return {};
}

}  // namespace lumeno::platform
