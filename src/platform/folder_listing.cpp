/*
 * Reads a folder into a list of names and kinds. Both public functions open a descriptor of their
 * own and hand it to read_folder, which passes it to a directory stream and collects the entries.
 * The kind comes from the listing where the file system supplies it, and otherwise from a separate
 * look at the entry.
 */
#include "platform/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/unique_fd.h"

namespace lumeno::platform {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Nothing means the kind is still unknown and must be asked for; Other is a definite answer, such
// as a socket or a device.
std::optional<EntryKind> kind_from_type(unsigned char type) {
  switch (type) {
    case DT_DIR:
      return EntryKind::Folder;
    case DT_LNK:
      return EntryKind::Link;
    case DT_REG:
      return EntryKind::RegularFile;
    case DT_UNKNOWN:
      return std::nullopt;
    default:
      return EntryKind::Other;
  }
}

// Some file systems do not report kinds in the listing; ask for the entry itself.
std::optional<EntryKind> kind_from_stat(int folder_fd, const char* name) {
  struct stat status {};
  // Looked up relative to the open folder, so the answer concerns this folder even if its path now
  // leads elsewhere.
  if (::fstatat(folder_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  if (S_ISDIR(status.st_mode)) return EntryKind::Folder;
  if (S_ISLNK(status.st_mode)) return EntryKind::Link;
  if (S_ISREG(status.st_mode)) return EntryKind::RegularFile;
  return EntryKind::Other;
}

// Takes the descriptor: the stream closes it, also when it cannot be made.
std::expected<std::vector<FolderEntry>, int> read_folder(UniqueFd folder_fd) {
  const DirHandle dir(::fdopendir(folder_fd.get()));
  if (!dir) return std::unexpected(errno);
  // From here the stream owns the descriptor. Releasing it earlier would leak it when fdopendir
  // fails; not releasing it would close it twice.
  folder_fd.release();
  std::vector<FolderEntry> entries;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    auto kind = kind_from_type(entry->d_type);
    if (!kind) kind = kind_from_stat(::dirfd(dir.get()), entry->d_name);
    // An entry removed since it was listed, for example, has no kind to report.
    if (!kind) continue;
    entries.push_back(FolderEntry{std::string(name), *kind});
  }
  return entries;
}

}  // namespace

std::expected<std::vector<FolderEntry>, int> list_folder(const std::string& path,
                                                         LinkAtPath link_at_path) {
  if (path.find('\0') != std::string::npos) return std::unexpected(EINVAL);
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  if (link_at_path == LinkAtPath::Refuse) flags |= O_NOFOLLOW;
  UniqueFd folder_fd(::open(path.c_str(), flags));
  if (!folder_fd) return std::unexpected(errno);
  return read_folder(std::move(folder_fd));
}

std::expected<std::vector<FolderEntry>, int> list_open_folder(int folder_fd) {
  // Opening "." gives a separate read position; a duplicated descriptor would share the caller's
  // and move it.
  UniqueFd own_fd(::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!own_fd) return std::unexpected(errno);
  return read_folder(std::move(own_fd));
}

}  // namespace lumeno::platform
