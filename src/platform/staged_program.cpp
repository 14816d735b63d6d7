/*
 * Builds a program file under a temporary name and swaps it in by rename. The order is create,
 * append as often as needed, then install_as; an object destroyed before a successful install
 * deletes its file. FolderWriteLock is separate, and the caller must take it.
 */
#include "platform/staged_program.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/os_error.h"

namespace lumeno::platform {

std::expected<FolderWriteLock, std::string> FolderWriteLock::acquire(
    const std::filesystem::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return std::unexpected(last_os_error_text());
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return std::unexpected(last_os_error_text());
  }
  return FolderWriteLock(std::move(fd));
}

std::expected<StagedProgram, std::string> StagedProgram::create(
    const std::filesystem::path& folder, std::string_view prefix) {
  // mkostemp overwrites the X's in place, so name then holds the real path.
  std::string name = (folder / (std::string(prefix) + "XXXXXX")).string();
  UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd) return std::unexpected(last_os_error_text());
  return StagedProgram(std::move(fd), std::filesystem::path(name));
}

// Emptying the source's path keeps its destructor from unlinking the file this object now owns.
StagedProgram::StagedProgram(StagedProgram&& other) noexcept
    : file_(std::move(other.file_)), path_(std::exchange(other.path_, {})) {}

StagedProgram::~StagedProgram() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

std::expected<void, std::string> StagedProgram::append(std::string_view bytes) {
  // One write may take only part of the bytes.
  while (!bytes.empty()) {
    const ssize_t count = ::write(file_.get(), bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::unexpected(last_os_error_text());
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return {};
}

std::expected<void, std::string> StagedProgram::install_as(const std::filesystem::path& target) {
  // Syncing before the rename keeps a crash from leaving target with incomplete contents.
  if (::fchmod(file_.get(), 0755) != 0 || ::fsync(file_.get()) != 0) {
    return std::unexpected(last_os_error_text());
  }
  // Closed even if the rename then fails, so no append can follow.
  file_.reset();
  if (::rename(path_.c_str(), target.c_str()) != 0) {
    return std::unexpected(last_os_error_text());
  }
  path_.clear();
  return {};
}

}  // namespace lumeno::platform
