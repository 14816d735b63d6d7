#include "commands/compile/build_subfolders.h"

#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

#include "commands/files/project_walk.h"
#include "platform/path_join.h"

namespace lumeno::compile {
namespace {

bool holds_sources(std::string_view folder_name) {
  return !folder_name.starts_with('.') && folder_name != "node_modules" && folder_name != "target";
}

}  // namespace

void make_build_subfolders(const std::string& project_root, const std::string& build_folder) {
  const std::string prefix = platform::join_path(project_root, "");
  std::set<std::string> folders;
  files::walk_project_files(project_root, holds_sources,
                            [&](std::string_view name, std::string path_text) {
                              if (!name.ends_with(".tex") || !path_text.starts_with(prefix)) return;
                              const auto relative = std::string_view(path_text).substr(prefix.size());
                              const auto slash = relative.rfind('/');
                              if (slash == std::string_view::npos) return;
                              folders.emplace(relative.substr(0, slash));
                            });
  for (const auto& folder : folders) {
    std::error_code ignored;
    std::filesystem::create_directories(platform::join_path(build_folder, folder), ignored);
  }
}

}  // namespace lumeno::compile
