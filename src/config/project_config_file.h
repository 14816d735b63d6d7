#pragma once

#include <expected>
#include <string>

#include "config/project_config.h"

namespace lumeno::config {

// The project's record from "{projectRoot}/.lumeno/config.json", or the
// defaults when that file cannot be found. Nothing is created.
std::expected<ProjectConfig, std::string> load_project_config(const std::string& project_root);

// Writes the record there, creating the folders first.
std::expected<void, std::string> save_project_config(const std::string& project_root,
                                                     const ProjectConfig& config);

}  // namespace lumeno::config
