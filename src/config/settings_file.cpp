#include "config/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

#include "platform/os_error.h"
#include "platform/unique_fd.h"
#include "platform/utf8.h"

namespace lumeno::config {
namespace {

// The system's own limit on links followed while resolving one path.
constexpr int kMaxLinkHops = 40;

std::unexpected<std::string> os_failure(int error_number = errno) {
  return std::unexpected(platform::os_error_text(error_number));
}

std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return os_failure();
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::expected<std::string, std::string> read_all(int fd) {
  std::string bytes;
  char buffer[16384];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return os_failure();
    if (count == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

// The file a save must replace: `path` itself or, through the links at `path`,
// the file they lead to (which may not exist yet). Replacing the link itself
// would cut it off from the file it shares, as a link kept in a folder of
// managed settings does.
std::expected<std::filesystem::path, std::string> file_behind_links(std::filesystem::path path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::error_code error;
    auto target = std::filesystem::read_symlink(path, error);
    if (error) return std::unexpected(platform::os_error_text(error.value()));
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return os_failure(ELOOP);
}

std::string random_suffix() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device source;
  std::string suffix;
  for (int i = 0; i < 8; ++i) suffix.push_back(kDigits[source() % 16]);
  return suffix;
}

// A new file beside the target, removed again unless it was renamed over it.
class TemporaryFile {
 public:
  static std::expected<TemporaryFile, std::string> create_beside(
      const std::filesystem::path& target, unsigned mode) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      auto path = target;
      path.replace_filename("." + target.filename().string() + "." + random_suffix() + ".tmp");
      platform::UniqueFd fd(
          ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode)));
      if (fd) return TemporaryFile(std::move(path), std::move(fd));
      if (errno != EEXIST) return os_failure();
    }
    return os_failure(EEXIST);
  }

  TemporaryFile(TemporaryFile&& other) noexcept
      : path_(std::exchange(other.path_, {})), fd_(std::move(other.fd_)) {}
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  int fd() const { return fd_.get(); }

  // Some file systems report a failed write only when the file is closed.
  std::expected<void, std::string> close() {
    if (::close(fd_.release()) != 0) return os_failure();
    return {};
  }

  std::expected<void, std::string> rename_over(const std::filesystem::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return os_failure();
    path_.clear();
    return {};
  }

 private:
  TemporaryFile(std::filesystem::path path, platform::UniqueFd fd)
      : path_(std::move(path)), fd_(std::move(fd)) {}

  std::filesystem::path path_;
  platform::UniqueFd fd_;
};

// Makes the rename itself survive a crash; a folder that cannot be flushed
// leaves the new content in place all the same, so that is no failure.
void flush_folder(const std::filesystem::path& file) {
  auto folder = file.parent_path();
  if (folder.empty()) folder = ".";
  platform::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.get());
}

}  // namespace

std::expected<std::optional<std::string>, std::string> read_settings_text(
    const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::optional<std::string>();
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return os_failure();
  auto bytes = read_all(fd.get());
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (!platform::is_valid_utf8(*bytes)) {
    return std::unexpected(std::string("stream did not contain valid UTF-8"));
  }
  return std::optional<std::string>(std::move(*bytes));
}

std::expected<void, std::string> create_settings_folder(const std::filesystem::path& folder,
                                                        unsigned mode) {
  // The current folder: nothing to create.
  if (folder.empty()) return {};
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), static_cast<mode_t>(mode)) == 0 || errno == EEXIST) continue;
    return os_failure();
  }
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) return os_failure();
  // Something else already has the folder's name.
  if (!S_ISDIR(status.st_mode)) return os_failure(EEXIST);
  return {};
}

std::expected<void, std::string> replace_settings_file(const std::filesystem::path& path,
                                                       std::string_view bytes,
                                                       std::optional<unsigned> mode) {
  const auto target = file_behind_links(path);
  if (!target) return std::unexpected(target.error());
  struct stat old {};
  const bool exists = ::stat(target->c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return os_failure(EISDIR);

  auto file = TemporaryFile::create_beside(*target, mode.value_or(0666));
  if (!file) return std::unexpected(std::move(file.error()));
  // The umask may not widen or narrow a fixed mode; an existing file keeps
  // what the user gave it.
  if (mode || exists) {
    const auto bits = static_cast<mode_t>(mode ? *mode : (old.st_mode & 07777));
    if (::fchmod(file->fd(), bits) != 0) return os_failure();
  }
  if (auto written = write_all(file->fd(), bytes); !written) return written;
  if (::fsync(file->fd()) != 0) return os_failure();
  if (auto closed = file->close(); !closed) return closed;
  if (auto renamed = file->rename_over(*target); !renamed) return renamed;
  flush_folder(*target);
  return {};
}

}  // namespace lumeno::config
