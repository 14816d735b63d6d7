/*
 * Creates a new project on disk: its folder, a main.tex from a template, and a settings folder
 * with the default configuration. The steps run from the outside in, as each folder must exist
 * before something is written into it. The first failure ends the work with its own message, and
 * nothing already made is taken back.
 */
#include "commands/files/create_project.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "commands/files/project_templates.h"
#include "platform/file_io.h"
#include "platform/file_status.h"
#include "platform/os_error.h"
#include "platform/path_join.h"
#include "platform/user_dirs.h"
#include "platform/utf8.h"

namespace lumeno {
namespace {

// A name with a separator or a dot-dot would put the project, and the files
// written into it, somewhere else than in the projects folder.
bool is_one_folder_name(const std::string& name) {
  // "." has no separator but would name the projects folder itself. The explicit length 3 keeps
  // the NUL in the set; without it the view would end before that character.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

// Accepts a folder that is already there. EEXIST alone does not prove that, since a plain file at
// the path gives it too, hence the second check.
std::expected<void, int> ensure_folder(const std::string& path) {
  const auto made = platform::create_folder(path, 0777);
  if (made || (made.error() == EEXIST && platform::is_folder(path))) return {};
  return made;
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

  const std::string projects = platform::path_in_folder(documents->native(), "Lumeno Projects");
  const std::string project = platform::path_in_folder(projects, name);
  const std::string already_exists = "A project named '" + name + "' already exists";
  // An early answer for the common case, before the projects folder is made. It guarantees nothing
  // by itself: another creation can still come between this check and create_folder below.
  if (platform::exists(project)) return std::unexpected(already_exists);

  std::error_code error;
  // Leaves error clear when the folder already exists, so the first project and later ones take
  // the same path.
  std::filesystem::create_directories(projects, error);
  if (error) {
    return std::unexpected("Failed to create project directory: " +
                           platform::os_error_text(error.value()));
  }
  // Made exclusively: a creation racing this one with the same name fails
  // here instead of writing into the same folder.
  if (auto made = platform::create_folder(project, 0777); !made) {
    // The same message as the early check, so losing the race reads like finding the project there
    // from the start.
    if (made.error() == EEXIST) return std::unexpected(already_exists);
    return std::unexpected("Failed to create project directory: " +
                           platform::os_error_text(made.error()));
  }

  // The template is looked up after the folder is made, so an unknown template name leaves an
  // empty project folder behind.
  const auto text = files::project_template_text(template_name);
  if (!text) return std::unexpected("Unknown template: " + template_name);
  if (auto written = platform::write_whole_file(platform::path_in_folder(project, "main.tex"), *text);
      !written) {
    return std::unexpected("Failed to write main.tex: " + platform::os_error_text(written.error()));
  }

  const std::string settings_folder = platform::path_in_folder(project, ".lumeno");
  if (auto made = ensure_folder(settings_folder); !made) {
    return std::unexpected("Failed to create .lumeno directory: " +
                           platform::os_error_text(made.error()));
  }
  if (auto written = platform::write_whole_file(platform::path_in_folder(settings_folder, "config.json"),
                                             files::kDefaultProjectConfigText);
      !written) {
    return std::unexpected("Failed to write config.json: " +
                           platform::os_error_text(written.error()));
  }
  return platform::to_valid_utf8(project);
}

}  // namespace lumeno
