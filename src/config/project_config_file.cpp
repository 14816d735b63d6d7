/*
 * Loads and saves a project's settings under its .lumeno folder. Loading goes from text to record,
 * with defaults standing in for an absent file; saving makes the folder, renders the record and
 * replaces the file. A step that fails ends the call, its error prefixed with a phrase naming that
 * step.
 */
#include "config/project_config_file.h"

#include <filesystem>

#include "config/pretty_json.h"
#include "config/settings_file.h"

namespace lumeno::config {
namespace {

constexpr unsigned kFolderMode = 0777;  // less the umask, as for any folder the user makes

std::filesystem::path settings_folder(const std::string& project_root) {
  return std::filesystem::path(project_root) / ".lumeno";
}

std::unexpected<std::string> failure(std::string_view phrase, const std::string& error) {
  return std::unexpected(std::string(phrase) + ": " + error);
}

}  // namespace

std::expected<ProjectConfig, std::string> load_project_config(const std::string& project_root) {
  auto text = read_settings_text(settings_folder(project_root) / "config.json");
  if (!text) return failure("Failed to read project config", text.error());
  // An empty optional means no file; a file that exists but is empty still goes to the parser.
  if (!*text) return default_project_config();
  auto config = read_record_text<ProjectConfig>(**text);
  if (!config) return failure("Failed to parse project config", config.error());
  return config;
}

std::expected<void, std::string> save_project_config(const std::string& project_root,
                                                     const ProjectConfig& config) {
  const auto folder = settings_folder(project_root);
  if (auto created = create_settings_folder(folder, kFolderMode); !created) {
    return failure("Failed to create .lumeno dir", created.error());
  }
  // Rendered before the file is touched, so a record that cannot be written as JSON leaves the old
  // settings in place.
  auto text = to_pretty_json(RecordJson(config));
  if (!text) return failure("Failed to serialize project config", text.error());
  // The file sits in the user's project: one made read-only stays as it is.
  if (auto written = replace_settings_file(folder / "config.json", *text, std::nullopt,
                                           ReadOnlyFile::Refuse);
      !written) {
    return failure("Failed to write project config", written.error());
  }
  return {};
}

}  // namespace lumeno::config
