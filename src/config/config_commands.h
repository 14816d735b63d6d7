#pragma once

#include <vector>

#include "lib/command_row.h"

namespace lumeno {

// load_app_config, save_app_config, load_project_config, save_project_config.
std::vector<CommandRow> config_command_rows();

// Starts reading the application settings on the pool for the first
// load_app_config; the first start of the program calls it before its window
// exists, so the read overlaps the web view's own start.
void begin_first_app_config_read(AppHandle& app);

}  // namespace lumeno
