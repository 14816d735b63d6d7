#pragma once

#include <vector>

#include "lib/command_row.h"

namespace lumeno {

// load_app_config, save_app_config, load_project_config, save_project_config.
std::vector<CommandRow> config_command_rows();

}  // namespace lumeno
