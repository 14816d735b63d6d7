#pragma once

#include <vector>

#include "lib/command_row.h"

namespace lumeno {

// detect_texlive and detect_all_texlive as rows of the command table.
std::vector<CommandRow> detection_command_rows();

}  // namespace lumeno
