#pragma once

#include <vector>

#include "lib/command_row.h"

namespace lumeno {

// The workspace's file and folder commands, their listings and project
// creation, as rows of the command table.
std::vector<CommandRow> files_command_rows();

}  // namespace lumeno
