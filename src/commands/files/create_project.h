#pragma once

#include <expected>
#include <string>

#include "platform/environment.h"

namespace lumeno {

// Creates the project folder `name` in "Lumeno Projects" in the user's
// Documents folder ($HOME/Documents), with main.tex from the template and the
// default settings in .lumeno/config.json, and returns the folder's path.
// `name` must be one folder name. The folder is created exclusively: of two
// creations with one name, one fails. Steps done before a failure stay done.
std::expected<std::string, std::string> create_project(const std::string& name,
                                                       const std::string& template_name,
                                                       const platform::Environment& environment);

}  // namespace lumeno
