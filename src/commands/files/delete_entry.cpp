#include "commands/files/delete_entry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "commands/files/directory_listing.h"
#include "commands/files/path_text.h"
#include "commands/files/remove_tree.h"
#include "platform/os_error.h"

namespace lumeno {
namespace {

// "dir/" would make the system resolve a link named dir; without the slash a
// link at the path is seen as the link it is.
std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  return path;
}

std::expected<void, int> remove_folder_or_link_to_one(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    if (::unlink(path.c_str()) != 0) return std::unexpected(errno);
    return {};
  }
  return files::remove_tree(path);
}

}  // namespace

std::expected<void, std::string> delete_entry(const std::string& path) {
  if (files::names_folder(path)) {
    if (auto removed = remove_folder_or_link_to_one(without_trailing_slashes(path)); !removed) {
      return std::unexpected("Failed to delete directory " + path + ": " +
                             platform::os_error_text(removed.error()));
    }
    return {};
  }
  const auto failed = [&](int error_number) {
    return std::unexpected("Failed to delete file " + path + ": " +
                           platform::os_error_text(error_number));
  };
  if (files::holds_nul(path)) return failed(EINVAL);
  if (::unlink(path.c_str()) != 0) return failed(errno);
  return {};
}

}  // namespace lumeno
