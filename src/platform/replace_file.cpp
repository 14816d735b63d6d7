#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <random>
#include <string_view>
#include <utility>

#include "platform/entry_changes.h"
#include "platform/file_io.h"
#include "platform/folder_listing.h"
#include "platform/regular_file.h"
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

constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::size_t kSuffixDigits = 8;
constexpr std::string_view kTemporaryEnding = ".tmp";

std::string random_suffix() {
  std::random_device source;
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixDigits; ++i) suffix.push_back(kHexDigits[source() % 16]);
  return suffix;
}

std::string file_name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The part of the target's name that its temporaries carry.
std::string temporary_stem(const std::string& target) {
  return file_name_of(target).substr(0, kMaxNameStemBytes);
}

// Whether `name` is a temporary of a file whose temporaries carry `stem`
// (any stem when `stem` is empty): "." stem "." eight hex digits ".tmp".
bool matches_temporary(std::string_view name, std::string_view stem) {
  if (!name.starts_with('.') || !name.ends_with(kTemporaryEnding)) return false;
  name.remove_prefix(1);
  name.remove_suffix(kTemporaryEnding.size());
  if (name.size() < kSuffixDigits + 2) return false;
  const std::string_view digits = name.substr(name.size() - kSuffixDigits);
  if (digits.find_first_not_of(kHexDigits) != std::string_view::npos) return false;
  name.remove_suffix(kSuffixDigits);
  if (!name.ends_with('.')) return false;
  name.remove_suffix(1);
  return stem.empty() ? !name.empty() : name == stem;
}

std::string folder_or_current(const std::string& file) {
  const std::string folder = folder_prefix(file);
  return folder.empty() ? std::string(".") : folder;
}

// A save in progress holds an exclusive lock on its temporary until the
// rename is done; the system drops the lock when the process dies. So a
// temporary of this file's pattern that nobody holds was left by a save that
// never finished (the program was killed, the machine went down) and goes.
void remove_stale_temporaries(const std::string& target) {
  const std::string folder = folder_or_current(target);
  UniqueFd folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder_fd) return;
  auto entries = list_open_folder(folder_fd.get());
  if (!entries) return;
  const std::string stem = temporary_stem(target);
  for (const auto& entry : *entries) {
    if (entry.kind != EntryKind::RegularFile || !matches_temporary(entry.name, stem)) continue;
    UniqueFd fd(::openat(folder_fd.get(), entry.name.c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    ::unlinkat(folder_fd.get(), entry.name.c_str(), 0);
  }
}

// A new file in the target's folder, removed again unless it was renamed over
// the target. Hidden by its leading dot, so listings never show it, and
// locked for as long as it exists (see remove_stale_temporaries).
class SiblingFile {
 public:
  static std::expected<SiblingFile, int> create_beside(const std::string& target) {
    const std::string stem = temporary_stem(target);
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
      std::string path = folder_prefix(target) + "." + stem + "." + random_suffix() +
                         std::string(kTemporaryEnding);
      // 0666 lets the umask decide a new file's permissions, as for any file
      // the user creates.
      UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (!fd) {
        if (errno != EEXIST) return std::unexpected(errno);
        continue;
      }
      SiblingFile file(std::move(path), std::move(fd));
      if (auto locked = file.lock(); !locked) return std::unexpected(locked.error());
      // Another save may have taken it for a stale one between the creation
      // and the lock: then it has no name any more, and another is made.
      if (!file.still_named()) {
        file.path_.clear();
        continue;
      }
      return file;
    }
    return std::unexpected(EEXIST);
  }

  SiblingFile(SiblingFile&& other) noexcept
      : path_(std::exchange(other.path_, {})),
        fd_(std::move(other.fd_)),
        lock_(std::move(other.lock_)) {}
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

  // The lock lives on a second descriptor, so closing the first (which
  // reports late write errors) keeps it until the rename is done.
  std::expected<void, int> lock() {
    lock_.reset(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
    if (!lock_ || ::flock(lock_.get(), LOCK_EX) != 0) return std::unexpected(errno);
    return {};
  }

  bool still_named() const {
    struct stat status {};
    return ::fstat(lock_.get(), &status) == 0 && status.st_nlink > 0;
  }

  std::expected<void, int> rename_over(const std::string& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return std::unexpected(errno);
    path_.clear();
    return {};
  }

 private:
  SiblingFile(std::string path, UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}

  std::string path_;
  UniqueFd fd_;
  UniqueFd lock_;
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
void flush_folder_of(const std::string& file) { flush_folder(folder_or_current(file)); }


// Proves that the whole text fits on the disk before the file is touched:
// beside it as a temporary copy, written and flushed, then removed again to
// give its room to the file; where the folder takes no new file, by reserving
// the room in the file itself without changing its contents.
std::expected<void, int> make_room_for(const std::string& target, int target_fd,
                                       std::string_view bytes, bool folder_writable) {
  if (!folder_writable) {
    if (bytes.empty()) return {};
    if (::fallocate(target_fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
      return std::unexpected(errno);
    }
    return {};
  }
  auto copy = SiblingFile::create_beside(target);
  if (!copy) return std::unexpected(copy.error());
  if (auto written = write_all(copy->fd(), bytes); !written) return written;
  if (::fsync(copy->fd()) != 0) return std::unexpected(errno);
  return copy->close();
}

// Writes the file where it is, for a file whose identity must stay: one with
// other hard links (a new file would split it from them), or one in a folder
// that takes no new file.
std::expected<void, int> write_in_place(const std::string& target, std::string_view bytes,
                                        const ReplaceFileOptions& options, bool folder_writable) {
  auto file = open_regular_file(target, O_WRONLY);
  if (!file) return std::unexpected(file.error());
  if (auto room = make_room_for(target, file->get(), bytes, folder_writable); !room) return room;
  if (options.mode && ::fchmod(file->get(), *options.mode) != 0) return std::unexpected(errno);
  if (::lseek(file->get(), 0, SEEK_SET) != 0) return std::unexpected(errno);
  if (auto written = write_all(file->get(), bytes); !written) return written;
  if (::ftruncate(file->get(), static_cast<off_t>(bytes.size())) != 0) {
    return std::unexpected(errno);
  }
  if (::fsync(file->get()) != 0) return std::unexpected(errno);
  if (::close(file->release()) != 0) return std::unexpected(errno);
  return {};
}

}  // namespace

bool is_replacement_temporary(std::string_view file_name) {
  return matches_temporary(file_name, {});
}

std::expected<void, int> replace_file(const std::string& path, std::string_view bytes,
                                      const ReplaceFileOptions& options) {
  // An empty path would otherwise put the temporary file in the working folder.
  if (path.empty()) return std::unexpected(ENOENT);
  const auto target = file_behind_links(path);
  if (!target) return std::unexpected(target.error());

  struct stat old {};
  const bool exists = ::stat(target->c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return std::unexpected(EISDIR);
  // A pipe or a device replaced by a file would be gone for whoever uses it.
  if (exists && !S_ISREG(old.st_mode)) return std::unexpected(kNotRegularFile);
  // A rename needs no write permission on the file itself; a file the user
  // protected against writing must stay protected.
  if (options.refuse_unwritable && exists &&
      ::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) {
    return std::unexpected(errno);
  }

  remove_stale_temporaries(*target);
  const bool folder_writable =
      ::faccessat(AT_FDCWD, folder_or_current(*target).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  if (exists && (old.st_nlink > 1 || !folder_writable)) {
    return write_in_place(*target, bytes, options, folder_writable);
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
