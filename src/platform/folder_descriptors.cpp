/*
 * Opens, makes and finishes files relative to folders already held open. A caller opens a top
 * folder, enters each level by a single name and creates the file in the last one, so renaming a
 * parent meanwhile does not redirect the work. Each descriptor returned is owned by its UniqueFd.
 */
#include "platform/folder_descriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumeno::platform {
namespace {

// O_NOFOLLOW guards only the last part of a path, which is why folders below are entered one name
// at a time.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

std::expected<UniqueFd, int> open_folder_refusing_link(const std::string& path) {
  UniqueFd folder(::open(path.c_str(), kFolderFlags));
  if (!folder) return std::unexpected(errno);
  return folder;
}

std::expected<UniqueFd, int> duplicate_descriptor(int fd) {
  // The copy shares its file position with the original.
  UniqueFd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!copy) return std::unexpected(errno);
  return copy;
}

std::expected<UniqueFd, int> enter_or_make_folder(int parent, const std::string& name,
                                                  unsigned mode) {
  UniqueFd folder(::openat(parent, name.c_str(), kFolderFlags));
  if (!folder && errno == ENOENT) {
    // Another writer may make it meanwhile; entering it is as good.
    if (::mkdirat(parent, name.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
      return std::unexpected(errno);
    }
    // Opened with the same flags, so a link that appeared in between is refused too.
    folder = UniqueFd(::openat(parent, name.c_str(), kFolderFlags));
  }
  if (!folder) return std::unexpected(errno);
  return folder;
}

std::expected<UniqueFd, int> create_new_file(int parent, const std::string& name, unsigned mode) {
  UniqueFd file(::openat(parent, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         static_cast<mode_t>(mode)));
  if (!file) return std::unexpected(errno);
  return file;
}

// fchmod ignores the umask, unlike the mode given at creation: with umask 022, a file created with
// 0666 gets 0644, and this can make it 0666.
std::expected<void, int> set_mode_and_flush(int fd, unsigned mode) {
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0 || ::fsync(fd) != 0) return std::unexpected(errno);
  return {};
}

}  // namespace lumeno::platform
