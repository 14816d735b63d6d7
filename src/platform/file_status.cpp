/*
 * Answers yes-or-no questions about a path by asking the system afresh at each call. Nothing is
 * cached or held open, so an answer can be out of date as soon as it is given.
 */
#include "platform/file_status.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/path_text.h"

namespace lumeno::platform {
namespace {

std::optional<struct stat> status_of(const std::string& path) {
  if (holds_nul(path)) return std::nullopt;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

}  // namespace

bool is_folder(const std::string& path) {
  const auto status = status_of(path);
  return status && S_ISDIR(status->st_mode);
}

// A link whose target is missing gives false here, while is_link gives true for it.
bool exists(const std::string& path) { return status_of(path).has_value(); }

bool is_program_file(const std::string& path) {
  const auto status = status_of(path);
  // The type check matters because execute permission on a folder means it may be searched.
  return status && S_ISREG(status->st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool is_link(const std::string& path) {
  if (holds_nul(path)) return false;
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool may_write(const std::string& path) {
  return !holds_nul(path) && ::access(path.c_str(), W_OK) == 0;
}

}  // namespace lumeno::platform
