#include "commands/compile/build_subfolders.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/folder_listing.h"
#include "platform/path_join.h"

namespace lumeno::compile {
namespace {

bool holds_sources(std::string_view folder_name) {
  return !folder_name.starts_with('.') && folder_name != "node_modules" && folder_name != "target";
}

bool is_source(std::string_view file_name) {
  return file_name.ends_with(".tex") && !file_name.starts_with('.');
}

}  // namespace

std::vector<std::string> source_subfolders(const std::string& project_root) {
  // Folder by folder with an explicit stack of relative paths: only names are
  // looked at, and no text is made for the files, which in a large project
  // are nearly all of the entries.
  std::vector<std::string> found;
  std::vector<std::string> pending{""};
  while (!pending.empty()) {
    const std::string relative = std::move(pending.back());
    pending.pop_back();
    const bool at_root = relative.empty();
    auto entries = platform::list_folder(
        at_root ? project_root : platform::path_in_folder(project_root, relative),
        at_root ? platform::LinkAtPath::Follow : platform::LinkAtPath::Refuse);
    if (!entries) continue;
    bool holds_source = false;
    for (auto& entry : *entries) {
      if (entry.kind == platform::EntryKind::RegularFile) {
        holds_source = holds_source || is_source(entry.name);
      } else if (entry.kind == platform::EntryKind::Folder && holds_sources(entry.name)) {
        pending.push_back(at_root ? std::move(entry.name) : relative + "/" + entry.name);
      }
    }
    if (holds_source && !at_root) found.push_back(relative);
  }
  return found;
}

void make_build_subfolders(const std::string& project_root, const std::string& build_folder) {
  for (const auto& folder : source_subfolders(project_root)) {
    std::error_code ignored;
    std::filesystem::create_directories(platform::path_in_folder(build_folder, folder), ignored);
  }
}

}  // namespace lumeno::compile
