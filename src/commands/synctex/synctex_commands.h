#pragma once

#include <vector>

#include "lib/command_row.h"

namespace lumeno {

// synctex_forward and synctex_inverse as rows of the command table.
std::vector<CommandRow> synctex_command_rows();

}  // namespace lumeno
