#pragma once

#include <vector>

#include "lib/command_row.h"

namespace lumeno {

// Every command the front end can call. A command joins this list when its
// body is built.
std::vector<CommandRow> app_command_rows();

}  // namespace lumeno
