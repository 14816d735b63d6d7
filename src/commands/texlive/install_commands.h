#pragma once

#include <vector>

#include "lib/command_row.h"

namespace lumeno {

// install_texlive as a row of the command table.
std::vector<CommandRow> install_command_rows();

}  // namespace lumeno
