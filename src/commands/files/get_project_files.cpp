/*
 * Collects a project's files into a flat list by handing walk_project_files a folder filter and a
 * collector.
 */
#include "commands/files/get_project_files.h"

#include "commands/files/directory_listing.h"
#include "commands/files/project_walk.h"
#include "platform/file_status.h"

namespace lumeno {

std::expected<std::vector<std::string>, std::string> get_project_files(
    const std::string& project_root) {
  // The walk skips unreadable folders silently, so without this check a wrong root would look like
  // an empty project.
  if (!platform::is_folder(project_root)) {
    return std::unexpected("Not a directory: " + project_root);
  }
  std::vector<std::string> files;
  // The filter is asked about folders only: a regular file named "target" is still listed.
  files::walk_project_files(
      project_root, [](std::string_view name) { return !files::is_left_out_of_listings(name); },
      [&](std::string_view, std::string path_text) { files.push_back(std::move(path_text)); });
  return files;
}

}  // namespace lumeno
