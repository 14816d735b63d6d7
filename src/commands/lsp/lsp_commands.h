#pragma once

#include <vector>

#include "lib/command_row.h"

namespace lumeno {

// The language-server client's rows of the command table.
std::vector<CommandRow> lsp_command_rows();

}  // namespace lumeno
