#pragma once

#include <vector>

#include "lib/command_row.h"

namespace lumeno {

// compile_latex and stop_compilation, as rows of the command table.
std::vector<CommandRow> compile_command_rows();

}  // namespace lumeno
