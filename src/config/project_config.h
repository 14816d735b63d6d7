#pragma once

#include <expected>
#include <string>
#include <type_traits>

#include "config/record_reader.h"
#include "lib/json.h"

namespace lumeno::config {

// A project's own settings, kept for the front end.
struct ProjectConfig {
  std::string engine;
  std::string main_file;
  bool auto_compile = false;

  bool operator==(const ProjectConfig&) const = default;
};

// What a project without a settings file has.
ProjectConfig default_project_config();

constexpr auto record_shape(std::type_identity<ProjectConfig>) {
  return make_shape<ProjectConfig>("struct ProjectConfig",
                                   Field{"engine", &ProjectConfig::engine},
                                   Field{"main_file", &ProjectConfig::main_file},
                                   Field{"auto_compile", &ProjectConfig::auto_compile});
}

void to_json(RecordJson& json, const ProjectConfig& config);

// The `config` argument of save_project_config.
std::expected<ProjectConfig, std::string> read_record(const Json& value,
                                                      std::type_identity<ProjectConfig>);

}  // namespace lumeno::config
