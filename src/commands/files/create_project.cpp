#include "commands/files/create_project.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "commands/files/directory_listing.h"
#include "platform/file_io.h"
#include "commands/files/project_templates.h"
#include "platform/os_error.h"
#include "platform/path_join.h"
#include "platform/user_dirs.h"
#include "platform/utf8.h"

namespace lumeno {
namespace {

// A name with a separator or a dot-dot would put the project, and the files
// written into it, somewhere else than in the projects folder.
bool is_one_folder_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

bool exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

std::expected<void, int> ensure_folder(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  const int error_number = errno;
  if (error_number == EEXIST && files::names_folder(path)) return {};
  return std::unexpected(error_number);
}

}  // namespace

std::expected<std::string, std::string> create_project(const std::string& name,
                                                       const std::string& template_name,
                                                       const platform::Environment& environment) {
  const auto documents = platform::documents_dir(environment);
  if (!documents || !platform::is_valid_utf8(documents->native())) {
    return std::unexpected("Could not determine Documents directory");
  }
  if (!is_one_folder_name(name)) return std::unexpected("Invalid project name '" + name + "'");

  const std::string projects = platform::join_path(documents->native(), "Lumeno Projects");
  const std::string project = platform::join_path(projects, name);
  const std::string already_exists = "A project named '" + name + "' already exists";
  if (exists(project)) return std::unexpected(already_exists);

  std::error_code error;
  std::filesystem::create_directories(projects, error);
  if (error) {
    return std::unexpected("Failed to create project directory: " +
                           platform::os_error_text(error.value()));
  }
  // Made exclusively: a creation racing this one with the same name fails
  // here instead of writing into the same folder.
  if (::mkdir(project.c_str(), 0777) != 0) {
    if (errno == EEXIST) return std::unexpected(already_exists);
    return std::unexpected("Failed to create project directory: " + platform::last_os_error_text());
  }

  const auto text = files::project_template_text(template_name);
  if (!text) return std::unexpected("Unknown template: " + template_name);
  if (auto written = platform::write_whole_file(platform::join_path(project, "main.tex"), *text);
      !written) {
    return std::unexpected("Failed to write main.tex: " + platform::os_error_text(written.error()));
  }

  const std::string settings_folder = platform::join_path(project, ".lumeno");
  if (auto made = ensure_folder(settings_folder); !made) {
    return std::unexpected("Failed to create .lumeno directory: " +
                           platform::os_error_text(made.error()));
  }
  if (auto written = platform::write_whole_file(platform::join_path(settings_folder, "config.json"),
                                             files::kDefaultProjectConfigText);
      !written) {
    return std::unexpected("Failed to write config.json: " +
                           platform::os_error_text(written.error()));
  }
  return platform::to_valid_utf8(project);
}

}  // namespace lumeno
