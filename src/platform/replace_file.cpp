#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <random>
#include <utility>

#include "platform/file_io.h"
#include "platform/unique_fd.h"

namespace lumeno::platform {
namespace {

// The system's own limit on links followed while resolving one path.
constexpr int kMaxLinkHops = 40;
// Keeps the temporary name within the system's 255-byte limit for one name.
constexpr std::size_t kMaxNameStemBytes = 64;
constexpr int kMaxNameAttempts = 16;

std::expected<std::string, int> read_link(const std::string& link) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0) return std::unexpected(errno);
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// The folder part of `path` with its trailing "/", or nothing for a bare name.
std::string folder_prefix(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a save must replace: `path` itself or, through the links at `path`,
// the file they lead to, which may not exist yet. Replacing the link instead
// would cut it off from the file it shares.
std::expected<std::string, int> file_behind_links(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    auto target = read_link(path);
    if (!target) return std::unexpected(target.error());
    path = target->starts_with('/') ? std::move(*target) : folder_prefix(path) + *target;
  }
  return std::unexpected(ELOOP);
}

std::string random_suffix() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device source;
  std::string suffix;
  for (int i = 0; i < 8; ++i) suffix.push_back(kDigits[source() % 16]);
  return suffix;
}

// A new file in the target's folder, removed again unless it was renamed over
// the target. Hidden by its leading dot, so listings never show it.
class SiblingFile {
 public:
  static std::expected<SiblingFile, int> create_beside(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string stem = name.substr(0, kMaxNameStemBytes);
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
      std::string path = folder_prefix(target) + "." + stem + "." + random_suffix() + ".tmp";
      // 0666 lets the umask decide a new file's permissions, as for any file
      // the user creates.
      UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (fd) return SiblingFile(std::move(path), std::move(fd));
      if (errno != EEXIST) return std::unexpected(errno);
    }
    return std::unexpected(EEXIST);
  }

  SiblingFile(SiblingFile&& other) noexcept
      : path_(std::exchange(other.path_, {})), fd_(std::move(other.fd_)) {}
  SiblingFile& operator=(SiblingFile&&) = delete;
  SiblingFile(const SiblingFile&) = delete;
  SiblingFile& operator=(const SiblingFile&) = delete;
  ~SiblingFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  int fd() const { return fd_.get(); }

  // Closes the file, reporting what the close reports: some file systems
  // tell of a failed write only there.
  std::expected<void, int> close() {
    if (::close(fd_.release()) != 0) return std::unexpected(errno);
    return {};
  }

  std::expected<void, int> rename_over(const std::string& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return std::unexpected(errno);
    path_.clear();
    return {};
  }

 private:
  SiblingFile(std::string path, UniqueFd fd)
      : path_(std::move(path)), fd_(std::move(fd)) {}

  std::string path_;
  UniqueFd fd_;
};

// The replacement takes over what the user set on the old file. The owner can
// only be kept where the system lets us give the file away, the group where we
// belong to it (a folder shared through a group); otherwise the file is ours,
// as after any editor's save, which is no reason to fail the save.
std::expected<void, int> take_over_attributes(int fd, const struct stat& old) {
  if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // Neither allowed: the file stays ours.
    }
  }
  if (::fchmod(fd, old.st_mode & 0777) != 0) return std::unexpected(errno);
  return {};
}

// Makes the rename itself survive a crash; a folder that cannot be flushed
// leaves the new content in place all the same, so that is no failure.
void flush_folder_of(const std::string& file) {
  const std::string folder = folder_prefix(file);
  UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.get());
}

}  // namespace

std::expected<void, int> replace_file(const std::string& path, std::string_view bytes,
                                      const ReplaceFileOptions& options) {
  // An empty path would otherwise put the temporary file in the working folder.
  if (path.empty()) return std::unexpected(ENOENT);
  const auto target = file_behind_links(path);
  if (!target) return std::unexpected(target.error());

  struct stat old {};
  const bool exists = ::stat(target->c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return std::unexpected(EISDIR);
  // A rename needs no write permission on the file itself; a file the user
  // protected against writing must stay protected.
  if (options.refuse_unwritable && exists &&
      ::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) {
    return std::unexpected(errno);
  }

  auto sibling = SiblingFile::create_beside(*target);
  if (!sibling) return std::unexpected(sibling.error());
  if (exists) {
    if (auto taken = take_over_attributes(sibling->fd(), old); !taken) return taken;
  }
  // A fixed mode is set exactly: the umask may neither widen nor narrow it.
  if (options.mode && ::fchmod(sibling->fd(), *options.mode) != 0) return std::unexpected(errno);
  if (auto written = write_all(sibling->fd(), bytes); !written) return written;
  if (::fsync(sibling->fd()) != 0) return std::unexpected(errno);
  if (auto closed = sibling->close(); !closed) return closed;
  if (auto renamed = sibling->rename_over(*target); !renamed) return renamed;
  flush_folder_of(*target);
  return {};
}

}  // namespace lumeno::platform
