/*
 * Walks the build folder with an explicit stack instead of recursion, carrying for each folder
 * both its disk path and its asset path. The walk order does not matter, because the collected
 * files are sorted at the end by a total order.
 */
#include "asset_table/dist_listing.h"

#include <algorithm>
#include <utility>

#include "platform/folder_listing.h"
#include "platform/os_error.h"
#include "platform/path_join.h"
#include "platform/unicode_lowercase.h"
#include "platform/utf8.h"

namespace lumeno::asset_tools {
namespace {

struct PendingFolder {
  std::string disk_path;
  std::string asset_path;  // "" for the build folder itself
};

}  // namespace

std::expected<std::vector<DistFile>, std::string> list_dist_files(const std::string& dist_folder) {
  std::vector<DistFile> files;
  std::vector<PendingFolder> pending{{dist_folder, ""}};
  bool at_root = true;
  while (!pending.empty()) {
    PendingFolder folder = std::move(pending.back());
    pending.pop_back();
    // Only the first folder popped, the build folder itself, may be reached through a link.
    const auto link_rule = at_root ? platform::LinkAtPath::Follow : platform::LinkAtPath::Refuse;
    at_root = false;
    auto entries = platform::list_folder(folder.disk_path, link_rule);
    if (!entries) {
      return std::unexpected("Cannot read " + folder.disk_path + ": " +
                             platform::os_error_text(entries.error()));
    }
    for (auto& entry : *entries) {
      const bool is_folder = entry.kind == platform::EntryKind::Folder;
      if (!is_folder && entry.kind != platform::EntryKind::RegularFile) continue;
      std::string disk_path = platform::path_in_folder(folder.disk_path, entry.name);
      // Checked for folders as well as files, since a folder's name becomes part of every asset
      // path below it.
      if (!platform::is_valid_utf8(entry.name) || entry.name.find('\\') != std::string::npos) {
        return std::unexpected(disk_path + ": a file name that is not UTF-8 or holds a \"\\\" can never be requested");
      }
      std::string asset_path = folder.asset_path + "/" + entry.name;
      if (is_folder) {
        pending.push_back({std::move(disk_path), std::move(asset_path)});
      } else {
        files.push_back({std::move(asset_path), std::move(disk_path)});
      }
    }
  }
  std::vector<std::pair<std::string, DistFile>> keyed;
  keyed.reserve(files.size());
  // The lowercase key is computed once per file rather than in every comparison. std::move here is
  // only a cast, so the path is still intact when it is lowercased.
  for (auto& file : files) keyed.emplace_back(platform::lowercase_utf8(file.asset_path), std::move(file));
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    // "/a.js" sorts before "/B.js" because the lowercase keys decide. "/A.js" and "/a.js" have
    // equal keys, so the original bytes put "/A.js" first.
    if (a.first != b.first) return a.first < b.first;
    return a.second.asset_path < b.second.asset_path;
  });
  files.clear();
  for (auto& [key, file] : keyed) files.push_back(std::move(file));
  return files;
}

}  // namespace lumeno::asset_tools
