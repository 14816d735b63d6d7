/*
 * Wraps file system calls so that a failure comes back as its errno value, except in
 * permissions_of(), which answers nothing, and flush_folder(), which stays silent.
 */
#include "platform/entry_changes.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/unique_fd.h"

namespace lumeno::platform {

std::expected<std::optional<EntryKind>, int> entry_kind_of(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    // A missing entry is an answer here; another failure, such as a folder that may not be
    // searched, is an error.
    if (errno == ENOENT) return std::nullopt;
    return std::unexpected(errno);
  }
  if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
  if (S_ISLNK(info.st_mode)) return EntryKind::Link;
  if (S_ISREG(info.st_mode)) return EntryKind::RegularFile;
  return EntryKind::Other;
}

std::optional<unsigned> permissions_of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  // Drops the file type and keeps the permission, set-ID and sticky bits: 0100644 becomes 0644.
  return info.st_mode & 07777;
}

std::expected<std::string, int> create_unique_folder(std::string pattern) {
  // mkdtemp() writes the chosen name into the buffer it is given, so the function works on its own
  // copy and returns that.
  if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(errno);
  return pattern;
}

std::expected<void, int> hard_link(const std::string& existing, const std::string& new_name) {
  // link() fails with EEXIST when the new name is taken, so nothing is ever replaced here, and
  // with EXDEV across file systems.
  if (::link(existing.c_str(), new_name.c_str()) != 0) return std::unexpected(errno);
  return {};
}

std::expected<void, int> rename_entry(const std::string& from, const std::string& to) {
  // An existing file at `to` is replaced in one step: other programs see the old entry or the new
  // one, never a gap.
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(errno);
  return {};
}

std::expected<void, int> remove_empty_folder(const std::string& path) {
  if (::rmdir(path.c_str()) != 0) return std::unexpected(errno);
  return {};
}

void flush_folder(const std::string& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) (void)::fsync(fd.get());
}

}  // namespace lumeno::platform
