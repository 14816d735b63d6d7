#include "commands/files/project_path.h"

#include <cerrno>
#include <vector>

#include "platform/file_status.h"
#include "platform/os_error.h"
#include "platform/real_path.h"

namespace lumeno {
namespace {

bool lies_within(const std::string& path, const std::string& folder) {
  if (path == folder) return true;
  const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
  return path.starts_with(prefix);
}

// `path` as the system would reach it: the real path of its deepest entry that
// exists, followed by the names below it that do not exist yet.
std::expected<std::string, int> reached_path(const std::string& path) {
  std::string existing = path;
  std::vector<std::string> missing;
  for (;;) {
    auto real = platform::real_path(existing);
    if (real) {
      std::string reached = std::move(*real);
      for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
        if (!reached.ends_with('/')) reached += '/';
        reached += *name;
      }
      return reached;
    }
    // Anything but a missing entry (a loop of links, a file taken for a
    // folder, no permission) leaves the target unknown. So does an entry that
    // is there but leads nowhere: a dangling link.
    if (real.error() != ENOENT || platform::is_link(existing)) return std::unexpected(real.error());
    const auto slash = existing.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return std::unexpected(ENOENT);
    const std::string name = existing.substr(slash + 1);
    if (name == "." || name == "..") return std::unexpected(EINVAL);
    if (!name.empty()) missing.push_back(name);
    existing.resize(slash);
  }
}

}  // namespace

std::expected<void, std::string> check_project_path(const std::string& project_root,
                                                    const std::string& path) {
  const auto root = platform::real_path(project_root);
  if (!root) {
    return std::unexpected("Failed to read " + project_root + ": " +
                           platform::os_error_text(root.error()));
  }
  const auto reached = reached_path(path);
  if (!reached || !lies_within(*reached, *root)) {
    return std::unexpected("Not inside the project: " + path);
  }
  return {};
}

}  // namespace lumeno
