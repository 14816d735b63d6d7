#include "commands/files/delete_entry.h"

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/file_io.h"
#include "platform/file_status.h"
#include "platform/os_error.h"
#include "platform/path_text.h"
#include "platform/remove_tree.h"

namespace lumeno {
namespace {

// The path with "." and ".." taken away by its text alone, as the user reads
// it: "proj/link/.." names proj, never the folder above the link's target
// (which is what the system would make of it, going through the link).
// Trailing slashes go too: "dir/" would make the system resolve a link named
// dir, while the entry named is the link itself.
std::string resolved_by_text(const std::string& path) {
  const bool absolute = path.starts_with('/');
  std::vector<std::string_view> parts;
  std::string_view rest = path;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);  // above the working folder: kept as it is
      }
      continue;
    }
    parts.push_back(part);
  }
  std::string resolved = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) resolved += '/';
    resolved += parts[i];
  }
  if (resolved.empty()) resolved = ".";
  return resolved;
}

std::expected<void, int> remove_folder_or_link_to_one(const std::string& path) {
  if (platform::is_link(path)) return platform::remove_file(path);
  return platform::remove_tree(path);
}

}  // namespace

std::expected<void, std::string> delete_entry(const std::string& path) {
  const std::string entry = resolved_by_text(path);
  if (platform::is_folder(entry)) {
    if (auto removed = remove_folder_or_link_to_one(entry); !removed) {
      return std::unexpected("Failed to delete directory " + path + ": " +
                             platform::os_error_text(removed.error()));
    }
    return {};
  }
  const auto failed = [&](int error_number) {
    return std::unexpected("Failed to delete file " + path + ": " +
                           platform::os_error_text(error_number));
  };
  if (platform::holds_nul(path)) return failed(EINVAL);
  if (auto removed = platform::remove_file(entry); !removed) return failed(removed.error());
  return {};
}

}  // namespace lumeno
