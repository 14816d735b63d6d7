/*
 * Wraps the system's file calls so that failures come back as errno values in std::expected. The
 * descriptor functions work on a file the caller has opened and leave it open; the path functions
 * act on a name. The loops that read and write carry on after a signal or a short transfer, so
 * callers see a whole result or an error. FileVersion values from a descriptor and from a path are
 * built alike and can be compared.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <limits>

#include "platform/path_text.h"
#include "platform/unique_fd.h"

namespace lumeno::platform {

std::expected<std::string, int> read_at_most(int fd, std::size_t max_bytes) {
  std::string bytes;
  struct stat status {};
  // The size only serves as an early refusal and a reservation. Pipes have no useful size, and
  // some regular files, such as those in /proc, report 0 yet hold data, so the loop below decides
  // where the end is.
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    if (static_cast<std::size_t>(status.st_size) > max_bytes) return std::unexpected(EFBIG);
    bytes.reserve(static_cast<std::size_t>(status.st_size));
  }
  char buffer[64 * 1024];
  // The bytes held never exceed the bound, so the subtraction below cannot wrap. With a bound of
  // 100 and 60 bytes held, a read of 50 is more than the 40 left and fails; a file of exactly 100
  // passes.
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (count == 0) return bytes;
    // A file that grows while it is read is held to the bound all the same.
    if (static_cast<std::size_t>(count) > max_bytes - bytes.size()) return std::unexpected(EFBIG);
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

std::expected<std::string, int> read_to_end(int fd) {
  return read_at_most(fd, std::numeric_limits<std::size_t>::max());
}

namespace {

// Seconds and nanoseconds are joined into one number: 2 s and 5 ns become 2000000005. Widening to
// 64 bits comes before the multiplication, so that it is not done in a narrower type.
FileVersion version_of(const struct stat& status) {
  // The change time moves with every write, even one that sets the
  // modification time back.
  const std::int64_t changed_ns =
      static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
  return FileVersion{static_cast<std::uint64_t>(status.st_ino),
                     static_cast<std::uint64_t>(status.st_size), changed_ns};
}

}  // namespace

std::expected<FileVersion, int> file_version(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::unexpected(errno);
  return version_of(status);
}

std::expected<FileVersion, int> file_version_at(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::unexpected(errno);
  return version_of(status);
}

// pread takes its own offset and leaves the descriptor's position alone, so this can be mixed with
// sequential reads. The whole length is allocated up front, even where the file turns out shorter.
std::expected<std::string, int> read_part(int fd, std::uint64_t offset, std::size_t length) {
  std::string bytes(length, '\0');
  std::size_t filled = 0;
  while (filled < length) {
    const ssize_t count = ::pread(fd, bytes.data() + filled, length - filled,
                                  static_cast<off_t>(offset + filled));
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  // Drops the zero bytes that were not filled; an offset at or past the end gives an empty string.
  bytes.resize(filled);
  return bytes;
}

std::expected<void, int> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    // A write that takes nothing would otherwise be retried for ever.
    if (count == 0) return std::unexpected(EIO);
    // Moves the view past what was taken: after 4 of 10 bytes, the next write starts at the fifth.
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return {};
}

std::expected<void, int> write_whole_file(const std::string& path, std::string_view bytes) {
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file) return std::unexpected(errno);
  if (auto written = write_all(file.get(), bytes); !written) return written;
  // Closing can report a write error that was held back, so its result counts. release() gives up
  // ownership first, or the destructor would close the same number again.
  if (::close(file.release()) != 0) return std::unexpected(errno);
  return {};
}

// The descriptor's position stays where it was. Unless the file is open for appending, a caller
// that writes next must seek to the start, or the gap before the old position reads as zeros.
std::expected<void, int> empty_file(int fd) {
  if (::ftruncate(fd, 0) != 0) return std::unexpected(errno);
  return {};
}

std::expected<void, int> remove_file(const std::string& path) {
  if (holds_nul(path)) return std::unexpected(EINVAL);
  if (::unlink(path.c_str()) != 0) return std::unexpected(errno);
  return {};
}

std::expected<void, int> create_folder(const std::string& path, unsigned mode) {
  if (holds_nul(path)) return std::unexpected(EINVAL);
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0) return std::unexpected(errno);
  return {};
}

std::expected<void, int> set_permissions(const std::string& path, unsigned mode) {
  if (holds_nul(path)) return std::unexpected(EINVAL);
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::unexpected(errno);
  // The mask strips the file type: a regular file's 0100644 becomes 0644, which can be compared
  // with `mode`.
  if ((status.st_mode & 07777) == mode) return {};
  if (::chmod(path.c_str(), static_cast<mode_t>(mode)) != 0) return std::unexpected(errno);
  return {};
}

std::expected<UniqueFd, int> open_for_reading(const std::string& path) {
  if (holds_nul(path)) return std::unexpected(EINVAL);
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return std::unexpected(errno);
  return file;
}

std::expected<void, FolderError> create_folders(const std::filesystem::path& folder,
                                                unsigned mode) {
  if (folder.empty()) return {};
  std::filesystem::path partial;
  // Goes from the top down: "/a/b" tries "/", "/a" and then "/a/b". EEXIST also comes back for a
  // plain file, which makes the next step fail, or the check after the loop if it is the last
  // part.
  for (const auto& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), static_cast<mode_t>(mode)) == 0 || errno == EEXIST) continue;
    return std::unexpected(FolderError{partial, errno});
  }
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) return std::unexpected(FolderError{folder, errno});
  if (!S_ISDIR(status.st_mode)) return std::unexpected(FolderError{folder, EEXIST});
  return {};
}

}  // namespace lumeno::platform
