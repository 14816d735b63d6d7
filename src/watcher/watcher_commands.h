#pragma once

#include <vector>

#include "lib/command_row.h"

namespace lumeno {

// The folder watcher's rows of the command table.
std::vector<CommandRow> watcher_command_rows();

}  // namespace lumeno
